/*
 * Tests for the dialog layer: a scripted Dialogs that answers queued replies and a QtDialogs that
 * shows real Qt dialogs. ScopedScriptedDialogs puts a ScriptedDialogs in place as the current
 * dialogs() for its own lifetime; msgBox, inputBox and dialogs() calls then take the queued
 * answers in order, every dialog is recorded, and an unqueued or mismatched one throws
 * UnexpectedDialog. defaultAnswer and parseFileFilter are checked as plain functions. The
 * QtDialogs tests register a whenModalShown callback before each blocking call; the callback reads
 * the dialog and must close it, or the call never returns.
 */
#include "platform/ui/dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "modal_helpers.h"
#include "platform/ui/conventions.h"
#include "platform/ui/scripted_dialogs.h"

using namespace tavo::ui;

using tavo::test::whenModalShown;

TEST(ScriptedDialogs, AnswersInOrderAndRecordsWhatWasShown) {
  ScopedScriptedDialogs d;
  // Five replies are queued, one for each of the five calls below, in the same order.
  d.answer(Answer::No).type(QStringLiteral("工種甲")).cancelInput().cancelFile().choose("/tmp/a.tvo");

  EXPECT_EQ(msgBox(QStringLiteral("確定刪除?"), Buttons::YesNo, Icon::Question, {}, DefaultButton::Second),
            Answer::No);
  // An input box with a second argument gets that argument as its title; without one, as in the
  // next call, it gets the application's title.
  EXPECT_EQ(inputBox(QStringLiteral("請輸入名稱區域名稱"), QStringLiteral("輸入 ???... = ?")),
            QStringLiteral("工種甲"));
  // A cancelled input box gives an empty string.
  EXPECT_EQ(inputBox(QStringLiteral("請輸入資料庫路徑")), QString());
  FileDialogRequest open;
  open.filters = parseFileFilter(QStringLiteral("All Files (*.*)|*.*|禾嵐工坊 檔案(*.tvo)|*.tvo"));
  // filterIndex counts from 1, so 2 picks the second filter.
  open.filterIndex = 2;
  EXPECT_EQ(dialogs().openFile(open), std::nullopt);
  EXPECT_EQ(dialogs().saveFile({}), std::optional<QString>("/tmp/a.tvo"));
  // Every queued reply has been used.
  EXPECT_EQ(d.pending(), 0);

  ASSERT_EQ(d.shown().size(), 5u);
  const auto& box = d.shown()[0];
  EXPECT_EQ(box.kind, ScriptedDialogs::Kind::MessageBox);
  EXPECT_EQ(box.title, "Tavo III");  // no title of its own: the application's
  EXPECT_EQ(box.icon, Icon::Question);
  EXPECT_EQ(box.buttons, Buttons::YesNo);
  // A Yes/No box with the second button as default answers No.
  EXPECT_EQ(box.defaultAnswer(), Answer::No);
  EXPECT_EQ(d.shown()[1].title, QStringLiteral("輸入 ???... = ?"));
  EXPECT_EQ(d.shown()[2].title, "Tavo III");
  EXPECT_EQ(d.shown()[3].kind, ScriptedDialogs::Kind::OpenFile);
  ASSERT_EQ(d.shown()[3].request.filters.size(), 2);
  EXPECT_EQ(d.shown()[3].request.filters[1], (FileFilter{QStringLiteral("禾嵐工坊 檔案(*.tvo)"), "*.tvo"}));
  EXPECT_EQ(d.shown()[4].kind, ScriptedDialogs::Kind::SaveFile);
  // messages() holds only the message boxes' texts, not the input boxes' prompts.
  EXPECT_EQ(d.messages(), QStringList{QStringLiteral("確定刪除?")});
}

TEST(ScriptedDialogs, AnUnqueuedOrMismatchedDialogFailsAtOnce) {
  ScopedScriptedDialogs d;
  // With nothing queued, the very first dialog throws.
  EXPECT_THROW(msgBox("x"), UnexpectedDialog);
  EXPECT_EQ(d.shown().size(), 1u);  // still recorded, for the failure message
  d.type("a");
  // The queued reply is typed text, but a message box is asked for: a mismatch, which throws at
  // once.
  EXPECT_THROW(msgBox("y"), UnexpectedDialog);
  d.clear();
  d.answer(Answer::Cancel);
  // A reply the box's buttons cannot give also counts as a mismatch.
  EXPECT_THROW(msgBox("z", Buttons::YesNo), UnexpectedDialog);  // Cancel is no button of a Yes/No box
}

TEST(ScriptedDialogs, RestoresTheDialogsItReplaced) {
  Dialogs* before = &dialogs();
  {
    ScopedScriptedDialogs outer;
    {
      ScopedScriptedDialogs inner;
      // Scopes nest: the innermost one is current, and each one puts back the one it replaced when
      // it ends.
      EXPECT_EQ(&dialogs(), &inner);
    }
    EXPECT_EQ(&dialogs(), &outer);
  }
  EXPECT_EQ(&dialogs(), before);
}

TEST(Dialogs, DefaultButtonFollowsThePositionOfTheButtons) {
  struct Case {
    Buttons buttons;
    DefaultButton which;
    Answer expected;
  } cases[] = {
      {Buttons::OK, DefaultButton::First, Answer::OK},
      {Buttons::OK, DefaultButton::Second, Answer::OK},  // no second button: the first
      {Buttons::YesNo, DefaultButton::Second, Answer::No},
      {Buttons::YesNoCancel, DefaultButton::First, Answer::Yes},
      {Buttons::YesNoCancel, DefaultButton::Third, Answer::Cancel},
      {Buttons::OKCancel, DefaultButton::Second, Answer::Cancel},
  };
  // The default is picked by position; a position the buttons do not have falls back to the first
  // button, so OK with Second still gives OK.
  for (const Case& c : cases) EXPECT_EQ(defaultAnswer(c.buttons, c.which), c.expected);
}

TEST(Dialogs, ParsesFilterTextsInPairs) {
  // Text splits on "|" into (name, pattern) pairs; a trailing piece with no partner is dropped,
  // and an empty text gives no filters.
  EXPECT_EQ(parseFileFilter("(tavo3.mdb)|tavo3.mdb"), (QList<FileFilter>{{"(tavo3.mdb)", "tavo3.mdb"}}));
  EXPECT_EQ(parseFileFilter("MS Excel Files (*.xlsx)|*.xlsx|odd").size(), 1);
  EXPECT_TRUE(parseFileFilter("").isEmpty());
}

TEST(QtDialogs, MessageBoxShowsTitleIconButtonsInChineseAndDefault) {
  ASSERT_TRUE(installTranslations(*qApp));
  QtDialogs qt;
  QString title, yes, no, cancel, defaultText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool modal = false;
  // The callback reads everything it needs and then clicks Cancel, so messageBox returns Cancel.
  whenModalShown([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    icon = box->icon();
    modal = box->windowModality() == Qt::ApplicationModal;
    yes = box->button(QMessageBox::Yes)->text();
    no = box->button(QMessageBox::No)->text();
    cancel = box->button(QMessageBox::Cancel)->text();
    defaultText = box->defaultButton()->text();
    box->button(QMessageBox::Cancel)->click();
  });
  const Answer a = qt.messageBox(QStringLiteral("是否儲存報價單 ?"), Buttons::YesNoCancel, Icon::Question,
                                 DefaultButton::Second, {});
  EXPECT_EQ(a, Answer::Cancel);
  EXPECT_EQ(title, "Tavo III");
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_TRUE(modal);
  EXPECT_TRUE(yes.startsWith(QStringLiteral("是"))) << yes.toStdString();
  EXPECT_TRUE(no.startsWith(QStringLiteral("否"))) << no.toStdString();
  EXPECT_TRUE(cancel.startsWith(QStringLiteral("取消"))) << cancel.toStdString();
  // DefaultButton::Second on Yes/No/Cancel makes No the default button.
  EXPECT_EQ(defaultText, no);
}

// A message of OK alone said while its window is being opened answers OK at once and opens once the
// window is shown, over it. It is never lost: a window destroyed or closed first, or never shown, still
// gets its message, over no window of its own.
TEST(QtDialogs, AMessageSaidBeforeItsWindowIsShownIsAlwaysShown) {
  enum class Then { Shown, Destroyed, NeverShown, ShownAndClosed };
  // What happens to the window after the message: shown, deleted, never shown, or shown and closed
  // at once.
  const struct Case {
    Then then;
    const char* what;
  } cases[] = {
      {Then::Shown, "shown"},
      {Then::Destroyed, "destroyed before it was shown"},
      {Then::NeverShown, "never shown"},
      {Then::ShownAndClosed, "closed as soon as shown"},
  };
  QtDialogs qt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* window = new QWidget;
    window->resize(300, 200);
    QString text;
    QWidget* over = nullptr;
    bool seen = false;
    {
      // While owner is alive, the window counts as being opened, so an OK-only message is held
      // back and OK is returned at once.
      const DialogOwner owner(window);
      EXPECT_EQ(
          qt.messageBox(QStringLiteral("所選編號無記錄"), Buttons::OK, Icon::None, DefaultButton::First, {}),
          Answer::OK);
    }
    // Nothing opens while the window's own code runs on.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Registered only after the window's code has gone on, so the held message can reach this
    // callback.
    whenModalShown([&](QWidget* w) {
      seen = true;
      text = static_cast<QMessageBox*>(w)->text();
      over = w->parentWidget();
      w->close();
    });
    switch (c.then) {
      case Then::Shown:
        window->show();
        break;
      case Then::Destroyed:
        delete window;
        window = nullptr;
        break;
      case Then::NeverShown:
        break;
      case Then::ShownAndClosed:
        window->show();
        window->close();
        break;
    }
    // The message has to appear within 5 seconds in every case.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen; }, 5000));
    EXPECT_EQ(text, QStringLiteral("所選編號無記錄"));
    if (c.then == Then::Shown) {
      EXPECT_EQ(over, window);
    } else if (window) {
      EXPECT_NE(over, window);
    }
    // Deleting a null pointer in the Destroyed case does nothing.
    delete window;
    // Each message once: none is left to open later.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

// A short message without an icon still gives its title bar room for the whole title beside the
// title bar's buttons, rather than the few pixels a desktop cuts it to ("Ta...III").
TEST(QtDialogs, AShortMessageBoxIsWideEnoughForItsTitle) {
  QtDialogs qt;
  for (const QString& title : {QString(), QStringLiteral("這是一個相當長的訊息標題文字")}) {
    int width = 0;
    QString shown;
    QFont font;
    whenModalShown([&](QWidget* w) {
      width = w->width();
      shown = w->windowTitle();
      font = w->font();
      static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
    });
    qt.messageBox(QStringLiteral("取消列印"), Buttons::OK, Icon::None, DefaultButton::First, title);
    // The title is measured in the box's font made bold, and 120 pixels are added for the title
    // bar's buttons.
    font.setBold(true);
    EXPECT_EQ(shown, title.isEmpty() ? QStringLiteral("Tavo III") : title);
    EXPECT_GE(width, QFontMetrics(font).horizontalAdvance(shown) + 120) << shown.toStdString();
  }
}

TEST(QtDialogs, EnterTakesTheDefaultButtonAndEscapeAnswersNoToAQuestion) {
  QtDialogs qt;
  whenModalShown([](QWidget* w) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
  });
  // Enter takes the default button, the second one, which is No.
  EXPECT_EQ(qt.messageBox("q", Buttons::YesNo, Icon::Question, DefaultButton::Second, "TavoIII"), Answer::No);
  whenModalShown([](QWidget* w) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
  });
  // Escape answers No even though Yes is the default, since a Yes/No box has no Cancel.
  EXPECT_EQ(qt.messageBox("q", Buttons::YesNo, Icon::Question, DefaultButton::First, {}), Answer::No);
}

TEST(QtDialogs, InputBoxGivesTheTextOrEmptyOnCancelAndDropsWhatBig5CannotHold) {
  QtDialogs qt;
  QString title;
  whenModalShown([&](QWidget* w) {
    auto* dialog = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    auto* edit = dialog->findChild<QLineEdit*>();
    edit->setFocus();
    // The emoji is removed from the accepted text, as it is in any filtered field.
    edit->setText(QStringLiteral("區域😀A"));
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(qt.inputBox(QStringLiteral("請輸入"), {}, {}), QStringLiteral("區域A"));
  EXPECT_EQ(title, "Tavo III");
  whenModalShown([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  // A rejected input box gives an empty string even when it was given a default text.
  EXPECT_EQ(qt.inputBox(QStringLiteral("請輸入"), QStringLiteral("登入"), QStringLiteral("預設")), QString());
}

TEST(QtDialogs, FileDialogsShowTheFiltersAndLetTheCallerSeeACancel) {
  QtDialogs qt;
  const QString folder = tavo::test::programFolder();
  const QString file = tavo::test::writeFile(folder + "/tavo3.mdb", "x");
  FileDialogRequest request;
  request.title = QStringLiteral("輸出檔案");
  request.folder = folder;
  request.filters =
      parseFileFilter(QStringLiteral("All Files (*.*)|*.*|禾嵐工坊 檔案(*.tvo)|*.tvo|(tavo3.mdb)|tavo3.mdb"));
  request.filterIndex = 2;

  QStringList filters;
  QString selectedFilter, title;
  whenModalShown([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    filters = dialog->nameFilters();
    selectedFilter = dialog->selectedNameFilter();
    dialog->reject();
  });
  // Rejected, the open dialog gives nullopt, so the caller can tell a cancel apart from any file
  // name.
  EXPECT_EQ(qt.openFile(request), std::nullopt);
  EXPECT_EQ(title, QStringLiteral("輸出檔案"));
  EXPECT_EQ(filters, (QStringList{"All Files (*.*)", QStringLiteral("禾嵐工坊 檔案(*.tvo)"), "(tavo3.mdb)"}));
  // filterIndex 2 counts from 1, so the second filter is selected.
  EXPECT_EQ(selectedFilter, QStringLiteral("禾嵐工坊 檔案(*.tvo)"));

  request.filterIndex = 3;
  // fileName only preselects a name; the path comes back as selectFile set it.
  request.fileName = "Tavo3.mdb";
  whenModalShown([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(qt.openFile(request), std::optional<QString>(file));

  whenModalShown([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->selectFile(folder + "/new.tvo");
    static_cast<QDialog*>(dialog)->accept();
  });
  request.filterIndex = 2;
  request.fileName.clear();
  // The save dialog is in AcceptSave mode and returns the full path that was chosen.
  EXPECT_EQ(qt.saveFile(request), std::optional<QString>(folder + "/new.tvo"));
}

// A long file name shows whole in the open dialog's list where the dialog has room for it.
TEST(QtDialogs, TheFileListShowsALongNameWholeWhereItHasRoom) {
  QtDialogs qt;
  const QString folder = tavo::test::programFolder() + QStringLiteral("/長名");
  tavo::test::writeFile(folder + "/autosave-20261214-013000-00022.tvo", "x");
  FileDialogRequest request;
  request.folder = folder;
  request.filters = parseFileFilter(QStringLiteral("All Files (*.*)|*.*"));
  request.filterIndex = 1;
  int shown = 0, needed = 0, room = 0;
  whenModalShown([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // 900 pixels wide gives the name column room next to the other columns.
    dialog->resize(900, 500);
    auto* tree = dialog->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    auto* view = static_cast<QAbstractItemView*>(tree);  // sizeHintForColumn is public here
    (void)QTest::qWaitFor(
        [&] {
          return tree->model()->rowCount(tree->rootIndex()) > 0 &&
                 tree->header()->sectionSize(0) >= view->sizeHintForColumn(0);
        },
        20000);
    shown = tree->header()->sectionSize(0);
    needed = view->sizeHintForColumn(0);
    room = tree->viewport()->width();
    dialog->reject();
  });
  EXPECT_EQ(qt.openFile(request), std::nullopt);
  // Without this much room the check below would prove nothing about the name being shown whole.
  ASSERT_GT(room, needed + 300) << "the dialog has room for the name and the other columns";
  EXPECT_GE(shown, needed);
}

// The size and date columns show their texts whole ("987 位元組", never "9…組"), also in a large font.
TEST(QtDialogs, TheFileListShowsSizesAndDatesWhole) {
  const QFont before = QApplication::font();
  QFont large = before;
  large.setPointSizeF(before.pointSizeF() * 2);
  QApplication::setFont(large);
  // Restores the application font when the test ends, even if an assertion returns early.
  struct Restore {
    QFont font;
    ~Restore() { QApplication::setFont(font); }
  } restore{before};
  QtDialogs qt;
  const QString folder = tavo::test::programFolder() + QStringLiteral("/大小");
  tavo::test::writeFile(folder + "/a.tvo", QByteArray(987, 'x'));
  tavo::test::writeFile(folder + "/b.tvo", QByteArray(5000, 'x'));
  FileDialogRequest request;
  request.folder = folder;
  request.filters = parseFileFilter(QStringLiteral("All Files (*.*)|*.*"));
  request.filterIndex = 1;
  QList<int> shown, needed;
  whenModalShown([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->setViewMode(QFileDialog::Detail);
    auto* tree = dialog->findChild<QTreeView*>();
    ASSERT_NE(tree, nullptr);
    auto* view = static_cast<QAbstractItemView*>(tree);  // sizeHintForColumn is public here
    (void)QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == 2; }, 20000);
    // Lets pending column resizes run before their sizes are read.
    QApplication::processEvents();
    // Column 1 holds the sizes and column 3 the dates.
    for (const int column : {1, 3}) {
      shown << tree->header()->sectionSize(column);
      needed << view->sizeHintForColumn(column);
    }
    // Also the widest size a file can show, for any folder.
    shown << tree->header()->sectionSize(1);
    // The test takes "1023 位元組" as the widest size text, so the size column must fit it in any
    // folder, not just this one.
    needed << tree->fontMetrics().horizontalAdvance(QStringLiteral("1023 位元組"));
    dialog->reject();
  });
  EXPECT_EQ(qt.openFile(request), std::nullopt);
  ASSERT_EQ(shown.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(needed[i], 0);
    EXPECT_GE(shown[i], needed[i]) << "case " << i;
  }
}

// The save dialog asks before a chosen name replaces a file, also when the name was typed without the
// extension of the chosen file type; No keeps the dialog open, Yes returns the name.
TEST(QtDialogs, SavingOverAnExistingFileAsksFirstEvenWithoutTheExtension) {
  ASSERT_TRUE(installTranslations(*qApp));
  const QString folder = tavo::test::programFolder() + QStringLiteral("/取代");
  const QString existing = tavo::test::writeFile(folder + QStringLiteral("/舊.tvo"), "old");
  FileDialogRequest request;
  request.folder = folder;
  request.filters = parseFileFilter(QStringLiteral("All Files (*.*)|*.*|禾嵐工坊 檔案(*.tvo)|*.tvo"));
  request.filterIndex = 2;

  struct Case {
    QString typed;
    QList<QMessageBox::StandardButton> answers;  // to the questions asked, in order
    std::optional<QString> result;
    int filterIndex = 2;
    QString defaultSuffix = {};
  };
  // A name typed without its extension gets the selected type's ".tvo" and is asked about; No
  // keeps the dialog open for another try; "新" does not exist yet, so no question is asked; with
  // all files selected and no default suffix, "舊" stays as it is and matches no file.
  const QList<Case> cases = {
      {QStringLiteral("舊"), {QMessageBox::No, QMessageBox::Yes}, existing},
      {QStringLiteral("舊.tvo"), {QMessageBox::Yes}, existing},
      {QStringLiteral("舊"), {QMessageBox::No}, std::nullopt},  // then the dialog is cancelled
      {QStringLiteral("新"), {}, folder + QStringLiteral("/新.tvo")},
      // All files chosen: the caller's extension stands in for the type's.
      {QStringLiteral("舊"), {QMessageBox::Yes}, existing, 1, "tvo"},
      {QStringLiteral("舊"), {}, folder + QStringLiteral("/舊"), 1},
  };
  for (const Case& c : cases) {
    request.filterIndex = c.filterIndex;
    request.defaultSuffix = c.defaultSuffix;
    QStringList questions;
    bool stayedOpen = true;
    whenModalShown([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      auto* save = dialog->findChild<QDialogButtonBox*>()->buttons().value(0);
      for (QMessageBox::StandardButton answer : c.answers) {
        name->setText(c.typed);
        // The question opens over the dialog, so its callback is registered with the dialog as the
        // parent, and before save is clicked, because the click blocks until the question is
        // answered.
        whenModalShown(
            [&, answer](QWidget* q) {
              auto* box = qobject_cast<QMessageBox*>(q);
              ASSERT_NE(box, nullptr);
              questions << box->text();
              box->button(answer)->click();
            },
            dialog);
        save->click();
        // After every No, the dialog must still be open.
        if (answer == QMessageBox::No) stayedOpen = stayedOpen && dialog->isVisible();
      }
      if (c.answers.isEmpty()) {
        name->setText(c.typed);
        save->click();
      }
      // The dialog is rejected if it is still open: after a final No, or in any case that did not
      // close it.
      if (dialog->isVisible()) dialog->reject();
    });
    EXPECT_EQ(QtDialogs().saveFile(request), c.result) << c.typed.toStdString();
    EXPECT_EQ(questions.size(), c.answers.size()) << c.typed.toStdString();
    for (const QString& q : questions)
      EXPECT_EQ(q, QStringLiteral("舊.tvo 已存在。\n是否取代？")) << c.typed.toStdString();
    EXPECT_TRUE(stayedOpen) << c.typed.toStdString();
  }
  // Answering Yes only returns the name; the existing file keeps its contents.
  EXPECT_EQ(tavo::test::readFile(existing), "old");
}

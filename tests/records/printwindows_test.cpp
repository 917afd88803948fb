// The print windows: the print buttons of the books, the kind chooser and the column chooser's lists.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "layout_check.h"
#include "mouse_watch.h"
#include "platform/ui/conventions.h"
#include "platform/ui/windows.h"
#include "printfixture.h"
#include "record_choosers_page.h"
#include "records/frmPrt.h"
#include "records/frmPsel.h"
#include "records/recordBooks.h"
#include "records_page.h"

using tavo::test::page;

namespace tavo::test {
namespace {

using records::Book;

// Adds the workspace that a RecordEditor needs and the helpers that build column choosers with
// given lists.
class PrintWindowTest : public RecordPrintTest {
 protected:
  records::RecordsWorkspace workspace;
  void TearDown() override {
    // Clears the modal runner before the base checks, so that a runner capturing this test's
    // locals by reference is not left installed after them.
    ui::setModalRunner(nullptr);
    RecordPrintTest::TearDown();
  }
  // A record in each book, so that the books open without a message.
  void oneOfEach() {
    // Three inserts, one per book, all numbered 01A001.
    insert("客戶", {"客戶編號", "客戶名稱"}, {"01A001", "甲"});
    insert("廠商", {"廠商編號", "廠商名稱"}, {"01A001", "乙"});
    insert("員工", {"員工編號", "中文姓名"}, {"01A001", "丙"});
  }
  static QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  // A column chooser holding these available and chosen names.
  static std::unique_ptr<records::frmPrt> chooser(const QStringList& available,
                                                  const QStringList& chosen = {}) {
    // The chooser is always built for the customers' book. Available names go in through
    // addAvailableNames, while chosen names go straight into lstTa.
    auto w = std::make_unique<records::frmPrt>(Book::Customers);
    w->addAvailableNames(available);
    columnChooserPage(*w).lstTa()->addItems(chosen);
    return w;
  }
};

TEST_F(PrintWindowTest, AddAppendsTheSelectedNamesInListOrderAndRemoveAppendsToTheEnd) {
  auto w = chooser({"a", "b", "c", "d", "e"}, {"x"});
  const auto lists = columnChooserPage(*w);
  // Row 3 (d) is selected before row 1 (b), yet the expected result below adds them in list order
  // after x.
  lists.lstOr()->item(3)->setSelected(true);
  lists.lstOr()->item(1)->setSelected(true);
  w->cmAd_Click();
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"x", "b", "d"}));
  EXPECT_EQ(items(lists.lstOr()), (QStringList{"a", "c", "e"}));
  w->cmAd_Click();  // nothing selected: nothing changes
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"x", "b", "d"}));

  // setCurrentRow also selects x, so cmMv_Click moves it to the end of lstOr. Once the selection
  // is cleared, the second click changes nothing.
  lists.lstTa()->setCurrentRow(0);
  w->cmMv_Click();
  EXPECT_EQ(items(lists.lstOr()), (QStringList{"a", "c", "e", "x"}));
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"b", "d"}));
  lists.lstTa()->clearSelection();
  w->cmMv_Click();
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"b", "d"}));
}

TEST_F(PrintWindowTest, UpAndDownMoveTheSelectedNameAndBeepAtTheEnds) {
  auto w = chooser({}, {"a", "b", "c"});
  const auto lists = columnChooserPage(*w);
  for (auto move : {&records::frmPrt::cmdUp_Click, &records::frmPrt::cmdDn_Click}) {
    dialogs.clear();
    // Queues the answer for the message that each button shows when no name is current; the
    // message must be the same for up and down.
    dialogs.answer(ui::Answer::OK);
    ((*w).*move)();
    ASSERT_EQ(dialogs.messages(), QStringList{"請先選取 再行調整順序"});
    EXPECT_EQ(dialogs.last().icon, ui::Icon::None);
    EXPECT_EQ(dialogs.last().title, "Tavo III");
  }
  // "c" moves up from row 2 and stays current. The second move brings it to the top, and a third
  // move at the top only beeps.
  lists.lstTa()->setCurrentRow(2);
  w->cmdUp_Click();
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"a", "c", "b"}));
  EXPECT_EQ(lists.lstTa()->currentItem()->text(), "c");
  w->cmdUp_Click();
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"c", "a", "b"}));
  int beeps = ui::beepCount();
  w->cmdUp_Click();
  EXPECT_EQ(ui::beepCount(), beeps + 1);
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"c", "a", "b"}));
  // Two downs carry "c" from row 0 back to row 2, where it stays selected. A further down at the
  // end beeps and leaves the order as it is.
  w->cmdDn_Click();
  w->cmdDn_Click();
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"a", "b", "c"}));
  EXPECT_TRUE(lists.lstTa()->item(2)->isSelected());
  beeps = ui::beepCount();
  w->cmdDn_Click();
  EXPECT_EQ(ui::beepCount(), beeps + 1);
  EXPECT_EQ(items(lists.lstTa()), (QStringList{"a", "b", "c"}));
}

TEST_F(PrintWindowTest, TheWindowsShowTheirControlsWithoutOverlap) {
  records::frmPsel kind(Book::Customers);
  kind.show();
  QApplication::processEvents();
  EXPECT_EQ(layoutProblems(&kind), QStringList());
  // The kind chooser starts on oPsel0 and Tab goes on to oPsel1.
  EXPECT_EQ(printKindPage(kind).oPsel0()->nextInFocusChain(), printKindPage(kind).oPsel1());
  EXPECT_EQ(kind.focusWidget(), printKindPage(kind).oPsel0());
  auto w = chooser({"客戶編號"});
  const auto lists = columnChooserPage(*w);
  w->show();
  QApplication::processEvents();
  EXPECT_EQ(layoutProblems(w.get()), QStringList());
  EXPECT_EQ(w->focusWidget(), lists.lstOr());
  EXPECT_FALSE(lists.cmdUp()->icon().isNull());
  // ExtendedSelection lets several names be picked at once, and cmAd_Click adds every selected
  // one.
  EXPECT_EQ(lists.lstOr()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

// A list with the focus shows it also when it is empty; a list whose names fit has no sideways scroll bar.
TEST_F(PrintWindowTest, AnEmptyListShowsItsFocusAndNamesThatFitDoNotScroll) {
  oneOfEach();
  // The vendors' field names, 37 of them, are the widest list that the test offers.
  auto w = chooser(records::listPrintFields(*files.db, Book::Vendors));
  const auto lists = columnChooserPage(*w);
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  QApplication::processEvents();
  for (QListWidget* list : {lists.lstOr(), lists.lstTa()}) {
    // The widest item's width; the viewport must exceed it by at least 16 pixels.
    const int widest = static_cast<QAbstractItemView*>(list)->sizeHintForColumn(0);
    EXPECT_GE(list->viewport()->width() - widest, 16) << "room to spare for a font that runs wider";
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << list->objectName().toStdString();
  }
  ASSERT_EQ(lists.lstTa()->count(), 0);
  // Reached by the keyboard, from 所有欄位 past 加入.
  lists.lstOr()->setFocus();
  QTest::keyClick(lists.lstOr(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), lists.lstTa());
  QApplication::processEvents();
  // The list is empty, so the only thing that can differ between this grab and the one taken after
  // Tab is the way the focus is shown.
  const QImage focused = lists.lstTa()->viewport()->grab().toImage();
  QTest::keyClick(lists.lstTa(), Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), lists.lstTa());
  QApplication::processEvents();
  const QImage unfocused = lists.lstTa()->viewport()->grab().toImage();
  EXPECT_NE(focused, unfocused) << "the empty list shows where the focus is";
}

// The column chooser as a book opens it: Tab from the field list walks every control once, in the order
// they stand, and Shift+Tab walks back; each button takes the focus and Space presses it. Keys alone.
TEST_F(PrintWindowTest, TabWalksEveryControlOfTheColumnChooserAndSpacePressesItsButtons) {
  oneOfEach();
  // Counts mouse events for the whole test, which must stay at zero so that only keys were used.
  const MouseWatch mouse;
  for (Book book : {Book::Staff, Book::Customers}) {
    SCOPED_TRACE(int(book));
    records::RecordEditor editor(book, workspace);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // 所有欄位 to 加入 first, then 欲列印欄位 with what acts on it.
    const QStringList ring{"lstOr", "cmAd", "lstTa", "cmMv", "cmdUp", "cmdDn", "cmdP", "Command1", "lstOr"};
    bool walked = false;
    // The staff book opens the column chooser directly, while the customers' book first opens
    // frmPsel, where Down then Return picks the column list.
    ui::setModalRunner([&](QWidget* w) {
      if (qobject_cast<records::frmPsel*>(w)) {
        // Waits up to 500 × 10 ms for the window to become active before sending keys.
        for (int wait = 0; wait < 500 && QApplication::activeWindow() != w; ++wait) QTest::qWait(10);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return;
      }
      const auto chooser = columnChooserPage(w);
      // Active itself, not through the book that owns it.
      for (int wait = 0; wait < 500 && QApplication::activeWindow() != w; ++wait) QTest::qWait(10);
      // An ASSERT here only returns from the runner, so walked stays false and the EXPECT after
      // the click reports the failure.
      ASSERT_EQ(QApplication::activeWindow(), w);
      ASSERT_EQ(QApplication::focusWidget(), chooser.lstOr());
      for (const auto& [mods, order] :
           {std::pair{Qt::KeyboardModifiers(), ring},
            std::pair{Qt::KeyboardModifiers(Qt::ShiftModifier), QStringList(ring.rbegin(), ring.rend())}}) {
        QStringList stops{QApplication::focusWidget()->objectName()};
        for (qsizetype i = 1; i < order.size(); ++i) {
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
          // A null focus is recorded as an empty name, so the comparison fails instead of
          // dereferencing null.
          stops << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        EXPECT_EQ(stops, order);
      }
      // Space on 加入 moves the selected field over; on 離開 it closes the chooser.
      QTest::keyClick(chooser.lstOr(), Qt::Key_Home);
      QTest::keyClick(chooser.lstOr(), Qt::Key_Space);
      const auto tabTo = [](QWidget* button) {
        // At most ten Tabs, so a button that is never reached fails the ASSERT instead of looping
        // forever.
        for (int guard = 0; guard < 10 && QApplication::focusWidget() != button; ++guard)
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
      };
      tabTo(chooser.cmAd());
      EXPECT_EQ(items(chooser.lstTa()), QStringList{records::listPrintFields(*files.db, book).first()});
      tabTo(chooser.Command1());
      EXPECT_FALSE(w->isVisible());
      walked = true;
    });
    // The runner is called from inside this key press, so walked can be checked as soon as it
    // returns.
    QTest::keyClick(page(editor).cmdPp(), Qt::Key_Space);
    EXPECT_TRUE(walked);
  }
  EXPECT_EQ(mouse.events, 0);
}

// 列印 of each book opens its chooser modally with the book's caption; the column chooser offers the
// book's fields and prints with the chosen ones.
TEST_F(PrintWindowTest, ThePrintButtonsOpenTheirChoosers) {
  oneOfEach();
  for (Book book : {Book::Customers, Book::Vendors, Book::Staff}) {
    SCOPED_TRACE(int(book));
    records::RecordEditor editor(book, workspace);
    QStringList seen;
    QString saved;
    // Records each window as objectName:title, in the order the windows are opened.
    ui::setModalRunner([&](QWidget* w) {
      seen << w->objectName() + ":" + w->windowTitle();
      EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
      if (auto* kind = qobject_cast<records::frmPsel*>(w)) {
        // Choosing oPsel1 and pressing cmdNext opens the column chooser through this same runner,
        // nested inside the call for frmPsel.
        printKindPage(kind).oPsel1()->setChecked(true);
        printKindPage(kind).cmdNext()->click();
        EXPECT_FALSE(kind->isVisible()) << "the kind chooser closes after the column chooser";
      } else if (auto* columns = qobject_cast<records::frmPrt*>(w)) {
        // The books offer 17, 37 and 34 fields, the same counts that listPrintFields gives them.
        EXPECT_EQ(columnChooserPage(columns).lstOr()->count(), book == Book::Staff     ? 17
                                                               : book == Book::Vendors ? 37
                                                                                       : 34);
        columnChooserPage(columns).lstOr()->item(1)->setSelected(true);
        columnChooserPage(columns).cmAd()->click();
        EXPECT_TRUE(columns->ExportRecordListToExcel(&saved));
        EXPECT_TRUE(columns->isVisible()) << "the column chooser stays open after a print";
        columnChooserPage(columns).Command1()->click();
      }
    });
    page(editor).cmdPp()->click();
    const QString caption = records::printCaption(book);
    if (book == Book::Staff)
      EXPECT_EQ(seen, QStringList{"frmPrt:" + caption});
    else
      EXPECT_EQ(seen, (QStringList{"frmPsel:" + caption, "frmPrt:" + caption}));
    // Row 2, column A of the saved list holds the header of the one field added, which is field 1
    // of the book.
    EXPECT_EQ(grid(saved, 3, 1)[1][0], records::listPrintFields(*files.db, book)[1]);
  }
  // One export per book, each in its own file.
  EXPECT_EQ(outputFiles().size(), 3);
}

TEST_F(PrintWindowTest, NextWithoutAnOptionPrintsLabels) {
  insert("客戶", {"客戶編號", "客戶名稱"}, {"01A001", "甲"});
  records::frmPsel kind(Book::Customers);
  kind.show();
  // oPsel0 is checked from the start, so going on without changing it prints labels.
  kind.ChooseListPrintKind();
  EXPECT_FALSE(kind.isVisible());
  ASSERT_EQ(outputFiles().size(), 1);
  EXPECT_TRUE(outputFiles().first().startsWith("Label"));
  // Row 4 of the first band holds the name after four spaces.
  EXPECT_EQ(grid(output() + "/" + outputFiles().first(), 4, 1)[3][0], "    甲");
}

// The kind chooser opens with 列印標籤 chosen and focused: Enter prints labels, an arrow then Enter the
// column list, Esc closes it having done nothing.
TEST_F(PrintWindowTest, TheKindChooserOpensOnLabelsAndTakesItsKeys) {
  insert("客戶", {"客戶編號", "客戶名稱"}, {"01A001", "甲"});
  // opened names the window that the runner was asked to show, and labels counts the new files in
  // output.
  const struct {
    const char* name;
    QList<Qt::Key> keys;
    QString opened;  // the window shown over the chooser
    qsizetype labels;
  } cases[] = {
      {"Enter", {Qt::Key_Return}, "", 1},
      {"Down, Enter", {Qt::Key_Down, Qt::Key_Return}, "frmPrt", 0},
      {"Right, Enter", {Qt::Key_Right, Qt::Key_Return}, "frmPrt", 0},
      {"Down, Up, Enter", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, "", 1},
      {"Esc", {Qt::Key_Escape}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    records::frmPsel kind(Book::Customers);
    kind.show();
    kind.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&kind));
    EXPECT_TRUE(printKindPage(kind).oPsel0()->isChecked());
    EXPECT_FALSE(printKindPage(kind).oPsel1()->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), printKindPage(kind).oPsel0());
    QString opened;
    // Closes any window at once, so a column chooser that opens prints nothing.
    ui::setModalRunner([&](QWidget* w) {
      opened = w->objectName();
      w->close();
    });
    const qsizetype before = outputFiles().size();
    for (Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_FALSE(kind.isVisible());
    EXPECT_EQ(opened, c.opened);
    // Esc and both column-list cases add no file; only the label cases add exactly one.
    EXPECT_EQ(outputFiles().size() - before, c.labels);
  }
}

// Without the book's edit character the print button is hidden, and the prints reached any other way
// print nothing and ask nothing.
TEST_F(PrintWindowTest, WithoutTheEditRightNothingPrints) {
  oneOfEach();
  struct Case {
    Book book;
    int character;
  };
  // Each book with the number of its edit bit, counted from 1.
  for (const Case& c : {Case{Book::Customers, 4}, Case{Book::Vendors, 6}, Case{Book::Staff, 8}}) {
    SCOPED_TRACE(c.character);
    // Clears that one bit from the full rights: for 4, 4095 & ~8 gives 4087.
    session_->user.rights = 4095 & ~(1 << (c.character - 1));
    records::RecordEditor editor(c.book, workspace);
    editor.show();
    EXPECT_FALSE(page(editor).cmdPp()->isVisible());
    bool opened = false;
    ui::setModalRunner([&](QWidget*) { opened = true; });
    // The handler is called directly because the button is hidden; it must not open any window
    // even so.
    editor.cmdPp_Click();
    EXPECT_FALSE(opened);
    records::frmPrt columns(c.book);
    // Every field is chosen, so the export fails for want of the right and not for want of fields.
    columnChooserPage(columns).lstTa()->addItems(records::listPrintFields(*files.db, c.book));
    EXPECT_FALSE(columns.ExportRecordListToExcel());
    EXPECT_FALSE(records::PrintMailingLabels(c.book));
    records::frmPsel kind(c.book);
    kind.ChooseListPrintKind();
    EXPECT_FALSE(opened);
  }
  // No dialog was shown for any of the three books.
  EXPECT_TRUE(dialogs.shown().empty());
  EXPECT_TRUE(outputFiles().isEmpty());
}

}  // namespace
}  // namespace tavo::test

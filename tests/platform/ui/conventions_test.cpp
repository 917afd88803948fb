/*
 * Tests for the program's input conventions, its controls and its window helpers, each test
 * building its own widgets on the stack so they are gone when it ends. The change-handler tests
 * set each kind of control from the program and count signals, so that a real change fires its
 * handler once and setting an unchanged value fires nothing. filterEntryText and
 * applyFieldConventions are checked on both the pure text level and on live fields, including the
 * beep, the caret and the Enter key moving focus or pressing buttons. The remaining tests cover
 * the twip conversions, the widened combo-box popup, shrinking a font to fit, DatePicker's
 * closeUp, DragFrame's dragOver on FlexGrid, and the window helpers for placement, single
 * instances, modality and a toolbar.
 */
#include "platform/ui/conventions.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"

using namespace tavo::ui;

namespace {

// A control, a way to set its value from the program, and the signal a routine's change handler hangs on.
struct ChangeCase {
  // Names the case in SCOPED_TRACE output.
  const char* name;
  // Builds the control under parent, connects its change signal so that it increments *fired, and
  // stores in *set a setter that maps an int onto the control's value.
  std::function<void(int* fired, std::function<void(int)>* set, QWidget* parent)> make;
};

TEST(Conventions, AProgramSetValueFiresTheChangeHandlerOnceAndAnUnchangedOneNot) {
  // The setters map the int onto each control's value: text "1", index 1, checked only for 1, 1
  // Jan 2026 plus v days, or tab v.
  const ChangeCase cases[] = {
      {"text box",
       [](int* fired, std::function<void(int)>* set, QWidget* parent) {
         auto* w = new QLineEdit(parent);
         QObject::connect(w, &QLineEdit::textChanged, [fired] { ++*fired; });
         *set = [w](int v) { w->setText(QString::number(v)); };
       }},
      {"editable combo box",
       [](int* fired, std::function<void(int)>* set, QWidget* parent) {
         auto* w = new QComboBox(parent);
         w->setEditable(true);
         // Even with the entry filter installed, a text set by the program must raise
         // editTextChanged exactly once.
         installEntryFilter(w);
         QObject::connect(w, &QComboBox::editTextChanged, [fired] { ++*fired; });
         *set = [w](int v) { w->setEditText(QString::number(v)); };
       }},
      {"list choice",
       [](int* fired, std::function<void(int)>* set, QWidget* parent) {
         auto* w = new QComboBox(parent);
         w->addItems({"0", "1", "2"});
         QObject::connect(w, &QComboBox::currentIndexChanged, [fired] { ++*fired; });
         *set = [w](int v) { w->setCurrentIndex(v); };
       }},
      {"check box",
       [](int* fired, std::function<void(int)>* set, QWidget* parent) {
         auto* w = new QCheckBox(parent);
         QObject::connect(w, &QCheckBox::toggled, [fired] { ++*fired; });
         *set = [w](int v) { w->setChecked(v == 1); };
       }},
      {"date picker",
       [](int* fired, std::function<void(int)>* set, QWidget* parent) {
         auto* w = new DatePicker(parent);
         // The picker starts on 1 Jan, so set(1), giving 2 Jan, is a real change.
         w->setValue(QDate(2026, 1, 1));
         QObject::connect(w, &DatePicker::valueChanged, [fired] { ++*fired; });
         *set = [w](int v) { w->setValue(QDate(2026, 1, 1).addDays(v)); };
       }},
      {"tab control",
       [](int* fired, std::function<void(int)>* set, QWidget* parent) {
         auto* w = new TabControl(parent);
         for (int i = 0; i < 3; ++i) w->addTab(new QWidget, QString::number(i));
         QObject::connect(w, &TabControl::tabClick, [fired] { ++*fired; });
         *set = [w](int v) { w->setTab(v); };
       }},
  };
  // For every case, the first set(1) moves away from the starting value, the second repeats that
  // value, and set(2) changes it again, so the expected counts are 1, 1 and 2.
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh parent for each case deletes that case's control at the end of its iteration, before
    // set goes out of scope.
    QWidget parent;
    int fired = 0;
    std::function<void(int)> set;
    c.make(&fired, &set, &parent);
    set(1);
    EXPECT_EQ(fired, 1);
    set(1);
    EXPECT_EQ(fired, 1);
    set(2);
    EXPECT_EQ(fired, 2);
  }
}

TEST(Conventions, TabClickPassesTheTabShownBeforeAndAHandlerMayStay) {
  TabControl tabs;
  for (int i = 0; i < 3; ++i) tabs.addTab(new QWidget, QString::number(i));
  // Tab 2 is shown before the handler is connected, so this move leaves no click in the list.
  tabs.setTab(2);
  std::vector<std::pair<int, int>> clicks;  // (tab left, tab now)
  QObject::connect(&tabs, &TabControl::tabClick, [&](int previous) {
    // By the time the handler runs, tab() already reports the tab being entered, while the
    // argument gives the tab that was left.
    clicks.emplace_back(previous, tabs.tab());
    // Leaving tab 0 is refused: back to it, which raises the click once more for the tab being entered.
    if (previous == 0 && tabs.tab() != 0) tabs.setTab(0);
  });
  // Trace: setTab(0) records (2,0); setTab(1) records (0,1), and the handler then moves back to
  // tab 0 from inside itself, which records (1,0); that last click left tab 1, not tab 0, so the
  // handler moves nothing further.
  tabs.setTab(0);
  tabs.setTab(1);
  EXPECT_EQ(tabs.tab(), 0);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{2, 0}, {0, 1}, {1, 0}}));
}

// The input text, the kind of entry, the text expected back, and whether anything was expected to
// be dropped.
struct FilterCase {
  const char* text;
  EntryKind kind;
  const char* kept;
  bool dropped;
};

TEST(Conventions, EntryFieldsKeepOnlyWhatBig5CanHoldAndGridCellsNoBarsOrBreaks) {
  // An emoji and a Cyrillic letter are dropped from a field; an ASCII bar is kept in a field but
  // removed from a grid cell, together with CR and LF; a full-width bar is kept in a grid cell; an
  // empty text drops nothing.
  const FilterCase cases[] = {
      {"報價單 ABC", EntryKind::Field, "報價單 ABC", false},
      {"報價😀單", EntryKind::Field, "報價單", true},
      {"Жa", EntryKind::Field, "a", true},
      {"a|b", EntryKind::Field, "a|b", false},
      {"a|b\r\nc", EntryKind::GridCell, "abc", true},
      {"木作｜工程", EntryKind::GridCell, "木作｜工程", false},
      {"", EntryKind::GridCell, "", false},
  };
  for (const FilterCase& c : cases) {
    // dropped is reset for each case and set through the out-pointer only when characters are
    // removed.
    bool dropped = false;
    EXPECT_EQ(filterEntryText(QString::fromUtf8(c.text), c.kind, &dropped), QString::fromUtf8(c.kept))
        << c.text;
    EXPECT_EQ(dropped, c.dropped) << c.text;
  }
}

TEST(Conventions, FilteredFieldsDropRefusedCharactersWithABeepHoweverTheyCome) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new QLineEdit;
  auto* number = new QLineEdit;
  auto* notes = new QPlainTextEdit;
  layout->addWidget(edit);
  layout->addWidget(number);
  layout->addWidget(notes);
  number->setValidator(new QIntValidator(0, 999, number));
  // The conventions are applied once to the window, and they reach every field under it.
  applyFieldConventions(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  edit->setFocus();
  int beeps = beepCount();
  // insert() puts the whole text in at once: the emoji is removed, there is one beep for it, and
  // the caret stands after the three characters kept.
  edit->insert(QStringLiteral("工程😀A"));  // as a paste arrives
  EXPECT_EQ(edit->text(), QStringLiteral("工程A"));
  EXPECT_EQ(beepCount(), beeps + 1);
  EXPECT_EQ(edit->cursorPosition(), 3);

  number->setFocus();
  // The 'x' is refused by the QIntValidator, not by the filter, so both can work on one field.
  QTest::keyClicks(number, "12x3");
  EXPECT_EQ(number->text(), "123");  // the field's own validator still works

  notes->setFocus();
  beeps = beepCount();
  notes->insertPlainText(QStringLiteral("第一行\n😀第二行"));
  // Line breaks stay in a plain text box, and only the emoji is removed, with a single beep.
  EXPECT_EQ(notes->toPlainText(), QStringLiteral("第一行\n第二行"));  // line breaks stay in a notes box
  EXPECT_EQ(beepCount(), beeps + 1);
}

TEST(Conventions, EnterMovesToTheNextFieldWhichSelectsItsText) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* first = new QLineEdit("abc");
  auto* second = new QLineEdit(QStringLiteral("第二"));
  auto* combo = new QComboBox;
  combo->setEditable(true);
  combo->setEditText(QStringLiteral("坪"));
  auto* own = new QLineEdit("own");  // an editor with Enter handling of its own
  layout->addWidget(first);
  layout->addWidget(second);
  layout->addWidget(combo);
  layout->addWidget(own);
  // own is left out of the Enter rule, so Enter keeps whatever handling it has of its own.
  applyFieldConventions(&window, {own});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The window has to be active for setFocus and hasFocus to report the focus moves.
  QApplication::setActiveWindow(&window);

  first->setFocus();
  QTest::keyClick(first, Qt::Key_Return);
  EXPECT_TRUE(second->hasFocus());
  EXPECT_EQ(second->selectedText(), QStringLiteral("第二"));
  // Enter on the keypad, which carries KeypadModifier, moves on just as Return does.
  QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(combo->hasFocus());
  EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("坪"));
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_TRUE(own->hasFocus());
  // A QComboBox left to itself would insert the typed text as an item when Enter is pressed.
  EXPECT_EQ(combo->count(), 0);  // Enter moved on; the combo box did not take the text as an item
  QTest::keyClick(own, Qt::Key_Return);
  // Being left out of the rule, own keeps the focus on Enter.
  EXPECT_TRUE(own->hasFocus());
}

TEST(Conventions, EnterPressesTheFocusedButton) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* ok = new QPushButton(QStringLiteral("確定"));
  auto* tool = new QToolButton;
  auto* disabled = new QPushButton(QStringLiteral("刪除"));
  disabled->setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{ok, tool, disabled}) layout->addWidget(w);
  applyFieldConventions(&window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int okClicks = 0, toolClicks = 0, disabledClicks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
  QObject::connect(tool, &QToolButton::clicked, [&] { ++toolClicks; });
  QObject::connect(disabled, &QPushButton::clicked, [&] { ++disabledClicks; });

  // Return and keypad Enter each press the focused button once, so ok counts 2, and Return with
  // Ctrl counts nothing.
  QTest::keyClick(ok, Qt::Key_Return);
  QTest::keyClick(ok, Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(ok, Qt::Key_Return, Qt::ControlModifier);  // a shortcut, not a press
  QTest::keyClick(tool, Qt::Key_Return);
  QTest::keyClick(disabled, Qt::Key_Return);
  EXPECT_EQ(okClicks, 2);
  EXPECT_EQ(toolClicks, 1);
  // A disabled button is never pressed by Enter.
  EXPECT_EQ(disabledClicks, 0);
}

// A combo box with Enter handling of its own (left out of the Enter rule) still never takes the typed
// text into its list: Enter reaches its text box, which would add it.
TEST(Conventions, AnEditableComboBoxNeverAddsItsTypedTextToItsList) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* combo = new QComboBox;
  combo->setEditable(true);
  combo->addItems({QStringLiteral("坪"), QStringLiteral("式")});
  layout->addWidget(combo);
  // The combo box is left out of the Enter rule, so Enter goes to its own line edit.
  applyFieldConventions(&window, {combo});
  installEntryFilter(combo, EntryKind::GridCell);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  combo->setFocus();
  combo->setEditText(QString());
  // A key event with code 0 that carries only text, the way an input method delivers a character.
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("才"));
  QApplication::sendEvent(combo, &typed);
  QTest::keyClick(combo, Qt::Key_Return);
  // The typed text becomes the current text, but the list keeps only its two items.
  EXPECT_EQ(combo->currentText(), QStringLiteral("才"));
  EXPECT_EQ(combo->count(), 2);
}

TEST(Conventions, TwipsFollowTheLogicalResolution) {
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  // Twips are 1440 per inch, so at 96 logical dpi one pixel is 15 twips and 1440 twips is 96
  // pixels.
  EXPECT_DOUBLE_EQ(twipsPerPixelX(), 1440.0 / dpi);
  EXPECT_EQ(twipsToPixelsX(1440), qRound(dpi));
  EXPECT_EQ(pixelsToTwipsX(twipsToPixelsX(1440 * 3)), 1440 * 3);
  EXPECT_EQ(twipsToPixelsY(0), 0);
}

TEST(Controls, WideComboBoxDropsDownWiderThanItself) {
  QWidget window;
  window.resize(800, 600);
  auto* combo = new WideComboBox(&window);
  // The box itself is 80 pixels wide, while its popup is asked for at 500 by 300.
  combo->setGeometry(10, 10, 80, 24);
  combo->addItems({QStringLiteral("木作工程"), QStringLiteral("油漆工程")});
  combo->setDropDownWidth(500);
  combo->setDropDownHeight(300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  combo->showPopup();
  QWidget* popup = combo->view()->window();
  EXPECT_EQ(popup->width(), 500);
  EXPECT_EQ(popup->height(), 300);
  combo->hidePopup();
}

TEST(Controls, ATextThatDoesNotFitShrinksItsFontUntilItDoes) {
  QWidget window;
  QFont font(QStringLiteral("新細明體"));
  font.setPointSize(9);
  window.setFont(font);
  auto* narrow = new QPushButton(QStringLiteral("工程資料\n&&詞庫"), &window);
  narrow->setGeometry(0, 0, 45, 40);
  auto* wide = new QPushButton(QStringLiteral("結束"), &window);
  wide->setGeometry(50, 0, 45, 40);
  auto* hopeless = new QLabel(QStringLiteral("一二三四五六七八九十"), &window);
  hopeless->setGeometry(0, 50, 20, 20);
  // 6.0 is the smallest point size shrinkTextToFit may use.
  for (QWidget* w : std::initializer_list<QWidget*>{narrow, wide, hopeless}) shrinkTextToFit(w, 6.0);

  EXPECT_LT(narrow->font().pointSizeF(), 9.0);
  // Flags 0 measure the two lines separately, so the shrunk font must fit both their width and
  // their total height inside textRoom.
  const QSize needed = narrow->fontMetrics().size(0, shownText(narrow));
  // shownText shows "&&" as a single "&", the way a button displays it.
  EXPECT_EQ(shownText(narrow), QStringLiteral("工程資料\n&詞庫"));
  EXPECT_LE(needed.width(), textRoom(narrow).width());
  EXPECT_LE(needed.height(), textRoom(narrow).height());
  EXPECT_EQ(wide->font().pointSizeF(), 9.0) << "a text that fits keeps its font";
  // Ten characters cannot fit in a 20-pixel label at any size, so the font stops at the minimum.
  EXPECT_EQ(hopeless->font().pointSizeF(), 6.0) << "never below the smallest size";
}

TEST(Controls, DatePickerRaisesCloseUpWhenItsCalendarCloses) {
  QWidget window;
  auto* picker = new DatePicker(&window);
  picker->setValue(QDate(2026, 3, 1));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int closeUps = 0;
  QDate atCloseUp;
  QObject::connect(picker, &DatePicker::closeUp, [&] {
    ++closeUps;
    atCloseUp = picker->value();
  });
  QTest::mouseClick(picker, Qt::LeftButton);
  ASSERT_TRUE(picker->isCalendarOpen());
  // Emitting clicked, as the calendar itself does when a day is clicked, closes the popup; closeUp
  // then comes with the new value already set.
  emit picker->calendar()->clicked(QDate(2026, 12, 12));  // the user picks a day
  EXPECT_FALSE(picker->isCalendarOpen());
  EXPECT_EQ(closeUps, 1);
  EXPECT_EQ(atCloseUp, QDate(2026, 12, 12));
  // Closed without a choice: the close-up comes all the same, the value stays.
  picker->openCalendar();
  QTest::keyClick(picker->calendar(), Qt::Key_Escape);
  // Escape and closeCalendar together raise only one more closeUp, so the count goes to 2, not 3.
  picker->closeCalendar();
  EXPECT_EQ(closeUps, 2);
  EXPECT_EQ(picker->value(), QDate(2026, 12, 12));
}

TEST(Controls, DraggedFrameRaisesDragOverOnTheControlUnderThePointer) {
  QWidget window;
  window.resize(600, 300);
  auto* grid = new FlexGrid(&window);
  grid->setGeometry(200, 10, 380, 280);
  auto* splitter = new DragFrame(&window);
  // The frame is at x 190 to 196 and the grid from 200, so the moves below land inside the grid.
  splitter->setGeometry(190, 10, 6, 280);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::vector<std::pair<int, int>> seen;  // (state, x in twips)
  QObject::connect(grid, &FlexGrid::dragOver, [&](QWidget* source, int x, int, int state) {
    EXPECT_EQ(source, splitter);
    seen.emplace_back(state, x);
  });
  QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(3, 50));
  for (int dx : {40, 60}) {
    // Window x 240 and 260 are grid x 40 and 60; each move is sent in the frame's own coordinates
    // with the left button held.
    const QPoint local = splitter->mapFrom(&window, QPoint(200 + dx, 60));
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(splitter->mapToGlobal(local)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &move);
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, DragOverTarget::Enter);
  // The first event reports the grid being entered; the second reports x as the pointer's position
  // in the grid, in twips.
  EXPECT_EQ(seen[1], std::make_pair(int(DragOverTarget::Over), pixelsToTwipsX(60)));
}

TEST(Windows, PlacedAndSizedInTwips) {
  QWidget w;
  // Sized before it is first shown, when its frame is not known yet.
  moveWindowTwips(&w, 1500, 615);
  resizeWindowTwips(&w, 11280, 6015);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QApplication::processEvents();
  const QRect r = windowRectTwips(&w);
  // A tolerance of 15 twips is one pixel at 96 dpi.
  EXPECT_NEAR(r.left(), 1500, 15);
  EXPECT_NEAR(r.top(), 615, 15);
  EXPECT_NEAR(r.width(), 11280, 15);
  EXPECT_NEAR(r.height(), 6015, 15);
  // With false, only the left edge is centred: left becomes (screen width − 11280) / 2 and the top
  // stays at 615.
  centerWindow(&w, false);
  EXPECT_NEAR(windowRectTwips(&w).left(), (screenWidthTwips() - 11280) / 2, 15);
  EXPECT_NEAR(windowRectTwips(&w).top(), 615, 15);
}

TEST(Windows, SizingTwiceBeforeShowingKeepsTheChildren) {
  QWidget w;
  QPointer<QPushButton> button = new QPushButton("x", &w);
  resizeWindowTwips(&w, 3000, 1000);
  resizeWindowTwips(&w, 5265, 615);
  // Deferred deletes are flushed, so a child deleted by the second resize would show up here as a
  // null pointer.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(button.isNull());
}

TEST(Windows, OneInstanceOfAModelessWindowUntilItCloses) {
  QPointer<QWidget> slot;
  int created = 0;
  auto make = [&] {
    ++created;
    return new QWidget;
  };
  QWidget* first = showSingleInstance(slot, make);
  // The second call finds the window in slot and returns it without calling make.
  EXPECT_EQ(showSingleInstance(slot, make), first);
  EXPECT_EQ(created, 1);
  first->close();  // deleted on close: the next showing loads it again
  // The close only posts a delete; flushing the posted deletes clears the QPointer.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(slot.isNull());
  QWidget* second = showSingleInstance(slot, make);
  EXPECT_EQ(created, 2);
  // The test deletes the second window itself, since it is never closed.
  delete second;
}

TEST(Windows, ModalWindowsBlockTheOthersUntilClosed) {
  QWidget other;
  other.show();
  QWidget modal;
  bool wasModal = false;
  // A zero-delay timer runs inside showModal's own event loop, while the window is modal.
  QTimer::singleShot(0, [&] {
    wasModal = QApplication::activeModalWidget() == &modal;
    modal.close();
  });
  showModal(&modal);  // returns once the window is closed
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(modal.isVisible());

  // In tests a runner drives the window in place of a person.
  bool ran = false;
  // setModalRunner returns the runner it replaces, which is put back afterwards so later tests are
  // not affected.
  ModalRunner previous = setModalRunner([&](QWidget* w) {
    ran = w == &modal && w->windowModality() == Qt::ApplicationModal && w->isVisible();
  });
  showModal(&modal);
  setModalRunner(previous);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(modal.isVisible());  // closed after the runner left it open
}

TEST(Windows, ToolbarIsFramelessAndAboveTheOthers) {
  QWidget bar;
  makeTopmostToolbar(&bar);
  EXPECT_TRUE(bar.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(bar.windowFlags() & Qt::WindowStaysOnTopHint);
}

}  // namespace

// The in-cell editors over a grid showing the model's view: placing, live writes, the calculation while
// typing, the Enter walk by rights, the empty-cost rule, the number box's keys, sub-items and work picks.
#include "quotation/cellEditors.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "../../quotemodel/fixture.h"
#include "library_fixture.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"

using namespace tavo::quotation;
using namespace tavo::quotation::test;
using namespace tavo::quotemodel::test;
using tavo::ui::FlexGrid;

namespace {

// A 1000×600 window holds a 13-column FlexGrid and every editor control EditorControls carries;
// each control is a child of the window, which deletes them and the CellEditors built later.
class Editors : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(1000, 600);
    grid = new FlexGrid(&window);
    grid->setGeometry(0, 0, 950, 500);
    grid->setCols(13);
    w.grid = grid;
    w.T = new QLineEdit(&window);
    w.c = new QPushButton("▼", &window);
    w.ca = new QPushButton("▼", &window);
    // Both buttons are 19×19; the width checks in the name-cell tests add their widths to T's.
    for (auto* b : {w.c, w.ca}) b->resize(19, 19);
    w.Ls = new QListWidget(&window);
    w.LsA = new QListWidget(&window);
    w.cbD = new QComboBox(&window);
    w.cbU = new QComboBox(&window);
    w.cbS = new QComboBox(&window);
    w.cbPs = new QComboBox(&window);
    w.txt = new QLineEdit(&window);
    db = makeLibrary();
    // The hooks hand the editors this fixture's library, and count each call to show the totals in
    // totalsShown, so a test can tell whether the totals were shown.
    hooks.library = [this] { return db.get(); };
    hooks.showTotals = [this] { ++totalsShown; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // A leaf Ｑ‧客廳‧木作 with the given lines, shown; the editors attached.
  void start(const QStringList& lines, bool noAreaLevel = false) {
    // Without an area level, the work type 木作 sits at level 1 and is itself the leaf.
    const QString leaf = noAreaLevel ? "木作" : "客廳/木作";
    QStringList rows;
    // Each line is loaded as the leaf path, a bar, then the cells, so callers pass only the cells.
    for (const QString& l : lines) rows << leaf + "|" + l;
    load(doc, {leaf}, rows);
    doc.setNoAreaLevel(noAreaLevel);
    doc.SwitchNodeView(P(leaf));
    showView();
    // The editors are built after the grid shows the view.
    editors = new CellEditors(doc, w, state, hooks, &window);
  }
  void showView() {
    // One row more than the view, because grid row 0 is the header; columns 1 to 12 are copied
    // from the model.
    grid->setRows(m.viewRowCount() + 1);
    for (int r = 1; r <= m.viewRowCount(); ++r)
      for (int c = 1; c <= 12; ++c) grid->setTextMatrix(r, c, m.GTxM(r, c));
  }
  void edit(int row, int col) {
    // The edit row goes to the document and the column to the editing state; ShowCellEditor then
    // reads both to place and fill the editor.
    doc.setEditRow(row);
    state.EditCol = col;
    editors->ShowCellEditor();
  }
  // A choice from a combo box's drop-down list, as the mouse makes it.
  void chooseFromList(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(index, 0)).center());
    // Processing events lets the combo box act on the click before the test reads the model.
    QApplication::processEvents();
  }
  QString numbers(int row) {
    QStringList out;
    // Gives qty|price|amount|cost|costamt|ratio, that is, ColQty to ColRatio.
    for (int c = ColQty; c <= ColRatio; ++c) out << m.GTxM(row, c);
    return out.join('|');
  }
  std::vector<std::pair<QString, QWidget*>> all() {
    // The names come in a fixed order, and visibleEditors keeps that order, so the expected lists
    // follow it.
    return {{"T", w.T},     {"c", w.c},     {"ca", w.ca},   {"Ls", w.Ls},     {"LsA", w.LsA},
            {"cbD", w.cbD}, {"cbU", w.cbU}, {"cbS", w.cbS}, {"cbPs", w.cbPs}, {"txt", w.txt}};
  }
  QWidget* named(const QString& name) {
    for (const auto& [n, widget] : all())
      if (n == name) return widget;
    return nullptr;
  }
  QStringList visibleEditors() {
    QStringList out;
    for (const auto& [name, widget] : all())
      if (widget->isVisible()) out << name;
    return out;
  }

  // The document, the library and the editing state outlive the window, as the window's own do.
  QuotationDocument doc;
  // Reads go through this const model, writes through doc.
  const QuotationModel& m = doc.model();
  std::shared_ptr<tavo::db::Database> db;
  EditorHooks hooks;
  int editCol = 0;
  bool placing = false;
  // state is built from editCol and placing, which are declared above it, so they are initialized
  // first.
  EditState state{editCol, placing};
  int totalsShown = 0;
  QWidget window;
  FlexGrid* grid = nullptr;
  EditorControls w;
  CellEditors* editors = nullptr;
};

}  // namespace

// Column numbers run ColName 2, ColSpec 3, ColUnit 4, ColQty 5, ColPrice 6, ColCost 8, ColRatio 10
// and ColNote 11. Hidden prices drop 6 and 10, hidden costs drop 8 and 10, and both drop 6, 8 and
// 10; the amount columns 7 and 9 never appear.
TEST(EnterWalk, FollowsTheRights) {
  struct Case {
    bool pricesHidden, costsHidden;
    QList<int> walk;
  } cases[] = {
      {false, false, {2, 3, 4, 5, 6, 8, 10, 11}},
      {true, false, {2, 3, 4, 5, 8, 11}},
      {false, true, {2, 3, 4, 5, 6, 11}},
      {true, true, {2, 3, 4, 5, 11}},
  };
  for (const auto& c : cases) {
    QList<int> walk{ColName};
    // nextEditColumn returns 0 after the last editable column, which ends the walk.
    for (int col = nextEditColumn(ColName, c.pricesHidden, c.costsHidden); col != 0;
         col = nextEditColumn(col, c.pricesHidden, c.costsHidden))
      walk << col;
    EXPECT_EQ(walk, c.walk) << c.pricesHidden << c.costsHidden;
  }
}

TEST_F(Editors, EachColumnGetsItsEditorOverTheCell) {
  start({"門|平開|樘|2|1000|2000|800|1600|1.25|附鎖|門"});
  const struct {
    int col;
    QStringList shown;
    QString text;
  } cases[] = {
      {ColName, {"T", "c"}, "門"}, {ColSpec, {"cbD"}, "平開"},  {ColUnit, {"cbU"}, "樘"},
      {ColQty, {"txt"}, "2"},      {ColPrice, {"txt"}, "1000"}, {ColCost, {"txt"}, "800"},
      {ColRatio, {"cbS"}, "1.25"}, {ColNote, {"cbPs"}, "附鎖"}, {ColAmount, {}, ""},
  };
  for (const auto& c : cases) {
    edit(1, c.col);
    EXPECT_EQ(visibleEditors(), c.shown) << c.col;
    // A column without an editor, here ColAmount, has no placement to check.
    if (c.shown.isEmpty()) continue;
    QWidget* placed = named(c.shown.front());
    // Each editor stands 2 pixels right of its cell's left edge, in window coordinates.
    EXPECT_EQ(placed->x(), grid->cellRect(1, c.col, &window).x() + 2) << c.col;
    if (auto* e = qobject_cast<QLineEdit*>(placed)) {
      EXPECT_EQ(e->text(), c.text);
    }
    if (auto* cb = qobject_cast<QComboBox*>(placed)) {
      EXPECT_EQ(cb->currentText(), c.text);
    }
  }
  // Placing recomputes nothing: the line is as it was.
  EXPECT_EQ(numbers(1), "2|1000|2000|800|1600|1.25");
  // Name cell: T and its button span the cell; the area button only without an area level.
  edit(1, ColName);
  const QRect cell = grid->cellRect(1, ColName, &window);
  EXPECT_EQ(w.T->width() + w.c->width(), cell.width());
  EXPECT_EQ(w.c->x(), w.T->x() + w.T->width());
}

TEST_F(Editors, NameCellOfAQuotationWithoutAreasShowsBothButtons) {
  start({"門"}, true);
  edit(1, ColName);
  EXPECT_EQ(visibleEditors(), QStringList({"T", "c", "ca"}));
  const QRect cell = grid->cellRect(1, ColName, &window);
  EXPECT_EQ(w.ca->x(), cell.x() + 2);
  EXPECT_EQ(w.T->x(), w.ca->x() + w.ca->width());
  EXPECT_EQ(w.ca->width() + w.T->width() + w.c->width(), cell.width());
}

TEST_F(Editors, TypingWritesAtOnceAndTheLineFollowsTheModes) {
  start({"a|||3|1000|3000|650|1950|1.54||"});
  // Starting from 3×1000 at cost 650, ratio 1.54: qty 2 gives 2000/1300; price 800 keeping cost
  // gives ratio 800/650=1.23; price 1300 keeping ratio gives cost 1300/1.23=1056.91; cost 1000
  // keeping ratio gives price 1230; cost 615 keeping price gives ratio 2; ratio 1.5 on cost 615
  // gives price 922; ratio 2 on price 922 gives cost 461.
  struct Case {
    int col;
    const char* typed;
    std::function<void(CalcModes&)> mode;
    const char* expected;  // qty|price|amount|cost|costamt|ratio
  } cases[] = {
      {ColQty, "2", [](CalcModes&) {}, "2|1000|2000|650|1300|1.54"},
      {ColPrice, "800", [](CalcModes& md) { md.priceEdit = CalcModes::PriceEdit::mEpCr; },
       "2|800|1600|650|1300|1.23"},
      {ColPrice, "1300", [](CalcModes& md) { md.priceEdit = CalcModes::PriceEdit::mEpCc; },
       "2|1300|2600|1056.91|2113.82|1.23"},
      {ColCost, "1000", [](CalcModes& md) { md.costEdit = CalcModes::CostEdit::mEcCp; },
       "2|1230|2460|1000|2000|1.23"},
      {ColCost, "615", [](CalcModes& md) { md.costEdit = CalcModes::CostEdit::mEcCr; },
       "2|1230|2460|615|1230|2"},
      {ColRatio, "1.5", [](CalcModes& md) { md.ratioEdit = CalcModes::RatioEdit::mErCp; },
       "2|922|1844|615|1230|1.5"},
      {ColRatio, "2", [](CalcModes& md) { md.ratioEdit = CalcModes::RatioEdit::mErCc; },
       "2|922|1844|461|922|2"},
  };
  for (const auto& c : cases) {
    // Only the mode named by the case changes, on a copy of the model's current modes, so earlier
    // cases' modes stay in force.
    CalcModes modes = m.modes;
    c.mode(modes);
    doc.setModes(modes);
    edit(1, c.col);
    // The ratio is typed into the cbS combo's line edit; every other number goes into txt.
    QWidget* editor = c.col == ColRatio ? static_cast<QWidget*>(w.cbS->lineEdit()) : w.txt;
    QTest::keyClicks(editor, c.typed);  // the whole text is selected: typing replaces it
    EXPECT_EQ(numbers(1), c.expected) << c.col << " " << c.typed;
    EXPECT_EQ(grid->textMatrix(1, c.col), c.typed) << "the grid shows what is typed";
    EXPECT_EQ(grid->textMatrix(1, ColAmount), m.GTxM(1, ColAmount));
  }
  // The sum 1844 is the last case's amount, the line being the view's only line.
  EXPECT_EQ(m.lineTotals().sum, "1844");
  EXPECT_GT(totalsShown, 0);
}

// Enter is pressed once in each column's editor; on the note, the last column, EditCol stays 11,
// so 11 appears twice.
TEST_F(Editors, EnterWalksAlongTheRow) {
  start({"a|||1|100|100|80|80|1.25||"});
  edit(1, ColName);
  QList<int> walk{state.EditCol};
  QWidget* focus[] = {w.T,   w.cbD->lineEdit(), w.cbU->lineEdit(), w.txt, w.txt,
                      w.txt, w.cbS->lineEdit(), w.cbPs->lineEdit()};
  for (QWidget* f : focus) {
    QTest::keyClick(f, Qt::Key_Return);
    walk << state.EditCol;
  }
  EXPECT_EQ(walk, QList<int>({2, 3, 4, 5, 6, 8, 10, 11, 11}));
  EXPECT_EQ(grid->col(), ColNote);
  // An editable QComboBox inserts its text on Enter by default; this checks that the note box
  // gains no entry.
  EXPECT_EQ(w.cbPs->count(), 0) << "Enter adds nothing to a list";
  EXPECT_EQ(numbers(1), "1|100|100|80|80|1.25") << "walking over the cells changes nothing";
}

TEST_F(Editors, EmptyCostStartsAsThePriceUnlessPricesAreHidden) {
  // Line a has no cost, line b has one.
  start({"a|||3|1200|3600||||", "b|||3|1200|3600|900|2700|1.33|"});
  edit(1, ColCost);
  EXPECT_EQ(w.txt->text(), "1200");
  // Opening the empty cost copies the price 1200, which makes the cost amount 3×1200=3600; the
  // ratio stays empty.
  EXPECT_EQ(numbers(1), "3|1200|3600|1200|3600|");
  edit(2, ColCost);
  EXPECT_EQ(numbers(2), "3|1200|3600|900|2700|1.33") << "a cost already there stays";

  QuotationModel hidden;
  doc.setRights(true, false);
  doc.SetLineCell(1, ColCost, "");
  doc.SetLineCell(1, ColCostAmount, "");
  edit(1, ColCost);
  EXPECT_EQ(w.txt->text(), "") << "a hidden price is never copied";
  EXPECT_EQ(numbers(1), "3|1200|3600|||");
}

TEST_F(Editors, TheNumberBoxRefusesOtherKeys) {
  start({"a|||3|100|300||||"});
  edit(1, ColQty);
  // The beep counter is read before typing, so the difference counts refused keys.
  const int beeps = tavo::ui::beepCount();
  // Minus, comma and a letter are each refused with a beep, and the selected "3" stays.
  QTest::keyClicks(w.txt, "-,a");
  EXPECT_EQ(w.txt->text(), "3");
  EXPECT_EQ(tavo::ui::beepCount(), beeps + 3);
  // The selection kept through the refusals, so "1.5" replaces the 3.
  QTest::keyClicks(w.txt, "1.5");
  EXPECT_EQ(m.GTxM(1, ColQty), "1.5");
  QTest::keyClick(w.txt, Qt::Key_Backspace);
  // Backspace is written to the model at once, even leaving a trailing point.
  EXPECT_EQ(m.GTxM(1, ColQty), "1.");
}

TEST_F(Editors, NumberCellsKeepFifteenSignificantDigits) {
  start({"a|||1|1|1|1|1|1|"});
  struct Case {
    const char* typed;
    const char* kept;
    int beeps;
  } cases[] = {
      {"123456789012345", "123456789012345", 0},           {"1234567890123456", "123456789012345", 1},
      {"12345678901234567890", "123456789012345", 5},      {"1234567890.123456", "1234567890.12345", 1},
      {"0.000123456789012345", "0.000123456789012345", 0},  // leading zeros are no significant digits
  };
  // Extra digits past fifteen significant ones are dropped with one beep each: 16 digits give one
  // beep, 20 digits give five. "1234567890.123456" has 16 and loses its last decimal. Leading
  // zeros after the point do not count, so "0.000123456789012345" stays whole.
  for (int col : {ColQty, ColPrice, ColCost, ColRatio}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(col) + " " + c.typed);
      edit(1, col);
      // Here the keys go to the cbS combo itself, not to its line edit.
      QWidget* box = col == ColRatio ? static_cast<QWidget*>(w.cbS) : w.txt;
      const int beeps = tavo::ui::beepCount();
      QTest::keyClicks(box, QString::fromLatin1(c.typed));  // over the selected text
      EXPECT_EQ(m.GTxM(1, col), QString::fromLatin1(c.kept));
      EXPECT_EQ(tavo::ui::beepCount(), beeps + c.beeps);
    }
  }
}

TEST_F(Editors, ASubItemChosenAddsItsMarkupToTheWorkCost) {
  // Line 天花板: qty 2, price 1300, cost 1000, ratio 1.3, its work 天花板.
  start({"天花板||坪|2|1300|2600|1000|2000|1.3||天花板"});
  w.cbU->addItems({"m", "坪"});
  edit(1, ColSpec);
  ASSERT_EQ(w.cbD->count(), 2);
  EXPECT_EQ(w.cbD->itemText(0), "平頂");
  const int totalsBefore = totalsShown;
  chooseFromList(w.cbD, 0);
  EXPECT_EQ(m.GTxM(1, ColSpec), "平頂");
  // The cost rises from 1000 to 1050; the kept ratio 1.3 then gives price 1365, amount 2×1365=2730
  // and cost amount 2100.
  EXPECT_EQ(numbers(1), "2|1365|2730|1050|2100|1.3");
  EXPECT_EQ(grid->textMatrix(1, ColPrice), "1365");
  EXPECT_EQ(totalsShown, totalsBefore) << "the totals follow at the next edit";
  // Typed rather than chosen, even a sub-item's name: only the cell changes, also when the box is left.
  w.cbD->lineEdit()->setText("造型");
  EXPECT_EQ(m.GTxM(1, ColSpec), "造型");
  edit(1, ColUnit);
  EXPECT_EQ(m.GTxM(1, ColCost), "1050");
  chooseFromList(w.cbU, 0);
  EXPECT_EQ(m.GTxM(1, ColUnit), "m");
}

TEST_F(Editors, PickingAWorkFillsTheLineAndClosesUpTheNamedLines) {
  // Two named lines and three empty ones; the pick is made on the last empty row.
  start({"a|||1|10|10||||", "b|||1|20|20||||", "|||||||||", "|||||||||", "|||||||||"});
  w.Ls->addItems({"天花板", "櫃\"子\""});
  edit(5, ColName);
  editors->dropWorkList();
  ASSERT_TRUE(w.Ls->isVisible());
  QTest::mouseClick(w.Ls->viewport(), Qt::LeftButton, {}, w.Ls->visualItemRect(w.Ls->item(0)).center());
  // The work lands in row 3, the first empty row after the named lines, and row 5 is cleared; the
  // row count stays 5.
  EXPECT_EQ(m.viewRowCount(), 5);
  EXPECT_EQ(viewColumn(m), QStringList({"a", "b", "天花板", "", ""}));
  EXPECT_EQ(m.GTxM(3, ColUnit), "坪");
  EXPECT_EQ(numbers(3), "1|1300|1300|1000|1000|1.3");
  EXPECT_EQ(m.GTxM(3, ColWork), "天花板");
  EXPECT_EQ(grid->textMatrix(3, ColName), "天花板");
  EXPECT_EQ(grid->textMatrix(5, ColName), "");
  EXPECT_FALSE(m.canUndo()) << "the picked line was empty";
  EXPECT_TRUE(visibleEditors().isEmpty());
  // 10+20+1300 gives 1330.
  EXPECT_EQ(m.lineTotals().sum, "1330");

  // Picking again over that line saves it for the undo; a quote in the work name is found.
  doc.SetLineCell(3, ColQty, "4");
  edit(3, ColName);
  // The work name holds double quotes and is still found in the library, giving 3500/2500/1.4.
  editors->PickWorkIntoLine("櫃\"子\"");
  EXPECT_EQ(m.GTxM(3, ColName), "櫃\"子\"");
  EXPECT_EQ(numbers(3), "1|3500|3500|2500|2500|1.4");
  ASSERT_TRUE(m.canUndo());
  doc.UndoLineEdit();
  EXPECT_EQ(m.GTxM(3, ColName), "天花板");
  EXPECT_EQ(m.GTxM(3, ColQty), "4");
}

TEST_F(Editors, AWorkUnknownToTheLeafsTypeOnlyNamesTheLine) {
  start({"a|||1|10|10||||"});
  w.Ls->addItem("牆面");  // a work of 油漆, not of 木作
  edit(1, ColName);
  editors->dropWorkList();
  // 牆面 is not among 木作's works, so only the name and work cells change, the numbers stay, and T, c
  // and Ls stay shown.
  editors->PickWorkIntoLine("牆面");
  EXPECT_EQ(m.GTxM(1, ColName), "牆面");
  EXPECT_EQ(m.GTxM(1, ColWork), "牆面");
  EXPECT_EQ(numbers(1), "1|10|10|||");
  EXPECT_EQ(visibleEditors(), QStringList({"T", "c", "Ls"})) << "the name editor and its list stay open";
  EXPECT_EQ(w.T->text(), "牆面");
}

TEST_F(Editors, AnAreaChosenFirstPrefixesTheWorkName) {
  start({"|||||||||"}, true);
  w.LsA->addItem("客廳");
  w.Ls->addItem("天花板");
  edit(1, ColName);
  editors->dropAreaList();
  EXPECT_TRUE(w.LsA->isVisible());
  EXPECT_FALSE(w.Ls->isVisible());
  // The chosen area goes into the name cell on its own and the area list closes, leaving T for the
  // work pick.
  editors->pickArea("客廳");
  EXPECT_EQ(m.GTxM(1, ColName), "客廳");
  EXPECT_FALSE(w.LsA->isVisible());
  EXPECT_TRUE(w.T->isVisible());
  editors->PickWorkIntoLine("天花板");
  // The area stays as a prefix of the name, while the work column holds only the work.
  EXPECT_EQ(m.GTxM(1, ColName), "客廳天花板");
  EXPECT_EQ(m.GTxM(1, ColWork), "天花板");
  EXPECT_EQ(m.GTxM(1, ColUnit), "坪");
}

// Both lists drop inside the window, below the name box where the room below holds them and above it
// where only that side does, cut to the larger side where neither does; the entry the name box holds is
// current and in view.
TEST_F(Editors, ListsDropInsideTheWindowOnTheSideWithRoom) {
  QStringList lines;
  // Thirty lines and forty entries per list, so a list wants more height than room allows in some
  // cases, and entry 31 must be scrolled to.
  for (int i = 0; i < 30; ++i) lines << QString("l%1|||1|1|1||||").arg(i);
  start(lines, true);
  for (int i = 0; i < 40; ++i) {
    w.Ls->addItem(QString("work %1").arg(i));
    w.LsA->addItem(QString("area %1").arg(i));
  }
  // The wanted list height is 4000 twips in pixels; only the cut case differs from it.
  const int wanted = tavo::ui::twipsToPixelsY(4000);
  enum Side { Below, Above, Cut };
  const struct Case {
    const char* what;
    int windowHeight;
    int row;
    Side side;
  } cases[] = {
      {"the first row", 600, 1, Below},
      {"a low row", 600, 18, Above},
      {"a short window", wanted + 60, 4, Cut},
  };
  for (const Case& c : cases) {
    window.resize(1000, c.windowHeight);
    QApplication::processEvents();
    for (QListWidget* list : {w.Ls, w.LsA}) {
      const QString name = list == w.Ls ? "work 31" : "area 31";
      SCOPED_TRACE(std::string(c.what) + ", " + name.toStdString());
      edit(c.row, ColName);
      // The text in the name box picks which entry becomes current, deep enough in the list to
      // need scrolling.
      w.T->setText(name);
      if (list == w.Ls)
        editors->dropWorkList();
      else
        editors->dropAreaList();
      ASSERT_TRUE(list->isVisible());
      const QRect r = list->geometry();
      // The name box counts as T together with its button c, and the list must not overlap either.
      const QRect nameBox = w.T->geometry().united(w.c->geometry());
      EXPECT_TRUE(window.rect().contains(r)) << r.y() << "+" << r.height();
      EXPECT_FALSE(r.intersects(nameBox));
      EXPECT_EQ(r.top() > nameBox.top(), c.side != Above);
      EXPECT_EQ(r.height() == wanted, c.side != Cut) << r.height();
      if (c.side == Cut) {
        EXPECT_EQ(r.bottom(), window.rect().bottom()) << "the larger side's room, whole";
      }
      ASSERT_NE(list->currentItem(), nullptr);
      EXPECT_EQ(list->currentItem()->text(), name);
      const QRect item = list->visualItemRect(list->currentItem());
      EXPECT_TRUE(item.top() >= 0 && item.bottom() < list->viewport()->height())
          << item.y() << "+" << item.height() << " in " << list->viewport()->height();
    }
  }
}

TEST_F(Editors, ScrollingHidesEveryEditorButTheNotes) {
  QStringList lines;
  // Sixty lines, so moving the top row really scrolls the edited row out of view.
  for (int i = 0; i < 60; ++i) lines << QString("l%1|||1|1|1||||").arg(i);
  start(lines);
  QApplication::processEvents();
  edit(1, ColQty);
  grid->setTopRow(20);
  EXPECT_TRUE(visibleEditors().isEmpty());
  grid->setTopRow(1);
  edit(1, ColNote);
  grid->setTopRow(30);
  // Only the note box survives scrolling; every other editor is hidden.
  EXPECT_EQ(visibleEditors(), QStringList({"cbPs"}));
}

TEST_F(Editors, EditorsNeverWriteIntoTheHeaderOrAnInnerView) {
  load(doc, {"A/x", "A/y"}, {"A/x|a|||1|10|10||||"});
  doc.SwitchNodeView(P("A"));
  showView();
  editors = new CellEditors(doc, w, state, hooks, &window);
  grid->setRow(0);
  grid->setCol(ColName);
  // The text is set on T without any editor being shown, while the grid's current row is the
  // header.
  w.T->setText("oops");
  EXPECT_EQ(grid->textMatrix(0, ColName), "");
  grid->setRow(1);
  w.T->setText("oops");
  // In an inner view, T's text does not reach the model either.
  EXPECT_EQ(m.GTxM(1, ColName), "a");
}

TEST_F(Editors, NoCellSeparatorEntersALine) {
  // A work whose name and unit carry '|', the separator of the loaded line format.
  db->execute("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)",
              {"木作", "隔|間", 9, "m|2", 10, 1});
  start({"|||||||||"});
  edit(1, ColName);
  editors->PickWorkIntoLine("隔|間");
  // Each '|' is turned into the full-width '｜' in the name, work and unit cells.
  EXPECT_EQ(m.GTxM(1, ColName), "隔｜間");
  EXPECT_EQ(m.GTxM(1, ColWork), "隔｜間");
  EXPECT_EQ(m.GTxM(1, ColUnit), "m｜2");
  w.cbPs->addItem("含|五金");
  edit(1, ColNote);
  chooseFromList(w.cbPs, 0);
  EXPECT_EQ(m.GTxM(1, ColNote), "含｜五金");
  w.cbPs->lineEdit()->setText("a\r\nb");
  // A carriage return and line feed are dropped from the note.
  EXPECT_EQ(m.GTxM(1, ColNote), "ab");
}

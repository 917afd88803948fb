// The quotation window: opening, pick lists, recent files, header, closing, layout and grid format.
#include <QDir>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>

#include "customer_page.h"
#include "frmq_fixture.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/windows.h"
#include "quotefile/recentfiles.h"
#include "records/recordBooks.h"
#include "records_page.h"
#include "shell/appWindows.h"
#include "shell/withDialogs.h"
#include "test_support.h"

using tavo::test::customerPage;
using tavo::test::page;

namespace tavo::quotation::test {
namespace {

using tavo::ui::Answer;

// Reads every entry of a combo box in index order, so a whole pick list can be compared with one
// expected list; an empty box gives an empty list.
QStringList items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}
// Same as the combo box version, reading each item's text in row order.
QStringList items(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}
// Collects the path kept as data on each visible recent-file action, in menu order, so hidden
// slots never count as shown entries.
QStringList shownRecent(const frmQ& w) {
  QStringList out;
  for (QAction* a : pageOf(w).mRF())
    if (a->isVisible()) out << a->data().toString();
  return out;
}

TEST_F(FrmQTest, OpensWithTheRootTodayAndThePickListsOfTheLibrary) {
  frmQ& w = open();
  // If a dialog does appear, its messages are streamed with the failure so the cause is visible.
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("報價系統 - 新報價單"));
  // A count of 1 together with node(1) being the root shows that the tree numbers its nodes from
  // 1.
  ASSERT_EQ(pageOf(w).tv()->count(), 1);
  EXPECT_EQ(pageOf(w).tv()->node(1).key(), QStringLiteral("Ｑ"));
  EXPECT_TRUE(pageOf(w).tv()->node(1).selected());
  EXPECT_EQ(pageOf(w).lbPath()->text(), QStringLiteral("Ｑ"));
  EXPECT_TRUE(w.AtLeaf());
  EXPECT_EQ(w.model().NodeKey(), QuoteTree::RootKey);
  EXPECT_TRUE(w.CurrentFilePath().isEmpty());
  EXPECT_TRUE(w.StatDb() != nullptr);

  // Header: dates with every digit of the era year.
  EXPECT_EQ(pageOf(w).txtQD()->text(), QStringLiteral("115/12/12"));
  // The number is the quote date's digits with the slashes dropped and an underscore appended:
  // 115/12/12 gives 1151212_.
  EXPECT_EQ(pageOf(w).txtNo()->text(), QStringLiteral("1151212_"));
  EXPECT_EQ(pageOf(w).txtCn()->text(), QStringLiteral("新客戶"));
  // The first case word is picked while the customer box is still empty.
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(), QStringLiteral("住宅"));
  // The first salesperson in the list is current when the window opens.
  EXPECT_EQ(pageOf(w).cbSal()->currentText(), QStringLiteral("王小明"));
  EXPECT_EQ(items(pageOf(w).cbSal()), (QStringList{"王小明", "李大同"}));
  // The second work kind holds an apostrophe; the next test relies on it to check names with
  // quotes.
  EXPECT_EQ(items(pageOf(w).cbK()), (QStringList{"室內裝修", "King's 工程"}));
  EXPECT_EQ(pageOf(w).cbK()->currentText(), QStringLiteral("室內裝修"));
  EXPECT_EQ(items(pageOf(w).LsA()), (QStringList{"客廳", "主臥室"}));

  // Lists in their sort order; the tax rates as percentages.
  EXPECT_EQ(items(pageOf(w).cbU()), (QStringList{"坪", "尺", "式"}));
  // The rates that cbS lists as 0.05 and 0.1 appear in cbTax as 5% and 10%, and the first one is
  // current.
  EXPECT_EQ(items(pageOf(w).cbS()), (QStringList{"0.05", "0.1"}));
  EXPECT_EQ(items(pageOf(w).cbTax()), (QStringList{"5%", "10%"}));
  EXPECT_EQ(pageOf(w).cbTax()->currentText(), QStringLiteral("5%"));
  EXPECT_EQ(items(pageOf(w).cbPs()), (QStringList{"含五金"}));
  // Each page-end note box offers the same two notes and starts with no note picked.
  for (QComboBox* box : pageOf(w).cbPe()) {
    EXPECT_EQ(items(box), (QStringList{"本報價有效期限30天", "付款方式: 簽約30%, 完工70%"}));
    EXPECT_TRUE(box->currentText().isEmpty());
  }

  // The grid as a leaf view: one empty line, headers written, the path column hidden.
  EXPECT_EQ(pageOf(w).hfgQ()->rows(), 2);
  EXPECT_EQ(pageOf(w).hfgQ()->cols(), 13);
  EXPECT_EQ(pageOf(w).hfgQ()->textMatrix(0, 2), QStringLiteral("   品      名 "));
  EXPECT_EQ(pageOf(w).hfgQ()->colWidth(1), 0);
  // A new quotation sums to 0, keeps the page-end panel closed and has no autosave running.
  EXPECT_EQ(pageOf(w).lbSumT()->text(), QStringLiteral("0"));
  EXPECT_FALSE(pageOf(w).frmPe()->isVisible());
  EXPECT_FALSE(w.autosaveRunning());
}

// Names holding an apostrophe must still match: the kind King's 工程 lists only its own area, and a
// path segment with one still finds its work.
TEST_F(FrmQTest, NamesWithQuotesFindTheirAreasAndWorks) {
  frmQ& w = open();
  pageOf(w).cbK()->setEditText(QStringLiteral("King's 工程"));
  EXPECT_EQ(items(pageOf(w).LsA()), (QStringList{"O'Hare 區"}));

  // LoadWorkList goes by the path label's text, so setting the label alone is enough to choose
  // which works load.
  pageOf(w).lbPath()->setText(QStringLiteral("Ｑ‧客廳‧O'Neil 工種"));
  w.LoadWorkList();
  EXPECT_EQ(items(pageOf(w).Ls()), (QStringList{"一號工項"}));
  // A leaf whose own name has no works takes the works of the deepest part that has some.
  pageOf(w).lbPath()->setText(QStringLiteral("Ｑ‧木作工程‧其他"));
  w.LoadWorkList();
  // Traced: 其他 has no works of its own, so the works under 木作工程 are loaded.
  EXPECT_EQ(items(pageOf(w).Ls()), (QStringList{"平頂天花板", "造型隔間牆"}));
  // A path of only the root and an area has no segment with works, so the list comes out empty.
  pageOf(w).lbPath()->setText(QStringLiteral("Ｑ‧客廳"));
  w.LoadWorkList();
  EXPECT_TRUE(items(pageOf(w).Ls()).isEmpty());

  // hasw holds only for a work under the given work type: 平頂天花板 is listed under 木作工程 above and not
  // under 油漆工程.
  EXPECT_TRUE(w.hasw(QStringLiteral("平頂天花板"), QStringLiteral("木作工程")));
  EXPECT_FALSE(w.hasw(QStringLiteral("平頂天花板"), QStringLiteral("油漆工程")));
  EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(FrmQTest, RecentFileMenuFollowsOfIni) {
  struct Case {
    const char* name;
    std::optional<QStringList> lines;  // nullopt: no Of.ini
    QStringList shown;
  };
  // Eight paths is more than the menu shows; the expectation keeps the first five, so any lines
  // past five are dropped.
  const QStringList eight = {"/q/1.tvo", "/q/2.tvo", "/q/3.tvo", "/q/4.tvo",
                             "/q/5.tvo", "/q/6.tvo", "/q/7.tvo", "/q/8.tvo"};
  const std::vector<Case> cases = {
      {"missing", std::nullopt, {}},
      {"empty", QStringList{}, {}},
      {"two", QStringList{"/q/甲.tvo", "/q/乙.tvo"}, {"/q/甲.tvo", "/q/乙.tvo"}},
      {"eight lines", eight, eight.mid(0, 5)},
  };
  // Each case clears the dialogs and removes Of.ini first, so nothing from the previous case's
  // close leaks into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.clear();
    QFile::remove(ofIniPath());
    // Only cases that have lines write a file; the missing case opens with no Of.ini at all.
    if (c.lines) tavo::text::writeSettingsLines(ofIniPath(), *c.lines);
    frmQ& w = open();
    EXPECT_EQ(shownRecent(w), c.shown);
    EXPECT_TRUE(dialogs.shown().empty());
    // Closing with No writes back the entries shown.
    dialogs.answer(Answer::No);
    // close returns true once the window closes; answering No skips the save but still writes back
    // the shown list, so eight lines shrink to five.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(tavo::text::readSettingsLines(ofIniPath()), c.shown);
    // Deferred deletions run here, so the closed window is destroyed before the next case opens a
    // new one.
    flushDeletes();
  }
}

TEST_F(FrmQTest, AnUnreadableOfIniOpensWithNoRecentEntriesAndStillCloses) {
  QFile::remove(ofIniPath());
  // A folder at the file's path makes Of.ini unreadable and unwritable, while every other part of
  // opening still works.
  ASSERT_TRUE(QDir().mkpath(ofIniPath()));  // a folder where the list should be
  // The OK dismisses the one message that opening raises about Of.ini.
  dialogs.answer(Answer::OK);
  frmQ& w = open();
  EXPECT_EQ(shownRecent(w), QStringList());
  ASSERT_EQ(dialogs.messages().size(), 1);
  EXPECT_TRUE(dialogs.messages().first().contains("Of.ini")) << dialogs.messages().first().toStdString();
  EXPECT_EQ(pageOf(w).tv()->count(), 1);
  // Closing with No cannot write the list: it says so and the window still closes.
  dialogs.clear();
  // The answers are taken in order: No to the save prompt, then OK to the message saying the list
  // could not be written.
  dialogs.answer(Answer::No).answer(Answer::OK);
  EXPECT_TRUE(w.close());
  ASSERT_EQ(dialogs.messages().size(), 2);
  EXPECT_TRUE(dialogs.messages().last().contains("Of.ini"));
  flushDeletes();
  // The folder is removed so later tests find the Of.ini path free again.
  QDir(ofIniPath()).removeRecursively();
}

// Several load failures at once: sta.mdb is deleted, table u is dropped and 別 and 案 are emptied,
// yet opening yields exactly one exclamation message that covers them.
TEST_F(FrmQTest, OpensWhateverCouldNotBeLoadedAndSaysSoOnce) {
  QFile::remove(staDbPath());
  {
    // The handle lives only inside this block, so the database is closed before the window opens
    // it.
    auto db = tavo::db::Database::open(mainDbPath());
    db->execute("drop table u");
    db->execute("delete from 別");
    db->execute("delete from 案");
  }
  dialogs.answer(Answer::OK);
  frmQ& w = open();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  const QString message = dialogs.messages().first();
  EXPECT_TRUE(message.contains("sta.mdb")) << message.toStdString();
  EXPECT_TRUE(message.contains("單位")) << message.toStdString();
  EXPECT_EQ(dialogs.last().icon, tavo::ui::Icon::Exclamation);
  EXPECT_TRUE(w.StatDb() == nullptr);
  // What could be loaded is there; the empty tables leave empty lists.
  EXPECT_EQ(items(pageOf(w).cbSal()), (QStringList{"王小明", "李大同"}));
  EXPECT_EQ(pageOf(w).cbK()->count(), 0);
  EXPECT_EQ(pageOf(w).cbEcn()->count(), 0);
  // With no case words loaded, the case box is left with empty text rather than a picked word.
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(), QString());
  EXPECT_EQ(pageOf(w).txtCn()->text(), QStringLiteral("新客戶"));
  EXPECT_EQ(pageOf(w).tv()->count(), 1);
}

// A user_version of 99 marks the statistics database as newer than the program; the window must
// refuse it, keep the error and write nothing to the file.
TEST_F(FrmQTest, AStatisticsDatabaseNewerThanTheProgramIsLeftAloneAndItsCommandsRefuse) {
  {
    auto db = tavo::db::Database::open(staDbPath());
    db->execute("PRAGMA user_version = 99");
  }
  // The file's bytes are captured before opening so the later comparison proves that opening
  // changed nothing in it.
  const QByteArray before = tavo::test::readFile(staDbPath());
  dialogs.answer(Answer::OK);
  frmQ& w = open();
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_TRUE(dialogs.messages().first().contains("sta.mdb")) << dialogs.messages().first().toStdString();
  EXPECT_TRUE(w.StatDb() == nullptr);
  ASSERT_TRUE(w.StatDbError().has_value());
  EXPECT_EQ(tavo::test::readFile(staDbPath()), before);

  // A command that needs it says why, with the error's number.
  dialogs.answer(Answer::OK);
  // RequireStatDb refuses with false and shows the stored error's numberAndDescription text as its
  // message.
  EXPECT_FALSE(w.RequireStatDb());
  EXPECT_EQ(dialogs.messages().last(), w.StatDbError()->numberAndDescription());
}

TEST_F(FrmQTest, RightsHideCostAndPriceColumns) {
  struct Case {
    int rights;
    bool prices, costs;
    // Columns expected to have width 0 for this rights value.
    QList<int> hidden;
  };
  // Rights characters 1 and 2 are bits 0 and 1.
  const std::vector<Case> cases = {{0xFFF, false, false, {}},
                                   {0xFFE, true, false, {6, 7, 10}},
                                   {0xFFD, false, true, {8, 9, 10}},
                                   {0xFFC, true, true, {6, 7, 8, 9, 10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights);
    // Rights are set on the session before opening, because the window reads them when it opens.
    tavo::shell::session().user.rights = c.rights;
    frmQ& w = open();
    EXPECT_EQ(w.PricesHidden(), c.prices);
    EXPECT_EQ(w.CostsHidden(), c.costs);
    // Each of columns 6 to 10 must be zero-width exactly when the case lists it.
    for (int col : {6, 7, 8, 9, 10})
      EXPECT_EQ(pageOf(w).hfgQ()->colWidth(col) == 0, c.hidden.contains(col)) << col;
    // An inner view shows the path column, wider when something is hidden.
    w.FormatLineGrid(false);
    // Traced: with 0xFFF nothing is hidden and the path column gets 1000; any case hiding prices
    // or costs gets 2200. FormatLineGrid(true) then puts it back to 0 for a leaf view.
    EXPECT_EQ(pageOf(w).hfgQ()->colWidth(1), c.prices || c.costs ? 2200 : 1000);
    w.FormatLineGrid(true);
    EXPECT_EQ(pageOf(w).hfgQ()->colWidth(1), 0);
    // Answering No closes without saving, and flushing deletes clears the window before the next
    // case opens a new one.
    dialogs.answer(Answer::No);
    w.close();
    flushDeletes();
  }
}

TEST_F(FrmQTest, FormatLineGridKeepsTheAmountWidthAndFormatsEveryLine) {
  frmQ& w = open();
  // A hand-set width on column 7 has to survive formatting, while the other columns go back to
  // fixed widths.
  pageOf(w).hfgQ()->setColWidth(7, 1234);
  // Growing the grid to four rows checks that the format reaches every line, not only the first.
  pageOf(w).hfgQ()->setRows(4);
  w.FormatLineGrid(true);
  EXPECT_EQ(pageOf(w).hfgQ()->colWidth(7), 1234);
  EXPECT_EQ(pageOf(w).hfgQ()->colWidth(2), 3000);
  EXPECT_EQ(pageOf(w).hfgQ()->colWidth(12), 0);
  // Formatting leaves the cursor at cell 0,0.
  EXPECT_EQ(pageOf(w).hfgQ()->row(), 0);
  EXPECT_EQ(pageOf(w).hfgQ()->col(), 0);
  // Row 3 is the last of the four rows, so its colours prove the last line was formatted too.
  pageOf(w).hfgQ()->setRow(3);
  pageOf(w).hfgQ()->setCol(7);
  // Column 7 is painted with foreground 192,0,0 and column 1 with background 255,255,192.
  EXPECT_EQ(pageOf(w).hfgQ()->cellForeColor(), QColor(192, 0, 0));
  pageOf(w).hfgQ()->setCol(1);
  EXPECT_EQ(pageOf(w).hfgQ()->cellBackColor(), QColor(255, 255, 192));
}

TEST_F(FrmQTest, ClosingAsksAndKeepsTheWindowUnlessNoOrASave) {
  // Of.ini starts with one entry, so the final check can show where a newly saved path is placed.
  tavo::text::writeSettingsLines(ofIniPath(), {"/q/old.tvo"});
  frmQ& w = open();
  // Cancel: nothing happens.
  dialogs.answer(Answer::Cancel);
  // Cancel keeps the window open: close returns false.
  EXPECT_FALSE(w.close());
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("是否儲存報價單 ?"));
  EXPECT_EQ(dialogs.last().buttons, tavo::ui::Buttons::YesNoCancel);
  EXPECT_EQ(dialogs.last().icon, tavo::ui::Icon::Question);
  EXPECT_EQ(dialogs.last().title, QStringLiteral("Tavo III"));
  // Of.ini is rewritten between steps so that any write by a refused close would show in the file.
  tavo::text::writeSettingsLines(ofIniPath(), {"/q/changed.tvo"});

  // Yes and the save dialog cancelled: the quotation stays open, Of.ini untouched.
  dialogs.answer(Answer::Yes).cancelFile().answer(Answer::OK);
  EXPECT_FALSE(w.close());
  EXPECT_EQ(dialogs.messages().last(), QStringLiteral("取消另存檔案"));
  EXPECT_EQ(tavo::text::readSettingsLines(ofIniPath()), QStringList{"/q/changed.tvo"});

  // Yes and a failing save (a file stands where the folder should be): still open.
  dialogs.answer(Answer::Yes).choose(staDbPath() + "/x.tvo").answer(Answer::OK);
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(dialogs.messages().last().startsWith(QStringLiteral("存檔錯誤\r\n")));

  // Yes and a save: closes; the saved path heads Of.ini.
  const QString path = folder() + "/closing.tvo";
  dialogs.answer(Answer::Yes).choose(path);
  // A QPointer turns null when its window is destroyed, which the final check depends on.
  QPointer<frmQ> guard(&w);
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(tavo::text::readSettingsLines(ofIniPath()), (QStringList{path, "/q/old.tvo"}));
  flushDeletes();
  EXPECT_TRUE(guard.isNull()) << "the window is discarded on close";
}

// The boxes show the document, whoever changed it, and what is typed in them lands in the document.
TEST_F(FrmQTest, BoxesShowTheDocumentAndWriteIntoIt) {
  frmQ& w = open();
  // The header is copied, three fields are changed and the whole header is set back; each box must
  // follow without any widget being touched.
  QuotationHeader h = w.document().header();
  h.siteAddress = QStringLiteral("台北市大安區");
  h.customerTel = QStringLiteral("02 27001234");
  h.customerContact = QStringLiteral("林小姐");
  w.document().setHeader(h);
  EXPECT_EQ(pageOf(w).txtAddr()->text(), h.siteAddress);
  EXPECT_EQ(pageOf(w).lbCtel()->text(), h.customerTel);
  EXPECT_EQ(pageOf(w).lbConn()->text(), h.customerContact);
  // Typing into the case box writes only caseName; the telephone set through the document stays as
  // it was.
  pageOf(w).cbEcn()->setEditText(QStringLiteral("新裝修"));
  EXPECT_EQ(w.document().header().caseName, QStringLiteral("新裝修"));
  EXPECT_EQ(w.document().header().customerTel, h.customerTel) << "a typed box keeps the customer's telephone";

  // Driving the fee basis and discount through the document checks Lop2, shows 坪 in lbl, and puts
  // -300 in both txtOff and lbApr.
  w.document().setFeeBasis(QuotationDocument::Fee::Supervision, false);
  w.document().setDiscount(QStringLiteral("-300"));
  EXPECT_TRUE(pageOf(w).Lop2()->isChecked());
  EXPECT_EQ(pageOf(w).lbl()->text(), QStringLiteral("坪"));
  EXPECT_EQ(pageOf(w).txtOff()->text(), QStringLiteral("-300"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("-300"));
  // Note box index 2 writes notes[2], and checking ckD sets designCounted to 1.
  pageOf(w).cbPe()[2]->setEditText(QStringLiteral("含稅"));
  pageOf(w).ckD()->setChecked(true);
  EXPECT_EQ(w.document().pageEnd().notes[2], QStringLiteral("含稅"));
  EXPECT_EQ(w.document().pageEnd().designCounted, 1);
}

TEST_F(FrmQTest, MembersOutliveACloseAndTheNextOpeningStartsNew) {
  {
    frmQ& w = open();
    // Print options set on the first window have to reach the next window opened, while the loaded
    // six-node quotation must not carry over.
    w.printOptions().GroupMode = PrintOptions::Group::ByWorkTypePerArea;
    w.printOptions().AreaCover = true;
    openFile(w, casesDir() + "/two-areas/expected.tvo");
    ASSERT_EQ(pageOf(w).tv()->count(), 6);
    dialogs.answer(Answer::No);
    w.close();
    flushDeletes();
  }
  frmQ& again = open();
  EXPECT_EQ(again.printOptions().GroupMode, PrintOptions::Group::ByWorkTypePerArea);
  EXPECT_TRUE(again.printOptions().AreaCover);
  EXPECT_EQ(pageOf(again).tv()->count(), 1);
  EXPECT_EQ(pageOf(again).txtCn()->text(), QStringLiteral("新客戶"));
  EXPECT_EQ(pageOf(again).txtQD()->text(), QStringLiteral("115/12/12"));
  // A fresh quotation comes back with an area level and no file path, whatever the previous window
  // held.
  EXPECT_FALSE(again.NoAreaLevel());
  EXPECT_TRUE(again.CurrentFilePath().isEmpty());
}

TEST_F(FrmQTest, RowsCopiedBeforeACloseCanBePastedAfterTheNextOpening) {
  {
    frmQ& w = open();
    openFile(w, casesDir() + "/two-areas/expected.tvo");
    // After switching to the work-type view, row 1 is both the start and end of the selection, so
    // exactly one line is copied.
    w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
    w.document().setSelRow(1);
    w.document().setSelRowEnd(1);
    ASSERT_TRUE(w.document().CopySelectedLines());
    dialogs.answer(Answer::No);
    w.close();
    flushDeletes();
  }
  frmQ& again = open();
  // ClipFull on the new window's model shows that the copied line is still held after the first
  // window was destroyed.
  EXPECT_TRUE(again.model().ClipFull());
}

// Drives the customer book shown modal: fills the customer and returns it, or closes the book.
struct CustomerBookRunner {
  // Chooses the ending: true clicks cmd2Q to return the customer, false closes the book without
  // picking.
  bool pick = true;
  // Counts how many modal widgets were run, so a test can check that the book opened exactly once.
  int shown = 0;
  // Records whether cmd2Q exists and is not hidden when the book opens from the quotation.
  bool pickButtonShown = false;
  // The runner that was installed before; the destructor puts it back, so the replacement lasts
  // only for this object's scope.
  tavo::ui::ModalRunner previous;
  explicit CustomerBookRunner(bool pickIt) : pick(pickIt) {
    previous = tavo::ui::setModalRunner([this](QWidget* w) {
      ++shown;
      auto* book = qobject_cast<tavo::records::RecordEditor*>(w);
      // ASSERT inside the lambda fails the test and returns from the lambda if the modal widget is
      // not a RecordEditor.
      ASSERT_NE(book, nullptr);
      pickButtonShown = customerPage(*book).cmd2Q() && !customerPage(*book).cmd2Q()->isHidden();
      // Name, city, street, two telephone parts, two fax parts and contact are filled; the checks
      // later expect city plus street, 02 plus 2345 as 022345, and 02 plus 6789 as 026789.
      page(*book).T2()->setText(QStringLiteral("王小明"));
      customerPage(*book).cb2()->setEditText(QStringLiteral("台北市"));
      customerPage(*book).T8()->setText(QStringLiteral("中山路1號"));
      customerPage(*book).T10()->setText("02");
      customerPage(*book).T11()->setText("2345");
      customerPage(*book).T14()->setText("02");
      customerPage(*book).T15()->setText("6789");
      customerPage(*book).T24()->setText(QStringLiteral("王太太"));
      if (pick)
        customerPage(*book).cmd2Q()->click();
      else
        book->close();
    });
  }
  ~CustomerBookRunner() { tavo::ui::setModalRunner(previous); }
};

TEST_F(FrmQTest, CustomerPickFillsTheHeader) {
  frmQ& w = open();
  // Composing 新客戶新裝修 first gives the later pick a composed case name to replace.
  w.cbEcn_Click(1);
  {
    CustomerBookRunner runner(false);
    pageOf(w).cmdC()->click();
    // The book ran once, and cmd2Q was shown because it was opened from the quotation.
    EXPECT_EQ(runner.shown, 1);
    EXPECT_TRUE(runner.pickButtonShown);
  }
  // Closed without 傳回報價單: nothing changes.
  EXPECT_EQ(pageOf(w).txtCn()->text(), QStringLiteral("新客戶"));
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(), QStringLiteral("新客戶新裝修"));
  EXPECT_TRUE(pageOf(w).txtAddr()->text().isEmpty());

  {
    CustomerBookRunner runner(true);
    pageOf(w).cmdC()->click();
  }
  EXPECT_EQ(pageOf(w).txtCn()->text(), QStringLiteral("王小明"));
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(),
            QStringLiteral("王小明"));  // the bare name replaces a composed one
  // Address is city and street joined; the telephone is area and number joined.
  EXPECT_EQ(pageOf(w).txtAddr()->text(), QStringLiteral("台北市中山路1號"));
  EXPECT_EQ(pageOf(w).lbCtel()->text(), QStringLiteral("022345"));
  EXPECT_EQ(pageOf(w).lbConn()->text(), QStringLiteral("王太太"));
  EXPECT_EQ(w.document().header().customerFax, QStringLiteral("026789"));
  // A case word picked afterwards follows the new customer.
  w.cbEcn_Click(0);
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(), QStringLiteral("王小明住宅"));
  flushDeletes();
}

TEST_F(FrmQTest, CustomerPickClosesTheBookOpenFromTheToolbar) {
  static tavo::records::RecordsWorkspace books;  // the registration outlives the test
  tavo::shell::registerAppWindow(tavo::shell::AppWindow::Customers,
                                 [] { return tavo::records::makeCustomerBook(books); });
  // Keeps a guarded pointer to the book opened as if from the toolbar, so its deletion can be
  // checked afterwards.
  QPointer<QWidget> toolbarBook = tavo::shell::showAppWindow(tavo::shell::AppWindow::Customers);
  ASSERT_TRUE(toolbarBook);
  frmQ& w = open();
  {
    CustomerBookRunner runner(true);
    pageOf(w).cmdC()->click();
    EXPECT_EQ(runner.shown, 1);
  }
  flushDeletes();
  // Picking through the quotation's own book also destroyed the toolbar's book once deletes were
  // flushed.
  EXPECT_TRUE(toolbarBook.isNull());
  EXPECT_EQ(pageOf(w).txtCn()->text(), QStringLiteral("王小明"));
}

TEST_F(FrmQTest, CalculationModesTogglePerPairAndStartAtTheirDesignChecks) {
  {
    frmQ& w = open();
    // Triggering mEpCc checks it, unchecks its partner mEpCr and sets the model's priceEdit to
    // match.
    pageOf(w).mEpCc()->trigger();
    EXPECT_TRUE(pageOf(w).mEpCc()->isChecked());
    EXPECT_FALSE(pageOf(w).mEpCr()->isChecked());
    EXPECT_EQ(w.model().modes.priceEdit, CalcModes::PriceEdit::mEpCc);
    pageOf(w).mEpCc()->trigger();  // choosing the checked entry again keeps it
    EXPECT_TRUE(pageOf(w).mEpCc()->isChecked());
    // Changing the ratio mode sets ratioEdit and leaves mEcCp checked.
    pageOf(w).mErCc()->trigger();
    EXPECT_EQ(w.model().modes.ratioEdit, CalcModes::RatioEdit::mErCc);
    EXPECT_TRUE(pageOf(w).mEcCp()->isChecked());
    dialogs.answer(Answer::No);
    w.close();
    flushDeletes();
  }
  frmQ& again = open();
  // The reopened window starts from mEpCr and mErCp again, so unlike the print options these modes
  // are not kept after a close.
  EXPECT_TRUE(pageOf(again).mEpCr()->isChecked());
  EXPECT_FALSE(pageOf(again).mErCc()->isChecked());
  EXPECT_EQ(again.model().modes.priceEdit, CalcModes::PriceEdit::mEpCr);
  EXPECT_EQ(again.model().modes.ratioEdit, CalcModes::RatioEdit::mErCp);
}

TEST_F(FrmQTest, CaseWordPickComposesTheCaseName) {
  frmQ& w = open();
  pageOf(w).txtCn()->setText(QStringLiteral("王小明"));
  pageOf(w).cbEcn()->setCurrentIndex(1);
  // cbEcn_Click takes the index and composes the customer name with that word: 王小明 plus 新裝修 gives
  // 王小明新裝修.
  w.cbEcn_Click(1);
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(), QStringLiteral("王小明新裝修"));
  w.cbEcn_Click(0);
  EXPECT_EQ(pageOf(w).cbEcn()->currentText(), QStringLiteral("王小明住宅"));
}

TEST_F(FrmQTest, DatePickChangesTheDateButNotTheNumber) {
  frmQ& w = open();
  pageOf(w).DTP()->setValue(QDate(2027, 1, 5));
  // DTP_CloseUp copies the picked date into txtQD: 2027-01-05 gives 116/01/05, since 2027 − 1911 =
  // 116; txtNo keeps the number made at opening.
  w.DTP_CloseUp();
  EXPECT_EQ(pageOf(w).txtQD()->text(), QStringLiteral("116/01/05"));
  EXPECT_EQ(pageOf(w).txtNo()->text(), QStringLiteral("1151212_"));
  // Traced: 2007-08-22 gives the date text 96/08/22, and quoteNumberFor drops the slashes and
  // appends an underscore to get 960822_.
  EXPECT_EQ(frmQ::quoteNumberFor(frmQ::quoteDateText(QDate(2007, 8, 22))), QStringLiteral("960822_"));
}

TEST_F(FrmQTest, LayoutFollowsTheWindowAndTheSplitter) {
  frmQ& w = open();
  // A normal, shown window gets real geometry, so the twip measurements mean something.
  w.setWindowState(Qt::WindowNoState);
  w.show();
  w.resize(tavo::ui::twipsToPixelsX(15000), tavo::ui::twipsToPixelsY(10500));
  w.Form_Resize();
  // The layout's own width and height in twips serve as the reference for each edge below.
  const int W = w.layoutWidthTwips();
  const int H = w.layoutHeightTwips();
  const int tol = 15;  // one pixel
  // The right edges of cbSal and DTP sit 150 from the layout's right, and txtAddr lines up with
  // cbEcn in both left and width.
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).cbSal()) + frmQ::widthTwips(pageOf(w).cbSal()), W - 150, tol);
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).DTP()) + frmQ::widthTwips(pageOf(w).DTP()), W - 150, tol);
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).txtAddr()), frmQ::leftTwips(pageOf(w).cbEcn()), tol);
  EXPECT_NEAR(frmQ::widthTwips(pageOf(w).txtAddr()), frmQ::widthTwips(pageOf(w).cbEcn()), tol);
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).lbScT()) + frmQ::widthTwips(pageOf(w).lbScT()), W - 100 - 0, 400);

  // Splitter inside its band: the tree follows it.
  frmQ::setLeftTwips(pageOf(w).fme(), 3000);
  w.LayoutPanes();
  EXPECT_NEAR(frmQ::widthTwips(pageOf(w).tv()), 3000, tol);
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).hfgQ()), 3060, tol);
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).hfgQ()) + frmQ::widthTwips(pageOf(w).hfgQ()), W - 100, 2 * tol);
  // The grid ends 1000 above the bottom, the tree 1330 above it, and cmdPe sits 50 below the tree
  // at the tree's width.
  EXPECT_NEAR(frmQ::topTwips(pageOf(w).hfgQ()) + frmQ::heightTwips(pageOf(w).hfgQ()), H - 1000, tol);
  EXPECT_NEAR(frmQ::topTwips(pageOf(w).tv()) + frmQ::heightTwips(pageOf(w).tv()), H - 1330, tol);
  EXPECT_NEAR(frmQ::widthTwips(pageOf(w).cmdPe()), 3000, tol);
  EXPECT_NEAR(frmQ::topTwips(pageOf(w).cmdPe()),
              frmQ::topTwips(pageOf(w).tv()) + frmQ::heightTwips(pageOf(w).tv()) + 50, tol);

  // Outside its band: refused, the tree keeps its width, the button drops to the bottom.
  frmQ::setLeftTwips(pageOf(w).fme(), 500);
  w.LayoutPanes();
  EXPECT_NEAR(frmQ::widthTwips(pageOf(w).tv()), 3000, tol);
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).fme()), 3000, tol);
  EXPECT_NEAR(frmQ::topTwips(pageOf(w).cmdPe()), H - frmQ::heightTwips(pageOf(w).cmdPe()), tol);
  frmQ::setLeftTwips(pageOf(w).fme(), W * 6 / 7 + 200);
  w.LayoutPanes();
  EXPECT_NEAR(frmQ::widthTwips(pageOf(w).tv()), 3000, tol);

  // Dragged over the grid: the splitter follows the pointer.
  pageOf(w).hfgQ()->raiseDragOver(pageOf(w).fme(), QPoint(tavo::ui::twipsToPixelsX(600), 10),
                                  tavo::ui::DragOverTarget::Over);
  EXPECT_NEAR(frmQ::widthTwips(pageOf(w).tv()), 3000 + 60 + 600, 2 * tol);
  pageOf(w).tv()->raiseDragOver(pageOf(w).fme(), QPoint(tavo::ui::twipsToPixelsX(2500), 10),
                                tavo::ui::DragOverTarget::Over);
  EXPECT_NEAR(frmQ::widthTwips(pageOf(w).tv()), 2500, tol);

  // A resize lays the panes out again.
  w.resize(tavo::ui::twipsToPixelsX(12000), tavo::ui::twipsToPixelsY(9000));
  EXPECT_NEAR(frmQ::leftTwips(pageOf(w).cbSal()) + frmQ::widthTwips(pageOf(w).cbSal()),
              w.layoutWidthTwips() - 150, tol);
  EXPECT_NEAR(frmQ::topTwips(pageOf(w).hfgQ()) + frmQ::heightTwips(pageOf(w).hfgQ()),
              w.layoutHeightTwips() - 1000, tol);

  // Lower than designed: the grid gives up height, down to a few lines, before the client area scrolls;
  // 頁尾備註>> stays below it.
  w.resize(tavo::ui::twipsToPixelsX(15000), tavo::ui::twipsToPixelsY(6000));
  QCoreApplication::processEvents();
  auto* scroll = w.findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_LT(frmQ::heightTwips(pageOf(w).hfgQ()), 4515);
  EXPECT_GE(pageOf(w).hfgQ()->height(), 4 * tavo::ui::twipsToPixelsY(pageOf(w).hfgQ()->rowHeight(0)));
  EXPECT_LE(pageOf(w).cmdPe()->geometry().bottom(), scroll->viewport()->height());

  // Narrower than the layout's least width and lower than its least height: laid out at that size, the
  // rest reached by scrolling; the header's fields keep their order without coming over each other.
  w.resize(tavo::ui::twipsToPixelsX(6000), tavo::ui::twipsToPixelsY(3000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  EXPECT_GT(frmQ::widthTwips(pageOf(w).cbEcn()), 1000);
  const QList<QWidget*> firstRow{pageOf(w).cmdC(), pageOf(w).txtCn(),  pageOf(w).lbCN(),  pageOf(w).cbEcn(),
                                 pageOf(w).l10(),  pageOf(w).lbConn(), pageOf(w).lbSal(), pageOf(w).cbSal()};
  const QList<QWidget*> secondRow{pageOf(w).cmdK(),  pageOf(w).cbK(),    pageOf(w).lbNo(),
                                  pageOf(w).txtNo(), pageOf(w).lbAddr(), pageOf(w).txtAddr(),
                                  pageOf(w).l11(),   pageOf(w).lbCtel(), pageOf(w).lbQd(),
                                  pageOf(w).txtQD(), pageOf(w).DTP()};
  // Along each row, every field's right edge may pass the next field's left edge by at most one
  // pixel, so order is kept without overlap.
  for (const QList<QWidget*>& row : {firstRow, secondRow})
    for (int i = 1; i < row.size(); ++i)
      EXPECT_LE(row[i - 1]->geometry().right(), row[i]->geometry().left() + 1)
          << row[i - 1]->objectName().toStdString() << " " << row[i]->objectName().toStdString();
  // The last field of the first row ends inside the client area's width.
  EXPECT_LE(pageOf(w).cbSal()->geometry().right(), pageOf(w).client()->width());
}

}  // namespace
}  // namespace tavo::quotation::test

namespace tavo::quotation::test {
namespace {

// Pictures of the window with a small quotation, and with its page-end panel open, for a look by eye.
TEST_F(FrmQTest, ScreenshotsOfTheWindow) {
  // Fonts are installed before opening so both pictures are drawn with them.
  tavo::shell::installFonts();
  frmQ& w = open();
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  w.setWindowState(Qt::WindowNoState);
  w.show();
  w.resize(1280, 800);
  // The root and then every node are expanded so the picture shows the whole tree.
  pageOf(w).tv()->node(1).setExpanded(true);
  for (const tavo::ui::TreeNode& n : pageOf(w).tv()->nodes()) n.setExpanded(true);
  QCoreApplication::processEvents();
  // Events are processed first so layout and painting are done before grabbing; an empty image
  // fails the test.
  const QImage window = w.grab().toImage();
  ASSERT_FALSE(window.isNull());
  // The second picture is taken with the page-end panel opened.
  w.TogglePageEndPanel();
  QCoreApplication::processEvents();
  const QImage pageEnd = w.grab().toImage();
  ASSERT_FALSE(pageEnd.isNull());
  // TAVO3_SCREENSHOT_DIR=/tmp keeps the pictures.
  const QString dir = qEnvironmentVariable("TAVO3_SCREENSHOT_DIR");
  // Pictures are saved only when the variable is set; otherwise the test only checks that both
  // grabs worked.
  if (!dir.isEmpty()) {
    EXPECT_TRUE(window.save(dir + "/frmq_window.png"));
    EXPECT_TRUE(pageEnd.save(dir + "/frmq_pageend.png"));
  }
}

}  // namespace
}  // namespace tavo::quotation::test

// The vendor book's detail pane, its kind boxes, its crew and material filters and the chooser of a
// vendor's crews and materials, offscreen over a delivered main database.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "bookfixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/windows.h"
#include "record_choosers_page.h"
#include "records/core/vendorlinks.h"
#include "records/frmWP.h"
#include "records/recordBooks.h"
#include "test_support.h"
#include "vendor_page.h"

using tavo::test::VendorLinksPage;
using tavo::test::vendorLinksPage;
using tavo::test::vendorPage;

using namespace tavo;
using namespace tavo::records;
using ui::Answer;
using ui::Icon;

namespace {

QStringList texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Replaces the selection with every item whose text is in `which`; texts not in the list are
// ignored, so an empty `which` leaves nothing selected for a move button to move.
void select(QListWidget* list, const QStringList& which) {
  list->clearSelection();
  for (int i = 0; i < list->count(); ++i)
    if (which.contains(list->item(i)->text())) list->item(i)->setSelected(true);
}

// Each test starts from the base window fixture plus a library of four crews and two materials;
// the helpers write rows straight into the database and read them back, so a test can check what
// the editor stored without going through the window.
class Vendors : public test::BookWindowTest {
 protected:
  void SetUp() override {
    BookWindowTest::SetUp();
    // Crews A to D get w_id 1 to 4 in this order, which is why the chooser later lists the
    // unlinked crews as C, D.
    library({"A", "B", "C", "D"}, {QStringLiteral("木材"), QStringLiteral("磁磚")});
  }
  // Clears any modal runner a test left installed, so a chooser test that stopped early cannot
  // drive the next test's modals.
  void TearDown() override { ui::setModalRunner(nullptr); }

  // Empties both library tables first, so calling it again replaces the fixture's library; ids
  // count from 1 in list order, and an empty list leaves the table empty.
  void library(const QStringList& crews, const QStringList& materials) {
    files.db->execute("delete from 工班");
    files.db->execute("delete from 材料");
    for (int i = 0; i < crews.size(); ++i)
      files.db->execute("insert into 工班 (w_id, 工班) values (?, ?)", {i + 1, crews[i]});
    for (int i = 0; i < materials.size(); ++i)
      files.db->execute("insert into 材料 (p_id, 材料) values (?, ?)", {i + 1, materials[i]});
  }
  // The short name is the first four characters of the name, e.g. "大同木作裝潢行" gives "大同木作"; shorter
  // names are their own short name. Kind defaults to 0 and the address to an empty string.
  void vendor(const QString& number, const QString& name, const QVariant& kind = 0,
              const QString& address = {}) {
    files.db->execute(
        "insert into 廠商 (廠商編號, 廠商名稱, 廠商代號, 廠商性質, 公司地址) values (?, ?, ?, ?, ?)",
        {number, name, name.left(4), kind, address});
  }
  // One (vendor, text) row per entry, in the given order, into the table linkKindDef names for the
  // kind; neither the vendor nor the text has to exist elsewhere, which the orphan and filter
  // tests rely on.
  void link(LinkKind kind, const QString& name, const QStringList& linked) {
    for (const QString& t : linked)
      files.db->execute(QStringLiteral("insert into %1 values (?, ?)").arg(linkKindDef(kind).table),
                        {name, t});
  }
  // Reads through the same reader the production code uses, so its order is the order the pane and
  // chooser show.
  QStringList links(LinkKind kind, const QString& name) { return readVendorLinks(*files.db, kind, name); }
  QString stored(const QString& field, const QString& name) {
    auto rs = files.db->openRecordset(QStringLiteral("select %1 from 廠商 where 廠商名稱 = ?").arg(field),
                                      {name}, db::RecordsetType::Snapshot);
    return rs.eof() ? QStringLiteral("<none>") : rs.text(0);
  }
  // Every column of the first matching row as text, or an empty list when the vendor is missing;
  // used to compare whole rows before and after a store.
  QStringList row(const QString& name) {
    auto rs = files.db->openRecordset(QStringLiteral("select * from 廠商 where 廠商名稱 = ?"), {name},
                                      db::RecordsetType::Snapshot);
    QStringList out;
    for (int i = 0; !rs.eof() && i < rs.fieldCount(); ++i) out << rs.text(i);
    return out;
  }
  // Shows the vendor as a click in the list does, then starts its edit.
  static void edit(RecordEditor& w, const QString& name) {
    w.state().SelectedName = name;
    w.ShowSelected();
    vendorPage(w).cmdEdit()->click();
  }
  // Presses a chooser button of the pane with `drive` working the chooser.
  static void choose(QPushButton* opener, const std::function<void(const VendorLinksPage&)>& drive) {
    // `ran` catches a click that opened no modal window, which would otherwise pass every check
    // made inside `drive`.
    bool ran = false;
    ui::setModalRunner([&](QWidget* window) {
      ran = true;
      auto* chooser = qobject_cast<frmWP*>(window);
      // An ASSERT here returns only from the runner lambda, so the click still returns and the
      // runner is still reset below.
      ASSERT_NE(chooser, nullptr);
      drive(vendorLinksPage(chooser));
    });
    opener->click();
    // Reset right after the click so modals opened later in the test are no longer sent to
    // `drive`.
    ui::setModalRunner(nullptr);
    EXPECT_TRUE(ran) << "the chooser did not open";
  }
  static QLineEdit* line(RecordEditor& w, const char* name) { return w.field<QLineEdit>(name); }
};

TEST_F(Vendors, KindsRoundTripAndAnImmediateStoreLeavesTheRowAsItWas) {
  // Every field filled, the pairs with both parts.
  QVariantList values;
  // Positions whose value is stored as two parts around ';'; each gets both parts so the round
  // trip covers both sides.
  const QList<int> pairs{4, 6, 8, 9, 10, 13, 15, 18, 25};
  // 38 values for the 38 columns: 35 is the kind, 28 a date-shaped text, 32 and 36 span two lines,
  // and every other position gets a text naming its position.
  for (int pos = 0; pos < 38; ++pos) {
    if (pos == 35)
      values << 0;
    else if (pos == 28)
      values << "97/1/5";
    else if (pos == 32 || pos == 36)
      values << QStringLiteral("第一行\n第二行%1").arg(pos);
    else if (pairs.contains(pos))
      values << QStringLiteral("前%1;後%1").arg(pos);
    else
      values << QStringLiteral("值%1").arg(pos);
  }
  values[0] = "01001";
  values[1] = QStringLiteral("甲");
  // One placeholder per column, so the insert names no columns and depends on the table's column
  // order.
  QStringList marks(38, "?");
  files.db->execute(QStringLiteral("insert into 廠商 values (%1)").arg(marks.join(", ")), values);

  RecordEditor w(Book::Vendors, workspace);
  // Every column has a slot at its own position, which is what lets `before[35]` below stand for
  // the kind.
  ASSERT_EQ(w.fieldSlots().size(), 38u);
  for (int i = 0; i < 38; ++i) EXPECT_EQ(w.fieldSlots()[size_t(i)].position, i);
  // Each case: the kind written to the row, the boxes expected after loading it, and the kind a
  // store writes back. 1, 2 and 3 tick crews, materials and both; 5 and NULL tick neither and come
  // back as "0".
  const struct {
    QVariant stored;
    bool crews, materials;
    QString saved;
  } kinds[] = {{0, false, false, "0"}, {1, true, false, "1"},  {2, false, true, "2"},
               {3, true, true, "3"},   {5, false, false, "0"}, {QVariant(), false, false, "0"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.stored.toString().toStdString());
    files.db->execute("update 廠商 set 廠商性質 = ? where 廠商名稱 = '甲'", {k.stored});
    QStringList before = row(QStringLiteral("甲"));
    workspace.book(Book::Vendors).SelectedName = QStringLiteral("甲");
    // The add disables the boxes; cancelling returns to the selected vendor, so the edit that
    // follows loads it fresh with both boxes enabled.
    vendorPage(w).cmdAdd()->click();
    EXPECT_FALSE(vendorPage(w).ck(0)->isEnabled());
    vendorPage(w).cmdN()->click();
    vendorPage(w).cmdEdit()->click();
    EXPECT_TRUE(vendorPage(w).ck(0)->isEnabled() && vendorPage(w).ck(1)->isEnabled());
    EXPECT_EQ(vendorPage(w).ck(0)->isChecked(), k.crews);
    EXPECT_EQ(vendorPage(w).ck(1)->isChecked(), k.materials);
    // A store with nothing changed must write back every column as read; only the kind may change,
    // from 5 or NULL to "0", so that one slot of the snapshot is replaced before comparing.
    vendorPage(w).cmdY()->click();
    EXPECT_EQ(stored("廠商性質", QStringLiteral("甲")), k.saved);
    before[35] = k.saved;
    EXPECT_EQ(row(QStringLiteral("甲")), before);
  }
  // Ticking the boxes in an edit stores their kind.
  vendorPage(w).cmdEdit()->click();
  // The loop ended on NULL stored as "0", so ticking materials alone stores 2, and adding crews
  // then stores 3.
  vendorPage(w).ck(1)->click();
  vendorPage(w).cmdY()->click();
  EXPECT_EQ(stored("廠商性質", QStringLiteral("甲")), "2");
  vendorPage(w).cmdEdit()->click();
  vendorPage(w).ck(0)->click();
  vendorPage(w).cmdY()->click();
  EXPECT_EQ(stored("廠商性質", QStringLiteral("甲")), "3");
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(Vendors, TheNameFillsTheShortNameAndPayeeTitlesWhileALoadKeepsTheStoredOnes) {
  vendor("01001", QStringLiteral("大同木作裝潢行"));
  // Replaces the derived short name, the titles and the phones with distinct texts, so a load that
  // rebuilt them from the name would show.
  files.db->execute(
      "update 廠商 set 廠商代號 = '代', 支票抬頭 = '支', 發票抬頭 = '發', 電話1 = '02;1111', "
      "會計電話 = '03;4444'");
  RecordEditor w(Book::Vendors, workspace);
  workspace.book(Book::Vendors).SelectedName = QStringLiteral("大同木作裝潢行");
  w.ShowSelected();
  EXPECT_EQ(vendorPage(w).T3()->text(), QStringLiteral("代"));
  EXPECT_EQ(line(w, "T38")->text(), QStringLiteral("支"));
  EXPECT_EQ(line(w, "T39")->text(), QStringLiteral("發"));
  // Phones are stored as area code and number around ';' and the box holds only the part after it,
  // e.g. "02;1111" shows 1111.
  EXPECT_EQ(vendorPage(w).T11()->text(), "1111");
  EXPECT_EQ(line(w, "T33")->text(), "4444");

  vendorPage(w).cmdAdd()->click();
  // A title typed before the name is overwritten once the name changes, and the short name becomes
  // the first four characters, 新光油漆.
  line(w, "T38")->setText(QStringLiteral("先打的"));
  vendorPage(w).T2()->setText(QStringLiteral("新光油漆工程行"));
  EXPECT_EQ(vendorPage(w).T3()->text(), QStringLiteral("新光油漆"));
  EXPECT_EQ(line(w, "T38")->text(), QStringLiteral("新光油漆工程行"));
  EXPECT_EQ(line(w, "T39")->text(), QStringLiteral("新光油漆工程行"));
  // A city picked from the list: every area code and the invoice city.
  const int taipei = vendorPage(w).cb1()->findText(QStringLiteral("臺北市"));
  ASSERT_GE(taipei, 0);
  vendorPage(w).cb1()->setCurrentIndex(taipei);
  // setCurrentIndex does not emit activated, so the signal is raised by hand as a user pick would.
  emit vendorPage(w).cb1()->activated(taipei);
  for (const char* c : {"T10", "T12", "T14", "T18", "T21", "T32", "T25"})
    EXPECT_EQ(line(w, c)->text(), "02") << c;
  EXPECT_EQ(vendorPage(w).cb3()->currentText(), QStringLiteral("臺北市"));
  vendorPage(w).T11()->setText("2345");
  for (const char* c : {"T19", "T26", "T33"}) EXPECT_EQ(line(w, c)->text(), "2345") << c;
  // The accounting phone is then stored as the city's area code and the copied number joined by
  // ';', "02;2345".
  w.assignNumber(vendorPage(w).T2()->text());
  vendorPage(w).cmdY()->click();
  EXPECT_EQ(stored("支票抬頭", QStringLiteral("新光油漆工程行")), QStringLiteral("新光油漆工程行"));
  EXPECT_EQ(stored("會計電話", QStringLiteral("新光油漆工程行")), "02;2345");
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(Vendors, TheStoreRefusesTrimsOnEditOnlyAndRelistsByTheSavedPrefix) {
  // Two A0 numbers and one B0 number, so both the add's number and the remembered prefix can be
  // checked.
  vendor("A001", "Ace");
  vendor("A011", "Axe");
  vendor("B001", "Bee");
  RecordEditor w(Book::Vendors, workspace);
  // An add is numbered from its name, stored with kind 0 and its invoice street as typed.
  vendorPage(w).cmdAdd()->click();
  EXPECT_FALSE(vendorPage(w).ck(0)->isChecked() || vendorPage(w).ck(1)->isChecked());
  EXPECT_FALSE(vendorPage(w).Fm1()->isVisibleTo(&w) || vendorPage(w).Fm2()->isVisibleTo(&w));
  // "Ann" is numbered after the highest A0 number, A011, giving A012; on an add the invoice
  // address is stored as an empty city, ';', and the street exactly as typed, spaces included.
  vendorPage(w).T2()->setText("Ann");
  line(w, "T7")->setText("  8號 ");
  vendorPage(w).cmdY()->click();
  EXPECT_EQ(stored("廠商編號", "Ann"), "A012");
  EXPECT_EQ(stored("廠商性質", "Ann"), "0");
  EXPECT_EQ(stored("發票地址", "Ann"), QStringLiteral(";  8號 "));
  EXPECT_EQ(workspace.book(Book::Vendors).RememberedPrefix, "A0");
  // The list follows the remembered A0 prefix in number order: A001 Ace, A011 Axe, A012 Ann.
  EXPECT_EQ(names(w), QStringList({"Ace", "Axe", "Ann"}));
  // An edit trims it; storing A001 lists the A0 vendors.
  vendorPage(w).Combo1()->activated(vendorPage(w).Combo1()->findText("B"));
  edit(w, "Ace");
  line(w, "T7")->setText("  7號 ");
  vendorPage(w).cmdY()->click();
  // The same padded street, but an edit stores it trimmed.
  EXPECT_EQ(stored("發票地址", "Ace"), QStringLiteral(";7號"));
  EXPECT_EQ(names(w), QStringList({"Ace", "Axe", "Ann"}));
  EXPECT_EQ(vendorPage(w).Combo1()->currentText(), "A");
  // Refusals keep the window adding.
  vendorPage(w).cmdAdd()->click();
  // "ace" differs from the stored "Ace" only in case and is still refused as a duplicate; an empty
  // short name is refused next. One queued OK per refusal.
  vendorPage(w).T2()->setText("ace");
  dialogs.answer(Answer::OK).answer(Answer::OK);
  vendorPage(w).cmdY()->click();
  vendorPage(w).T3()->clear();
  vendorPage(w).cmdY()->click();
  EXPECT_EQ(dialogs.messages(),
            QStringList({QStringLiteral("廠商名稱重複"), QStringLiteral("請輸入廠商名稱&簡稱")}));
  EXPECT_EQ(dialogs.last().icon, Icon::Exclamation);
  EXPECT_EQ(workspace.book(Book::Vendors).EditMode, "AddF");
  EXPECT_TRUE(vendorPage(w).cmdY()->isVisibleTo(&w));
  // Exactly one row still matches the name after both refused stores.
  EXPECT_EQ(stored("count(*)", "Ace"), "1");
}

TEST_F(Vendors, TheFourthTabAtEveryLoadAndTheUsersTabFromOneVendorToTheNext) {
  vendor("01001", QStringLiteral("甲"));
  vendor("01002", QStringLiteral("乙"));
  {
    RecordEditor w(Book::Vendors, workspace);
    // A new editor opens on tab 3, whatever tab an earlier window was left on, as the second
    // window below shows.
    EXPECT_EQ(vendorPage(w).SSTab1()->tab(), 3);
    EXPECT_EQ(vendorPage(w).SSTab1()->tabText(3), QStringLiteral("工班 或 材料供應"));
    // The user's tab survives loading other vendors and a store with no changes.
    vendorPage(w).SSTab1()->setTab(1);
    for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
      workspace.book(Book::Vendors).SelectedName = name;
      w.ShowSelected();
      EXPECT_EQ(vendorPage(w).SSTab1()->tab(), 1);
    }
    vendorPage(w).cmdEdit()->click();
    vendorPage(w).cmdY()->click();
    EXPECT_EQ(vendorPage(w).SSTab1()->tab(), 1);
  }
  RecordEditor again(Book::Vendors, workspace);
  EXPECT_EQ(vendorPage(again).SSTab1()->tab(), 3);
}

TEST_F(Vendors, TheCrewAndMaterialFiltersListLinkedVendorsInNumberOrder) {
  // Numbers run out of insertion order and across prefixes: 乙 02002, 甲 01001, 丙 03001, 丁 01002.
  vendor("02002", QStringLiteral("乙"), 1, QStringLiteral("台北市;中山路1號"));
  files.db->execute("update 廠商 set 電話1 = '02;2345', 連絡人 = '林;小姐' where 廠商名稱 = '乙'");
  vendor("01001", QStringLiteral("甲"), 1);
  vendor("03001", QStringLiteral("丙"), 3);
  vendor("01002", QStringLiteral("丁"), 1);
  link(LinkKind::Crews, QStringLiteral("丙"), {"A"});
  link(LinkKind::Crews, QStringLiteral("甲"), {"A", "B"});
  link(LinkKind::Crews, QStringLiteral("乙"), {"A"});
  link(LinkKind::Crews, QStringLiteral("丁"), {"B"});
  link(LinkKind::Materials, QStringLiteral("丙"), {QStringLiteral("磁磚")});
  RecordEditor w(Book::Vendors, workspace);
  // Before any filter only the 01 vendors show, in number order.
  ASSERT_EQ(names(w), QStringList({QStringLiteral("甲"), QStringLiteral("丁")}));
  auto pick = [](QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
  };
  // Crew A is linked to 丙, 甲 and 乙; the list gives them by number, 甲, 乙, 丙, and drops 丁, linked
  // only to B.
  pick(vendorPage(w).cbW(), "A");
  EXPECT_EQ(workspace.LinkMode, "w");
  EXPECT_EQ(names(w), QStringList({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
  EXPECT_EQ(vendorPage(w).HFG()->cols(), 7);
  // Row 0 holds the headings, so row 2 is 乙; its stored ';' separators show as spaces in the
  // address, phone and contact columns.
  EXPECT_EQ(vendorPage(w).HFG()->textMatrix(2, 3), QStringLiteral("台北市 中山路1號"));
  EXPECT_EQ(vendorPage(w).HFG()->textMatrix(2, 4), "02 2345");
  EXPECT_EQ(vendorPage(w).HFG()->textMatrix(2, 5), QStringLiteral("林 小姐"));
  pick(vendorPage(w).cbP(), QStringLiteral("磁磚"));
  EXPECT_EQ(workspace.LinkMode, "p");
  EXPECT_EQ(names(w), QStringList({QStringLiteral("丙")}));
  EXPECT_EQ(vendorPage(w).cbW()->currentText(), "A") << "the other box keeps its text";
  // A crew nobody provides: both boxes back to their captions, the grid as it was.
  dialogs.answer(Answer::OK);
  pick(vendorPage(w).cbW(), "D");
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("所選無資料"));
  EXPECT_EQ(dialogs.last().icon, Icon::None);
  EXPECT_EQ(dialogs.last().title, "Tavo III");
  EXPECT_EQ(vendorPage(w).cbW()->currentText(), QStringLiteral("工班"));
  EXPECT_EQ(vendorPage(w).cbP()->currentText(), QStringLiteral("材料"));
  EXPECT_EQ(names(w), QStringList({QStringLiteral("丙")}));
  EXPECT_FALSE(vendorPage(w).HFG()->isHidden());
  // A listing that fails shows the error and keeps the grid.
  files.db->execute("alter table 商vs工 rename to 舊");
  dialogs.answer(Answer::OK);
  pick(vendorPage(w).cbW(), "B");
  files.db->execute("alter table 舊 rename to 商vs工");
  // The error carries a CRLF line break, and the list still shows 丙.
  EXPECT_TRUE(dialogs.last().prompt.contains("\r\n"));
  EXPECT_EQ(names(w), QStringList({QStringLiteral("丙")}));
}

TEST_F(Vendors, TheChooserWritesTheKeptLinksThenTheAddedOnes) {
  vendor("01001", QStringLiteral("甲"), 1);
  link(LinkKind::Crews, QStringLiteral("甲"), {"A", "B"});
  RecordEditor w(Book::Vendors, workspace);
  edit(w, QStringLiteral("甲"));
  ASSERT_TRUE(vendorPage(w).Fm1()->isVisibleTo(&w));
  // Kind 1 shows the crews frame in an edit, its list holding the stored links.
  EXPECT_EQ(texts(vendorPage(w).Lw()), QStringList({"A", "B"}));
  choose(vendorPage(w).cmW(), [](const VendorLinksPage& c) {
    EXPECT_EQ(c.window()->windowTitle(), QStringLiteral("施工廠商 編輯"));
    EXPECT_EQ(c.window()->palette().color(QPalette::Window), QColor(128, 128, 255));
    EXPECT_EQ(c.lbCusName()->text(), QStringLiteral("目前廠商：【甲】"));
    EXPECT_EQ(c.LbO()->text(), QStringLiteral("負責施工："));
    EXPECT_EQ(c.LbNew()->text(), QStringLiteral("新增施工："));
    EXPECT_EQ(c.LbAll()->text(), QStringLiteral("所有施工："));
    EXPECT_EQ(texts(c.LsO()), QStringList({"A", "B"}));
    // LsAll holds the library crews not yet linked, in library order.
    EXPECT_EQ(texts(c.LsAll()), QStringList({"C", "D"}));
    select(c.LsO(), {"B"});
    // A removed link goes to the end of LsAll, after C and D, not back into library order.
    c.cmMv()->click();
    EXPECT_EQ(texts(c.LsO()), QStringList({"A"}));
    EXPECT_EQ(texts(c.LsAll()), QStringList({"C", "D", "B"}));
    c.LsAll()->clearSelection();
    c.cmAd()->click();
    EXPECT_EQ(texts(c.LsNew()), QStringList()) << "nothing selected, nothing moves";
    select(c.LsAll(), {"C"});
    c.cmAd()->click();
    EXPECT_EQ(texts(c.LsNew()), QStringList({"C"}));
    EXPECT_EQ(texts(c.LsAll()), QStringList({"D", "B"}));
    // Confirming closes the chooser and writes the kept A first, then the added C; Lw is refreshed
    // and LinkMode set to "w".
    c.Command1()->click();
    EXPECT_FALSE(c.window()->isVisible());
  });
  EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A", "C"}));
  EXPECT_EQ(texts(vendorPage(w).Lw()), QStringList({"A", "C"}));
  EXPECT_EQ(workspace.LinkMode, "w");

  // Restore, cancel, leave and the close box write nothing.
  for (const auto& leave : std::vector<std::function<void(const VendorLinksPage&)>>{
           [](const VendorLinksPage& c) { c.Command2()->click(); },
           [](const VendorLinksPage& c) { c.Command4()->click(); },
           [](const VendorLinksPage& c) { c.window()->close(); }}) {
    // Each pass moves links, restores with Command3 to the stored A, C, moves again, and leaves by
    // one of three exits; the restored LsAll is the library minus the links, B then D.
    choose(vendorPage(w).cmW(), [&](const VendorLinksPage& c) {
      select(c.LsO(), {"A"});
      c.cmMv()->click();
      select(c.LsAll(), {"B", "D"});
      c.cmAd()->click();
      EXPECT_EQ(texts(c.LsNew()), QStringList({"B", "D"}));
      c.Command3()->click();
      EXPECT_EQ(texts(c.LsO()), QStringList({"A", "C"}));
      EXPECT_EQ(texts(c.LsNew()), QStringList());
      EXPECT_EQ(texts(c.LsAll()), QStringList({"B", "D"}));
      select(c.LsO(), {"A", "C"});
      c.cmMv()->click();
      leave(c);
    });
    // None of the exits writes, so the stored links and the pane list stay A, C.
    EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A", "C"}));
    EXPECT_EQ(texts(vendorPage(w).Lw()), QStringList({"A", "C"}));
  }
  // Every link removed and confirmed: none left.
  choose(vendorPage(w).cmW(), [](const VendorLinksPage& c) {
    // Removing every link and confirming deletes them all without any question.
    c.LsO()->selectAll();
    c.cmMv()->click();
    c.Command1()->click();
  });
  EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList());
  EXPECT_EQ(vendorPage(w).Lw()->count(), 0);
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(Vendors, OrphanTextsQuotesAndAnEmptyMaterialList) {
  // Crews A and D'Art and no materials; the quotes in D'Art and O'Neil must survive each query.
  library({"A", "D'Art"}, {});
  vendor("01001", "O'Neil", 3);
  // 舊工 is linked but not in the library; LsO shows links in stored order, 舊工 then A.
  link(LinkKind::Crews, "O'Neil", {QStringLiteral("舊工"), "A"});
  link(LinkKind::Materials, "O'Neil", {QStringLiteral("木材"), QStringLiteral("磁磚")});
  RecordEditor w(Book::Vendors, workspace);
  edit(w, "O'Neil");
  // A crew the library no longer has stays a link, and after 移除 can be added back from the end.
  choose(vendorPage(w).cmW(), [](const VendorLinksPage& c) {
    EXPECT_EQ(c.lbCusName()->text(), QStringLiteral("目前廠商：【O'Neil】"));
    EXPECT_EQ(texts(c.LsO()), QStringList({QStringLiteral("舊工"), "A"}));
    // Only D'Art is offered: A is linked and 舊工 is not a library crew.
    EXPECT_EQ(texts(c.LsAll()), QStringList({"D'Art"}));
    select(c.LsO(), {QStringLiteral("舊工")});
    c.cmMv()->click();
    EXPECT_EQ(texts(c.LsAll()), QStringList({"D'Art", QStringLiteral("舊工")}));
    c.LsAll()->selectAll();
    c.cmAd()->click();
    c.Command1()->click();
  });
  // The kept A first, then the added D'Art and 舊工 in their LsAll order.
  EXPECT_EQ(links(LinkKind::Crews, "O'Neil"), QStringList({"A", "D'Art", QStringLiteral("舊工")}));
  // No materials in the library: the links still show and are written back unchanged.
  choose(vendorPage(w).cmP(), [](const VendorLinksPage& c) {
    EXPECT_EQ(c.window()->windowTitle(), QStringLiteral("材料供應 編輯"));
    EXPECT_EQ(c.window()->palette().color(QPalette::Window), QColor(128, 255, 128));
    EXPECT_EQ(c.LbO()->text(), QStringLiteral("供應材料："));
    EXPECT_EQ(c.LbNew()->text(), QStringLiteral("新增材料："));
    EXPECT_EQ(c.LbAll()->text(), QStringLiteral("所有供應材料："));
    EXPECT_EQ(texts(c.LsO()), QStringList({QStringLiteral("木材"), QStringLiteral("磁磚")}));
    EXPECT_EQ(c.LsAll()->count(), 0);
    c.Command1()->click();
  });
  EXPECT_EQ(links(LinkKind::Materials, "O'Neil"),
            QStringList({QStringLiteral("木材"), QStringLiteral("磁磚")}));
  EXPECT_EQ(texts(vendorPage(w).Lp()), QStringList({QStringLiteral("木材"), QStringLiteral("磁磚")}));
  EXPECT_EQ(workspace.LinkMode, "p");
  // The crew holding a quote finds the vendor holding one.
  vendorPage(w).cmdN()->click();
  const int i = vendorPage(w).cbW()->findText("D'Art");
  vendorPage(w).cbW()->setCurrentIndex(i);
  emit vendorPage(w).cbW()->activated(i);
  // Picking D'Art finds O'Neil, so the filter query handles the quotes too.
  EXPECT_EQ(names(w), QStringList({"O'Neil"}));
  EXPECT_TRUE(dialogs.shown().empty()) << dialogs.messages().join("\n").toStdString();
}

TEST_F(Vendors, TheChooserNeedsANameAndAFailedWriteKeepsTheRowsAndTheMoves) {
  vendor("01001", QStringLiteral("甲"), 1);
  link(LinkKind::Crews, QStringLiteral("甲"), {"A", "B"});
  RecordEditor w(Book::Vendors, workspace);
  edit(w, QStringLiteral("甲"));
  // Without a name the chooser does not open.
  workspace.LinkMode = "x";
  vendorPage(w).T2()->setText(QString());
  dialogs.answer(Answer::OK);
  vendorPage(w).cmW()->click();
  // With an empty name the button shows a plain message instead of the chooser.
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("請先填入廠商名稱"));
  EXPECT_EQ(dialogs.last().icon, Icon::None);
  EXPECT_EQ(workspace.LinkMode, "x");
  vendorPage(w).T2()->setText(QStringLiteral("甲"));
  // One text the database refuses: nothing changes and the chooser stays open with the moves.
  files.db->execute(
      "create trigger no_c before insert on 商vs工 when new.工 = 'C' begin select raise(abort, 'no C'); end");
  choose(vendorPage(w).cmW(), [&](const VendorLinksPage& c) {
    select(c.LsO(), {"A"});
    c.cmMv()->click();
    select(c.LsAll(), {"C", "D"});
    c.cmAd()->click();
    dialogs.answer(Answer::OK);
    // The write drops A, keeps B, then adds C and D; the abort on C leaves the stored links A, B,
    // so the delete of A does not stay either, and the chooser stays open with its moves.
    c.Command1()->click();
    EXPECT_TRUE(c.window()->isVisible());
    EXPECT_EQ(texts(c.LsO()), QStringList({"B"}));
    EXPECT_EQ(texts(c.LsNew()), QStringList({"C", "D"}));
    EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A", "B"}));
    c.Command2()->click();
  });
  // The error holds the trigger's text and a CRLF break, under the program title.
  EXPECT_TRUE(dialogs.last().prompt.contains("no C"));
  EXPECT_TRUE(dialogs.last().prompt.contains("\r\n"));
  EXPECT_EQ(dialogs.last().title, "Tavo III");
  EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A", "B"}));
  // An untick whose delete fails: the box ticked again, the frame and the rows kept.
  files.db->execute("create trigger keep before delete on 商vs工 begin select raise(abort, 'kept'); end");
  dialogs.answer(Answer::Yes).answer(Answer::OK);
  vendorPage(w).ck(0)->click();
  EXPECT_TRUE(dialogs.last().prompt.contains("kept"));
  // A failed delete leaves the box ticked, the frame shown, and both Lw and the stored links at A,
  // B.
  EXPECT_TRUE(vendorPage(w).ck(0)->isChecked());
  EXPECT_TRUE(vendorPage(w).Fm1()->isVisibleTo(&w));
  EXPECT_EQ(texts(vendorPage(w).Lw()), QStringList({"A", "B"}));
  EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A", "B"}));
}

TEST_F(Vendors, UntickingAKindWithLinksAsksThenDeletesAtOnce) {
  // Kind 3 with links of both kinds, so unticking one box can be checked against the other kind.
  vendor("01001", QStringLiteral("甲"), 3);
  link(LinkKind::Crews, QStringLiteral("甲"), {"A"});
  link(LinkKind::Materials, QStringLiteral("甲"), {QStringLiteral("木材"), QStringLiteral("磁磚")});
  RecordEditor w(Book::Vendors, workspace);
  edit(w, QStringLiteral("甲"));
  ASSERT_TRUE(vendorPage(w).Fm2()->isVisibleTo(&w));
  // Answering No leaves the box ticked, the frame shown and both material links stored.
  dialogs.answer(Answer::No);
  vendorPage(w).ck(1)->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("這個動作會將(材料供應)內的資料刪除\r\n確定執行?"));
  EXPECT_EQ(dialogs.last().icon, Icon::Question);
  EXPECT_EQ(dialogs.last().buttons, ui::Buttons::YesNo);
  EXPECT_EQ(dialogs.last().defaultAnswer(), Answer::No);
  EXPECT_TRUE(vendorPage(w).ck(1)->isChecked());
  EXPECT_TRUE(vendorPage(w).Fm2()->isVisibleTo(&w));
  EXPECT_EQ(links(LinkKind::Materials, QStringLiteral("甲")).size(), 2);
  // Yes deletes the vendor's material links at once, before any store, hides the frame and empties
  // Lp.
  dialogs.answer(Answer::Yes);
  vendorPage(w).ck(1)->click();
  EXPECT_FALSE(vendorPage(w).ck(1)->isChecked());
  EXPECT_FALSE(vendorPage(w).Fm2()->isVisibleTo(&w));
  EXPECT_EQ(vendorPage(w).Lp()->count(), 0);
  EXPECT_EQ(links(LinkKind::Materials, QStringLiteral("甲")), QStringList());
  EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A"})) << "the other kind untouched";
  // The crews' question has its own first line.
  dialogs.answer(Answer::No);
  vendorPage(w).ck(0)->click();
  EXPECT_EQ(dialogs.last().prompt, QStringLiteral("這個動作會將(負責工班)內的資料刪除\r\n確定執行?"));
  // Cancelling the edit brings nothing back; the kind was never stored.
  vendorPage(w).cmdN()->click();
  EXPECT_EQ(links(LinkKind::Materials, QStringLiteral("甲")), QStringList());
  EXPECT_EQ(stored("廠商性質", QStringLiteral("甲")), "3");
  // Three questions in all: No and Yes for materials, No for crews.
  EXPECT_EQ(dialogs.shown().size(), 3u);
}

TEST_F(Vendors, TheBoxesReactToSpaceAndNeverToAShownKind) {
  vendor("01001", QStringLiteral("甲"), 1);
  vendor("01002", QStringLiteral("乙"), 0);
  link(LinkKind::Crews, QStringLiteral("甲"), {"A"});
  RecordEditor w(Book::Vendors, workspace);
  // Shown and exposed so key clicks reach the focused box.
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Showing a kind-0 vendor right after a linked kind-1 one.
  workspace.book(Book::Vendors).SelectedName = QStringLiteral("甲");
  w.ShowSelected();
  ASSERT_TRUE(vendorPage(w).ck(0)->isChecked());
  // Loading a kind-0 vendor unticks the box with no question and without deleting the previous
  // vendor's links.
  workspace.book(Book::Vendors).SelectedName = QStringLiteral("乙");
  w.ShowSelected();
  EXPECT_FALSE(vendorPage(w).ck(0)->isChecked());
  EXPECT_FALSE(vendorPage(w).Fm1()->isVisibleTo(&w));
  EXPECT_EQ(vendorPage(w).Lw()->count(), 0);
  EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A"}));
  EXPECT_TRUE(dialogs.shown().empty());
  // Space ticks: the frame shows its list as it was; Space unticks an empty list without a question.
  vendorPage(w).cmdEdit()->click();
  // 乙 has no material links, so the frame shows an empty list and unticking asks nothing.
  vendorPage(w).ck(1)->setFocus();
  QTest::keyClick(vendorPage(w).ck(1), Qt::Key_Space);
  EXPECT_TRUE(vendorPage(w).ck(1)->isChecked());
  EXPECT_TRUE(vendorPage(w).Fm2()->isVisibleTo(&w));
  QTest::keyClick(vendorPage(w).ck(1), Qt::Key_Space);
  EXPECT_FALSE(vendorPage(w).Fm2()->isVisibleTo(&w));
  EXPECT_TRUE(dialogs.shown().empty());
  vendorPage(w).cmdN()->click();
  // Space unticking a kind with links asks as a click does.
  edit(w, QStringLiteral("甲"));
  // 甲 has crew link A, so unticking by Space asks; No keeps the box ticked.
  vendorPage(w).ck(0)->setFocus();
  dialogs.answer(Answer::No);
  QTest::keyClick(vendorPage(w).ck(0), Qt::Key_Space);
  ASSERT_EQ(dialogs.shown().size(), 1u);
  EXPECT_TRUE(vendorPage(w).ck(0)->isChecked());
  // An add unticks and disables the boxes, hides the frames and empties the lists.
  vendorPage(w).cmdN()->click();
  vendorPage(w).cmdAdd()->click();
  EXPECT_FALSE(vendorPage(w).ck(0)->isChecked() || vendorPage(w).ck(0)->isEnabled() ||
               vendorPage(w).ck(1)->isEnabled());
  EXPECT_FALSE(vendorPage(w).Fm1()->isVisibleTo(&w));
  EXPECT_EQ(vendorPage(w).Lw()->count(), 0);
  EXPECT_EQ(links(LinkKind::Crews, QStringLiteral("甲")), QStringList({"A"}));
}

TEST_F(Vendors, TheLinkFilterTakesEachLinkedStoredVendorOnce) {
  // Inserted out of number order: Bee 01002, Ace 01001, Cat 01003.
  vendor("01002", "Bee");
  vendor("01001", "Ace");
  vendor("01003", "Cat");
  link(LinkKind::Crews, "Bee", {"A", "a"});
  link(LinkKind::Crews, "ace", {"A"});  // written under another case, as the database compares
  // 已刪 has a link but no vendor row, and Cat's link to A is a material, not a crew.
  link(LinkKind::Crews, QStringLiteral("已刪"), {"A"});
  link(LinkKind::Materials, "Cat", {"A"});
  RecordStore store(files.db, Book::Vendors);
  BookModel model(&store);
  KeyFilterProxy linked;
  // Attached before the source model is set, so the reset and reloads are checked too; Fatal stops
  // at the first model rule broken.
  QAbstractItemModelTester t1(&linked, QAbstractItemModelTester::FailureReportingMode::Fatal);
  linked.setSourceModel(&model);
  model.reload();
  // The proxy keeps only rows whose key is among those the reader returns for crew A; column 1
  // holds the vendor name.
  linked.setKeys(readVendorsLinkedTo(*files.db, LinkKind::Crews, "A"));
  QStringList keys;
  for (int r = 0; r < linked.rowCount(); ++r) keys << linked.index(r, 1).data().toString();
  // Ace first by number, then Bee once although linked to both A and a; 已刪 has no row and Cat only
  // a material link.
  EXPECT_EQ(keys, QStringList({"Ace", "Bee"}));
  files.db->execute("delete from 廠商 where 廠商名稱 = 'Ace'");
  model.reload();
  EXPECT_EQ(linked.rowCount(), 1);
  linked.setKeys({});
  // An empty key set keeps no rows rather than all of them.
  EXPECT_EQ(linked.rowCount(), 0);
}

TEST_F(Vendors, Screenshot) {
  vendor("01001", QStringLiteral("大同木作"), 3, QStringLiteral("台北市;中山路2號"));
  link(LinkKind::Crews, QStringLiteral("大同木作"), {"A", "B"});
  link(LinkKind::Materials, QStringLiteral("大同木作"), {QStringLiteral("木材")});
  RecordEditor w(Book::Vendors, workspace);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  workspace.book(Book::Vendors).SelectedName = QStringLiteral("大同木作");
  // The checks below find the selected kind-3 vendor loaded on tab 3 with both frames shown.
  vendorPage(w).Command2()->click();
  QCoreApplication::processEvents();
  ASSERT_EQ(vendorPage(w).SSTab1()->tab(), 3);
  EXPECT_TRUE(vendorPage(w).Fm1()->isVisible() && vendorPage(w).Fm2()->isVisible());
  const QPixmap picture = w.grab();
  EXPECT_FALSE(picture.isNull());
  // The chooser for its crews, from an edit.
  vendorPage(w).cmdEdit()->click();
  QPixmap chooser;
  choose(vendorPage(w).cmW(), [&](const VendorLinksPage& c) {
    // The chooser is grabbed inside the runner, while it is still open.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c.window()));
    chooser = c.window()->grab();
  });
  EXPECT_FALSE(chooser.isNull());
  const QString folder = qEnvironmentVariable("TAVO3_SCREENSHOT_DIR");
  // The pictures are always taken and checked, but saved only when TAVO3_SCREENSHOT_DIR names a
  // folder.
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_TRUE(picture.save(folder + "/frmPrv-links.png"));
  EXPECT_TRUE(chooser.save(folder + "/frmWP.png"));
  // Tabs 0 to 2 are saved separately; tab 3 is already in frmPrv-links.png.
  for (int tab = 0; tab < 3; ++tab) {
    vendorPage(w).SSTab1()->setTab(tab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(folder + QStringLiteral("/frmPrv-tab%1.png").arg(tab)));
  }
}

}  // namespace

// The list export and the mailing labels, read back from the saved workbooks.
#include "records/core/recordPrint.h"

#include <QApplication>
#include <QListWidget>
#include <QStandardPaths>

#include "pdfboxes.h"
#include "platform/workbook/textfit.h"
#include "printfixture.h"
#include "record_choosers_page.h"
#include "records/frmPrt.h"

namespace tavo::test {
namespace {

using records::Book;
using workbook::BorderWeight;
using workbook::Side;
using workbook::Workbook;

const QStringList kCustomerFields = {"客戶編號", "客戶名稱", "公司地址", "郵遞區號",
                                     "連絡人",   "電話1",    "備註"};

class ListExportTest : public RecordPrintTest {
 protected:
  void customer(const QVariantList& values) { insert("客戶", kCustomerFields, values); }
  // Three customers stored out of number order: pair values, a note with ";", leading zeros, Nulls.
  void threeCustomers() {
    customer({"02A001", "乙公司", "台中市;中港路1號", "040", "王", "04;0222", "付;現"});
    customer({"01A002", "甲二", QVariant(), "010", QVariant(), "02;0111", QVariant()});
    customer({"01A001", "甲一", "台北市;中山路2號", "100", "林", "02;0999", ""});
  }
  // 列印 in a column chooser of the book with these names chosen.
  QString exportList(Book book, const QStringList& names) {
    records::frmPrt w(book);
    columnChooserPage(w).lstTa()->addItems(names);
    QString saved;
    EXPECT_TRUE(w.ExportRecordListToExcel(&saved)) << dialogs.messages().join(" / ").toStdString();
    EXPECT_TRUE(QFileInfo::exists(saved));
    return saved;
  }
};

TEST_F(ListExportTest, HeadersInRowTwoAndRecordsInNumberOrderAsTextWithoutSemicolons) {
  threeCustomers();
  const QString saved =
      exportList(Book::Customers, {"客戶編號", "公司地址", "郵遞區號", "連絡人", "電話1", "備註"});
  EXPECT_EQ(grid(saved, 6, 7), (QList<QStringList>{
                                   {"客戶資料表", "", "", "", "", "", ""},
                                   {"客戶編號", "公司地址", "郵遞區號", "連絡人", "電話1", "備註", ""},
                                   {"01A001", "台北市中山路2號", "100", "林", "020999", "", ""},
                                   {"01A002", "", "010", "", "020111", "", ""},
                                   {"02A001", "台中市中港路1號", "040", "王", "040222", "付現", ""},
                                   {"", "", "", "", "", "", ""},
                               }));
  Workbook wb = Workbook::open(saved);
  auto& ws = wb.worksheet(1);
  EXPECT_EQ(ws.cell(4, 3).value(), QVariant(QString("010"))) << "leading zeros kept in a text cell";
  EXPECT_FALSE(ws.cell(4, 2).value().isValid()) << "a Null is an empty cell";
  EXPECT_EQ(QFileInfo(saved).absolutePath(), QFileInfo(output()).absoluteFilePath());
}

TEST_F(ListExportTest, AllThirtyFourCustomerFieldsAreBorderedPastColumnZ) {
  threeCustomers();
  const QStringList names = records::listPrintFields(*files.db, Book::Customers);
  ASSERT_EQ(names.size(), 34);
  const QString saved = exportList(Book::Customers, names);
  Workbook wb = Workbook::open(saved);
  auto& ws = wb.worksheet(1);
  EXPECT_EQ(ws.cell(2, 34).text(), "備註");
  EXPECT_EQ(ws.range("AH2").text(), "備註");
  for (int c = 1; c <= 34; ++c) {
    EXPECT_EQ(ws.cell(2, c).border(Side::Top), BorderWeight::Thin) << c;
    EXPECT_EQ(ws.cell(2, c).border(Side::Bottom), BorderWeight::Thin) << c;
    EXPECT_EQ(ws.cell(2, c).border(Side::Left), BorderWeight::Thin) << c;
    EXPECT_EQ(ws.cell(2, c).border(Side::Right), BorderWeight::Thin) << c;
  }
  EXPECT_EQ(ws.cell(2, 35).border(Side::Left), BorderWeight::None);
  EXPECT_EQ(ws.cell(3, 1).border(Side::Bottom), BorderWeight::None);
  EXPECT_EQ(ws.cell(3, 1).text(), "01A001");
}

TEST_F(ListExportTest, AnEmptyTableGivesTheBorderedHeaderAlone) {
  const QString saved = exportList(Book::Vendors, {"廠商編號", "廠商名稱"});
  EXPECT_EQ(grid(saved, 3, 3),
            (QList<QStringList>{{"廠商資料表", "", ""}, {"廠商編號", "廠商名稱", ""}, {"", "", ""}}));
  Workbook wb = Workbook::open(saved);
  EXPECT_EQ(wb.worksheet(1).cell(2, 2).border(Side::Right), BorderWeight::Thin);
}

TEST_F(ListExportTest, EachBookOffersItsFieldsLessItsExclusions) {
  struct Case {
    Book book;
    int count;
    QString absent;
  };
  for (const Case& c :
       {Case{Book::Customers, 34, "type"}, Case{Book::Vendors, 37, "type"}, Case{Book::Staff, 17, "權限"}}) {
    const QStringList names = records::listPrintFields(*files.db, c.book);
    EXPECT_EQ(names.size(), c.count);
    EXPECT_FALSE(names.contains(c.absent));
    EXPECT_FALSE(names.contains("pass", Qt::CaseInsensitive));
  }
  // Pass and 權限 in any letter case; "type" only in its own.
  files.db->execute("alter table 員工 rename column pass to PASS");
  files.db->execute("alter table 客戶 rename column type to Type");
  EXPECT_FALSE(records::listPrintFields(*files.db, Book::Staff).contains("PASS"));
  EXPECT_TRUE(records::listPrintFields(*files.db, Book::Customers).contains("Type"));
}

TEST_F(ListExportTest, VendorAndStaffListsWriteTheirOwnFields) {
  insert("廠商", {"廠商編號", "廠商名稱", "廠商性質"}, {"05B002", "木工行", 1});
  insert("員工", {"員工編號", "中文姓名", "薪水", "身分字號"}, {"0001", "陳", "32000", "A123"});
  EXPECT_EQ(grid(exportList(Book::Vendors, {"廠商名稱", "廠商性質"}), 3, 2)[2], (QStringList{"木工行", "1"}));
  EXPECT_EQ(grid(exportList(Book::Staff, {"員工編號", "薪水", "身分字號"}), 3, 3),
            (QList<QStringList>{
                {"員工資料表", "", ""}, {"員工編號", "薪水", "身分字號"}, {"0001", "32000", "A123"}}));
}

TEST_F(ListExportTest, ProgressFollowsTheRowsWritten) {
  threeCustomers();
  QList<std::pair<int, int>> calls;
  records::fillRecordList(*files.db, Book::Customers, {"客戶名稱"}, [&](int done, int total) {
    calls << std::pair{done, total};
  });
  EXPECT_EQ(calls, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
}

TEST_F(ListExportTest, ASecondExportIsANewFileWithoutTheFirstOnesRows) {
  threeCustomers();
  const QString first = exportList(Book::Customers, {"客戶編號", "客戶名稱"});
  files.db->execute("delete from 客戶 where 客戶編號 <> ?", {"02A001"});
  const QString second = exportList(Book::Customers, {"客戶名稱"});
  EXPECT_NE(first, second);
  EXPECT_EQ(grid(first, 5, 2)[4], (QStringList{"02A001", "乙公司"}));
  EXPECT_EQ(grid(second, 4, 2).mid(1), (QList<QStringList>{{"客戶名稱", ""}, {"乙公司", ""}, {"", ""}}));
  EXPECT_EQ(outputFiles().size(), 2);
}

// Each column takes the width the template gives its field, wherever the user put the field; a row grows
// to show its wrapped texts; a list too wide for one readable page prints at the smallest readable zoom.
TEST_F(ListExportTest, ColumnsTakeTheirFieldsWidthsAndRowsGrowWithTheirTexts) {
  threeCustomers();
  const QString note(60, QChar(0x6797));
  files.db->execute("update 客戶 set 備註 = ? where 客戶編號 = ?", {note, "01A002"});
  const QStringList order = records::listPrintFields(*files.db, Book::Customers);
  Workbook delivered = Workbook::open(path(records::listTemplate(Book::Customers)));
  auto width = [&](const QString& field) {
    return delivered.worksheet(1).columnWidth(order.indexOf(field) + 1);
  };
  ASSERT_GT(width("公司地址"), width("客戶代號")) << "the address is a wide column";

  const QStringList chosen = {"備註", "客戶編號", "公司地址"};
  Workbook wb = Workbook::open(exportList(Book::Customers, chosen));
  auto& ws = wb.worksheet(1);
  for (int i = 0; i < chosen.size(); ++i)
    EXPECT_EQ(ws.columnWidth(i + 1), width(chosen[i])) << chosen[i].toStdString();
  // 01A002 in row 4: the note takes several lines at 11 pt, and its row shows them all.
  EXPECT_EQ(ws.cell(4, 1).font().size(), 11);
  const double needed = workbook::wrappedHeight(note, 11, workbook::columnPoints(width("備註")));
  EXPECT_GT(needed, 3 * 11);
  EXPECT_GE(ws.rowHeight(4), needed);
  EXPECT_EQ(ws.rowHeight(3), delivered.worksheet(1).rowHeight(3)) << "a row of one line keeps its height";
  EXPECT_EQ(ws.pageSetup().zoom(), 100) << "three fields fit one page";

  Workbook wide = Workbook::open(exportList(Book::Customers, order));
  EXPECT_EQ(wide.worksheet(1).pageSetup().zoom(), 73) << "11 pt text printed at 8 pt";
}

// The record's number and name repeat at the left of every page across: both where the user put them side
// by side, else the one chosen first; a list without either repeats nothing, and the title row stays.
TEST_F(ListExportTest, TheKeyColumnsRepeatAtTheLeftOfEveryPage) {
  threeCustomers();
  insert("員工", {"員工編號", "中文姓名"}, {"0001", "陳"});
  struct Case {
    Book book;
    QStringList names;
    QString repeated;
  };
  const QStringList all = records::listPrintFields(*files.db, Book::Customers);
  for (const Case& c : {
           Case{Book::Customers, all, "$A:$B"},
           Case{Book::Customers, {"公司地址", "客戶名稱", "客戶編號", "備註"}, "$B:$C"},
           Case{Book::Customers, {"備註", "客戶名稱", "電話1", "客戶編號"}, "$B:$B"},
           Case{Book::Customers, {"公司地址", "電話1", "客戶編號"}, "$C:$C"},
           Case{Book::Customers, {"公司地址", "電話1"}, ""},
           Case{Book::Staff, {"身分字號", "中文姓名", "員工編號"}, "$B:$C"},
       }) {
    SCOPED_TRACE(c.names.join(",").toStdString());
    Workbook wb = Workbook::open(exportList(c.book, c.names));
    EXPECT_EQ(wb.worksheet(1).pageSetup().printTitleColumns(), c.repeated);
    EXPECT_EQ(wb.worksheet(1).pageSetup().printTitleRows(), "$2:$2");
  }
}

// The delivered templates: a title over an empty sheet whose row 2 alone repeats on every page, text
// cells for the data; the labels' spacer row repeats and every band row has one height.
TEST_F(ListExportTest, TheTemplatesAreLaidOutForThePrints) {
  struct Case {
    Book book;
    QString title;
    int columns;
  };
  for (const Case& c : {Case{Book::Customers, "客戶資料表", 34}, Case{Book::Vendors, "廠商資料表", 37},
                        Case{Book::Staff, "員工資料表", 17}}) {
    SCOPED_TRACE(c.title.toStdString());
    Workbook wb = Workbook::open(path(records::listTemplate(c.book)));
    auto& ws = wb.worksheet(1);
    EXPECT_EQ(ws.cell(1, 1).text(), c.title);
    EXPECT_EQ(ws.pageSetup().printTitleRows(), "$2:$2");
    EXPECT_TRUE(ws.cell(2, c.columns).font().bold());
    EXPECT_EQ(ws.cell(2, 1).border(Side::Top), BorderWeight::None);
    EXPECT_EQ(ws.cell(3, c.columns).numberFormat(), "@");
    for (int col = 1; col <= c.columns + 1; ++col) EXPECT_EQ(ws.cell(2, col).text(), "");
  }
  Workbook wb = Workbook::open(path(records::labelTemplate()));
  auto& ws = wb.worksheet(1);
  EXPECT_EQ(ws.pageSetup().printTitleRows(), "$1:$1");
  for (int row : {2, 6, 7, 16001, 20001}) EXPECT_EQ(ws.rowHeight(row), 18.75) << row;
  EXPECT_GE(ws.cell(2, 1).font().size(), 12);
  EXPECT_NE(ws.cell(2, 1).horizontalAlignment(), workbook::HAlign::Center);
}

class LabelTest : public RecordPrintTest {};

TEST_F(LabelTest, FourCustomersLandInTwoBandsThreeAcross) {
  const QStringList fields = {"客戶編號", "客戶名稱", "公司地址", "郵遞區號", "連絡人"};
  insert("客戶", fields, {"A004", "丁", "高雄市;一路", "800", "趙"});
  insert("客戶", fields, {"A001", "甲", "台北市;中山路1號", "010", QVariant()});
  insert("客戶", fields, {"A003", QVariant(), QVariant(), QVariant(), "李"});
  insert("客戶", fields, {"A002", "乙", "台中市;二路", "400", "王"});
  QString saved;
  ASSERT_TRUE(records::PrintMailingLabels(Book::Customers, &saved))
      << dialogs.messages().join("/").toStdString();
  EXPECT_EQ(grid(saved, 11, 4), (QList<QStringList>{
                                    {"", "", "", ""},
                                    {"010", "400", "", ""},
                                    {"台北市中山路1號", "台中市二路", "", ""},
                                    {"    甲", "    乙", "    ", ""},
                                    {"  君 啟     A001", "王  君 啟     A002", "李  君 啟     A003", ""},
                                    {"", "", "", ""},
                                    {"800", "", "", ""},
                                    {"高雄市一路", "", "", ""},
                                    {"    丁", "", "", ""},
                                    {"趙  君 啟     A004", "", "", ""},
                                    {"", "", "", ""},
                                }));
}

// A label's lines stay inside it: an address of 20 characters wraps in a taller row, a name of 139 is set
// smaller but never below 8 pt, and a name too long even then is cut at its row. Every band keeps its
// height, so the labels stay where the sheet of labels has them, and only the label columns print.
TEST_F(LabelTest, LongLinesStayInsideTheirLabelAndEveryBandKeepsItsHeight) {
  const QStringList fields = {"客戶編號", "客戶名稱", "公司地址", "郵遞區號", "連絡人"};
  QString long139;
  while (long139.size() < 139) long139 += QStringLiteral("臺灣室內裝修設計工程股份有限公司");
  long139.truncate(139);
  const QString address20 = QStringLiteral("臺北市;中山區中山北路二段一百二十三巷4號");
  ASSERT_EQ(QString(address20).remove(';').size(), 20);
  // Bands at rows 2, 7 and 12.
  insert("客戶", fields, {"A1", "甲", "台北市;一路", "100", "林"});
  insert("客戶", fields, {"A2", "乙", address20, "104", "王"});
  insert("客戶", fields, {"A3", "丙", "台北市;三路", "100", "張"});
  insert("客戶", fields, {"A4", long139, "台北市;四路", "104", "陳"});
  insert("客戶", fields, {"A5", "戊", "台中市;五路", "400", "吳"});
  insert("客戶", fields, {"A6", "己", "台中市;六路", "400", "周"});
  insert("客戶", fields, {"A7", QString(400, QChar(0x6797)), "台中市;二路", "400", "李"});
  insert("客戶", fields, {"A8", "辛", "高雄市;三路", "800", "鄭"});
  QString saved;
  ASSERT_TRUE(records::PrintMailingLabels(Book::Customers, &saved));
  Workbook wb = Workbook::open(saved);
  auto& ws = wb.worksheet(1);
  const int cutRow = 14;  // A7's name
  for (int top : {2, 7, 12}) {
    double band = 0;
    for (int r = top; r < top + 5; ++r) band += ws.rowHeight(r);
    EXPECT_EQ(band, 5 * 18.75) << "band at row " << top;
    for (int r = top; r < top + 4; ++r)
      for (int c = 1; c <= 3; ++c) {
        const QString text = ws.cell(r, c).text();
        if (text.isEmpty()) continue;
        const double size = ws.cell(r, c).font().size();
        EXPECT_GE(size, 8) << r << " " << c;
        const double needed = workbook::wrappedHeight(text, size, workbook::columnPoints(ws.columnWidth(c)));
        if (r != cutRow) {
          EXPECT_GE(ws.rowHeight(r), needed) << "row " << r << " column " << c;
        }
      }
  }
  EXPECT_EQ(ws.cell(3, 2).font().size(), 12) << "an address of 20 characters wraps at full size";
  EXPECT_GT(ws.rowHeight(3), 18.75);
  EXPECT_LT(ws.cell(9, 1).font().size(), 12) << "a name of 139 characters is set smaller";
  EXPECT_EQ(ws.cell(cutRow, 1).font().size(), 8);
  for (int r : {12, 13, 15}) EXPECT_EQ(ws.cell(r, 2).font().size(), 12) << "beside a cut name, row " << r;
  EXPECT_EQ(ws.cell(14, 2).font().size(), 8) << "the cut row is set at the readable size";
  EXPECT_EQ(ws.pageSetup().printArea(), "$A$1:$C$16");
}

TEST_F(LabelTest, VendorsPrintTheSameWayAndAnEmptyTableGivesTheTemplateAlone) {
  QString saved;
  ASSERT_TRUE(records::PrintMailingLabels(Book::Vendors, &saved));
  for (const QStringList& row : grid(saved, 8, 4)) EXPECT_EQ(row.join(""), "");
  insert("廠商", {"廠商編號", "廠商名稱", "公司地址", "郵遞區號", "連絡人"},
         {"P01", "木工行", "新北市;三路", "220", "吳"});
  ASSERT_TRUE(records::PrintMailingLabels(Book::Vendors, &saved));
  EXPECT_EQ(grid(saved, 5, 1),
            (QList<QStringList>{{""}, {"220"}, {"新北市三路"}, {"    木工行"}, {"吳  君 啟     P01"}}));
  // The staff book has no labels.
  EXPECT_FALSE(records::PrintMailingLabels(Book::Staff, &saved));
  EXPECT_EQ(outputFiles().size(), 2);
}

// Every failure shows one message, and output/ holds nothing afterwards.
TEST_F(ListExportTest, FailuresAreShownAndLeaveNothingInOutput) {
  threeCustomers();
  struct Case {
    const char* what;
    std::function<void()> breakIt, mendIt;
    QString message;  // empty: any text, with the critical icon
  };
  const QString tpl = path(records::listTemplate(Book::Customers));
  const QString labels = path(records::labelTemplate());
  const QString aside = bin_.path() + "/aside.xlsx";
  QByteArray original;
  const QList<Case> cases = {
      {"missing templates",
       [&] {
         QFile::rename(tpl, aside);
         QFile::copy(labels, aside + "2");
         QFile::remove(labels);
       },
       [&] {
         QFile::rename(aside, tpl);
         QFile::rename(aside + "2", labels);
       },
       "找不到列印範本：\r\n"},
      {"templates that are no workbooks",
       [&] {
         original = readFile(tpl);
         writeFile(tpl, "not a workbook");
         QFile::copy(labels, aside);
         writeFile(labels, "x");
       },
       [&] {
         writeFile(tpl, original);
         QFile::remove(labels);
         QFile::rename(aside, labels);
       },
       ""},
      {"no table", [&] { files.db->execute("alter table 客戶 rename to 客戶X"); },
       [&] { files.db->execute("alter table 客戶X rename to 客戶"); }, ""},
      {"output is a file", [&] { writeFile(output(), "x"); }, [&] { QFile::remove(output()); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt();
    for (bool asLabels : {false, true}) {
      dialogs.clear();
      dialogs.answer(ui::Answer::OK);
      records::frmPrt w(Book::Customers);
      columnChooserPage(w).lstTa()->addItems({"客戶名稱", "備註"});
      const bool printed =
          asLabels ? records::PrintMailingLabels(Book::Customers) : w.ExportRecordListToExcel();
      EXPECT_FALSE(printed);
      ASSERT_EQ(dialogs.shown().size(), 1u);
      if (!c.message.isEmpty()) {
        EXPECT_TRUE(dialogs.last().prompt.startsWith(c.message)) << dialogs.last().prompt.toStdString();
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Exclamation);
      } else {
        EXPECT_EQ(dialogs.last().icon, ui::Icon::Critical);
      }
      EXPECT_EQ(dialogs.last().title, "Tavo III");
      EXPECT_TRUE(outputFiles().isEmpty()) << outputFiles().join(",").toStdString();
      EXPECT_EQ(w.chosenNames().size(), 2) << "the chooser keeps its lists";
    }
    c.mendIt();
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor was left on";
}

TEST_F(ListExportTest, WithoutASpreadsheetProgramOnlyItsWarningIsShown) {
  qputenv("PATH", (bin_.path() + "/none").toUtf8());
  for (bool asLabels : {false, true}) {
    dialogs.clear();
    dialogs.answer(ui::Answer::OK);
    records::frmPrt w(Book::Customers);  // nothing chosen: the program's warning still comes first
    EXPECT_FALSE(asLabels ? records::PrintMailingLabels(Book::Customers) : w.ExportRecordListToExcel());
    EXPECT_EQ(dialogs.messages(), QStringList{"系統偵測無 Excel\r\n無法列印"});
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Exclamation);
  }
  qputenv("PATH", bin_.path().toUtf8());
  dialogs.clear();
  dialogs.answer(ui::Answer::OK);
  records::frmPrt w(Book::Staff);
  EXPECT_FALSE(w.ExportRecordListToExcel());
  EXPECT_EQ(dialogs.messages(), QStringList{"沒有選取欄位\r\n無法列印"});
  EXPECT_TRUE(outputFiles().isEmpty());
}

// Customers as a firm keeps them, every field of the book filled: addresses of 20 characters, notes that
// run over a line; the customers in `longNames` have names of 139 characters.
class PrintedPagesTest : public ListExportTest {
 protected:
  static QString longName(int i) {
    QString name;
    while (name.size() < 139) name += QStringLiteral("臺灣室內裝修設計工程股份有限公司");
    return name.left(138) + QString::number(i % 10);
  }
  static QVariant valueFor(const QString& field, int i, bool longNamed) {
    const QString digit = QString::number(i % 10);
    if (field == "客戶編號") return QStringLiteral("01A%1").arg(i, 3, 10, QChar('0'));
    if (field == "客戶名稱")
      return longNamed ? longName(i) : QStringLiteral("宏達室內裝修設計有限公司%1").arg(i);
    if (field.endsWith("地址")) return QStringLiteral("臺北市;中山區中山北路二段一百二十三巷%1號").arg(digit);
    if (field == "郵遞區號") return "104";
    if (field == "電子郵件") return QStringLiteral("service%1@example.com.tw").arg(i);
    if (field.contains("電話") || field.contains("傳真") || field.contains("大哥大")) return "02;2345-6789";
    if (field == "備註") return QStringLiteral("每月二十五日結帳，請款前先以電話確認對帳單內容");
    if (field.contains("日")) return QStringLiteral("115/01/%1").arg(i % 28 + 1, 2, 10, QChar('0'));
    if (field.contains("編號") || field.contains("證號")) return QStringLiteral("A12345678") + digit;
    return field.left(2) + digit;
  }
  void customers(int count, const QList<int>& longNames) {
    const QStringList fields = records::listPrintFields(*files.db, Book::Customers);
    for (int i = 1; i <= count; ++i) {
      QVariantList values;
      for (const QString& field : fields) values << valueFor(field, i, longNames.contains(i));
      insert("客戶", fields, values);
    }
  }
  static QString pageText(const QList<PdfBox>& boxes, int page) {
    QString text;
    for (const PdfBox& b : boxes)
      if (b.page == page) text += b.text;
    return text.remove(' ');
  }
  static int pageCount(const QList<PdfBox>& boxes) {
    int pages = 0;
    for (const PdfBox& b : boxes) pages = std::max(pages, b.page);
    return pages;
  }
};

// What LibreOffice prints: every text at 8 pt or more and none over another, in a list of eight fields
// with the address third, in a list of all 34 that runs onto pages across with its captions on each, and
// on labels with 20-character addresses and 139-character names, which stay inside their own labels
// on the pages the bands fill.
TEST_F(PrintedPagesTest, ListsAndLabelsReadAtEightPointsWithNoTextOverAnother) {
  qputenv("PATH", originalPath_);
  for (const char* tool : {"soffice", "pdftohtml"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  qputenv("PATH", bin_.path().toUtf8());
  customers(40, {5, 9});
  const QStringList eight = {"客戶編號", "客戶名稱",     "公司地址", "電話1",
                             "連絡人",   "連絡人大哥大", "電子郵件", "備註"};
  const QStringList all = records::listPrintFields(*files.db, Book::Customers);
  const QString list8 = exportList(Book::Customers, eight);
  const QString list34 = exportList(Book::Customers, all);
  QString labels;
  ASSERT_TRUE(records::PrintMailingLabels(Book::Customers, &labels));
  qputenv("PATH", originalPath_);
  QString error;
  const QStringList pdfs = convertToPdf({list8, list34, labels}, bin_.path() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), 3) << error.toStdString();

  QList<QList<PdfBox>> printed;
  for (const QString& pdf : pdfs) {
    SCOPED_TRACE(QFileInfo(pdf).fileName().toStdString());
    printed << pdfBoxes(pdf);
    ASSERT_FALSE(printed.last().isEmpty());
    EXPECT_EQ(smallerThan(printed.last(), 8), QStringList());
    EXPECT_EQ(overprints(printed.last()), QStringList());
  }

  // Eight fields fit one page width: every page holds every caption.
  for (int page = 1; page <= pageCount(printed[0]); ++page)
    for (const QString& name : eight)
      EXPECT_TRUE(pageText(printed[0], page).contains(name)) << page << name.toStdString();
  // All 34 run across: each page holds the captions of its own columns, and every caption is printed.
  QString captions;
  int lastColumnPages = 0, keyPages = 0;
  for (int page = 1; page <= pageCount(printed[1]); ++page) {
    const QString text = pageText(printed[1], page);
    lastColumnPages += text.contains("備註");
    keyPages += text.contains("客戶編號") && text.contains("客戶名稱") && text.contains("01A0") &&
                text.contains(QStringLiteral("宏達室內裝修設計有限公司"));
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const QString& n) { return text.contains(n); }))
        << page;
    captions += text;
  }
  for (const QString& name : all) EXPECT_TRUE(captions.contains(name)) << name.toStdString();
  EXPECT_LT(lastColumnPages, pageCount(printed[1])) << "the list runs onto pages across";
  // Every page carries each row's number and name at its left, so its rows can be matched.
  EXPECT_EQ(keyPages, pageCount(printed[1]));

  // 14 bands of labels, eight to a page: two pages, each label on its band's page and inside its column.
  const QList<PdfBox>& label = printed[2];
  EXPECT_EQ(pageCount(label), 2);
  for (int i = 1; i <= 40; ++i) {
    const int page = 1 + (i - 1) / 3 / 8;
    EXPECT_TRUE(pageText(label, page).contains(QStringLiteral("01A%1").arg(i, 3, 10, QChar('0')))) << i;
  }
  for (int i : {5, 9}) EXPECT_TRUE(pageText(label, 1).contains(longName(i))) << "the whole name is printed";
  QList<double> lefts;  // where each label column starts: at its postcode
  for (const PdfBox& b : label)
    if (b.text.trimmed() == "104" &&
        std::none_of(lefts.begin(), lefts.end(), [&](double l) { return std::abs(l - b.left) < 1; }))
      lefts << b.left;
  std::sort(lefts.begin(), lefts.end());
  ASSERT_EQ(lefts.size(), 3);
  const double pitch = lefts[1] - lefts[0];
  for (const PdfBox& b : label) {
    const double start = *std::prev(std::upper_bound(lefts.begin(), lefts.end(), b.left + 1));
    EXPECT_LE(b.right(), start + pitch - 1) << b.text.toStdString() << " runs out of its label";
  }
}

}  // namespace
}  // namespace tavo::test

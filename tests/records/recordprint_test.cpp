// The list export and the mailing labels, read back from the saved workbooks.
#include "records/core/recordPrint.h"

#include <QApplication>
#include <QListWidget>
#include <QStandardPaths>

#include "printfixture.h"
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
    w.lstTa->addItems(names);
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
      w.lstTa->addItems({"客戶名稱", "備註"});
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

// A real spreadsheet program opens the outputs: the export one page wide, every label whole on a page.
TEST_F(ListExportTest, LibreOfficePrintsTheWideExportOnOnePageAndNeverSplitsALabel) {
  qputenv("PATH", originalPath_);
  if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "soffice is not installed";
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  qputenv("PATH", bin_.path().toUtf8());
  for (int i = 1; i <= 40; ++i)
    customer({QStringLiteral("01A0%1").arg(i, 2, 10, QChar('0')), QStringLiteral("客戶%1").arg(i),
              QStringLiteral("台北市;中山路%1號").arg(i), QStringLiteral("8%1").arg(i, 2, 10, QChar('0')),
              QStringLiteral("聯絡%1").arg(i), "02;0000", "備註"});
  const QStringList names = records::listPrintFields(*files.db, Book::Customers);
  const QString list = exportList(Book::Customers, names);
  QString labels;
  ASSERT_TRUE(records::PrintMailingLabels(Book::Customers, &labels));
  qputenv("PATH", originalPath_);
  QString error;
  const QStringList pdfs = convertToPdf({list, labels}, bin_.path() + "/pdf", &error);
  ASSERT_EQ(pdfs.size(), 2) << error.toStdString();

  const QStringList listPages = pdfText(pdfs[0], true).split('\f', Qt::SkipEmptyParts);
  ASSERT_FALSE(listPages.isEmpty());
  for (const QString& name : names) EXPECT_TRUE(listPages[0].contains(name)) << name.toStdString();
  EXPECT_EQ(listPages.size(), 1) << "one page wide, and 40 rows fit on it";

  QStringList pages = pdfText(pdfs[1], true).split('\f');
  while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  ASSERT_EQ(pages.size(), 2) << "14 bands, 8 to a page";
  for (int i = 1; i <= 40; ++i) {
    const int band = (i - 1) / 3, page = band / 8;
    SCOPED_TRACE(i);
    for (const QString& line :
         {QStringLiteral("8%1").arg(i, 2, 10, QChar('0')), QStringLiteral("中山路%1號").arg(i),
          QStringLiteral("客戶%1").arg(i), QStringLiteral("01A0%1").arg(i, 2, 10, QChar('0'))})
      EXPECT_TRUE(pages[page].contains(line)) << line.toStdString() << " not on page " << page + 1;
  }
}

}  // namespace
}  // namespace tavo::test

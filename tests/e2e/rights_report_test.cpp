// The report prints as a staff member without the price right meets them: the menu 列印(&R) and both
// reports work, and no price reaches the print database or the printed pages.
#include <QFont>

#include "journey.h"

namespace tavo::e2e {
namespace {

using namespace quotation;

constexpr int kCosts = 2, kQuotation = 4;

TEST_F(Journey, WithoutThePriceRightTheReportsPrintNoPrice) {
  QTemporaryDir pdf;
  qputenv("TAVO3_REPORT_PDF", pdf.path().toUtf8());
  QFont::insertSubstitutions(QStringLiteral("新細明體"),
                             {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  openQuotationWithOneLine(menu, w, "bob", QStringLiteral("林大同"), kCosts | kQuotation);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(w->PricesHidden());
  ASSERT_EQ(w->model().GTxM(1, ColAmount), "3500") << "the store holds the price";
  type(pageOf(*w).cbPe()[0]->lineEdit(), QStringLiteral("含五金"));

  emit pageOf(*w).mP()->aboutToShow();
  pageOf(*w).mPfp()->trigger();
  pageOf(*w).mPdt()->trigger();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();

  QStringList data;
  auto pt = db::Database::open(folder() + "/pt.mdb");
  for (const char* t : {"phead", "pfp", "ps0", "ps1", "ps2", "ps3", "ps4", "pbody"})
    for (auto rs = pt->openRecordset(t); !rs.eof(); rs.moveNext())
      for (int i = 0; i < rs.fieldCount(); ++i) data << rs.text(i);
  const QString cover = tavo::test::pdfText(pdf.path() + "/fp.pdf");
  const QString detail = tavo::test::pdfText(pdf.path() + "/pb.pdf");
  EXPECT_TRUE(data.contains(QStringLiteral("木作工程")));
  EXPECT_TRUE(data.contains(QStringLiteral("1. 含五金")));
  for (const QString& pages : {cover, detail}) {
    EXPECT_TRUE(pages.contains(QStringLiteral("木作工程"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("平頂天花板")) || pages == cover) << pages.toStdString();
  }
  // No caption stands without its figure: neither the words of the total nor a 小計.
  EXPECT_FALSE(cover.contains(QStringLiteral("總價"))) << cover.toStdString();
  EXPECT_FALSE(detail.contains(QStringLiteral("小計"))) << detail.toStdString();
  // The price, the amount, the totals with and without tax, and their words.
  const QString everything = data.join('\n') + cover + detail;
  for (const char* price : {"3500", "3,500", "175", "3675", "3,675", "參仟"})
    EXPECT_FALSE(everything.contains(QString::fromUtf8(price))) << price;
  qunsetenv("TAVO3_REPORT_PDF");
}

}  // namespace
}  // namespace tavo::e2e

// The page-end panel: its figures, the entry of the tax rate, and the panel in the window.
#include <QKeyEvent>

#include "frmq_fixture.h"
#include "quotation/pageEnd.h"

namespace tavo::quotation::test {
namespace {

using tavo::ui::Answer;

TEST(PageEndTotals, FeesTaxAndDiscount) {
  struct Case {
    const char* name;
    PageEndInput in;
    std::optional<PageEndTotals> out;
  };
  const std::vector<Case> cases = {
      {"no fees, tax, discount",
       {"100000", 0, 0, 1, "", "", "5%", "-5000"},
       {{"100000", "5000", "105000", "100000"}}},
      {"half to even on the tax, down",
       {"1010", 0, 0, 1, "", "", "5%", ""},
       {{"1010", "50", "1060", "1060"}}},
      {"half to even on the tax, up", {"1030", 0, 0, 1, "", "", "5%", ""}, {{"1030", "52", "1082", "1082"}}},
      {"design fee counted",
       {"200000", 1, 0, 1, "20000", "999", "5%", ""},
       {{"220000", "11000", "231000", "231000"}}},
      {"both fees", {"200000", 1, 1, 0, "20000", "90000", "5%", "-10000"}, {{"310000", "", "", "300000"}}},
      {"supervision fee only", {"1000", 0, 1, 0, "5", "90000", "", ""}, {{"91000", "", "", "91000"}}},
      {"fee not a number reads 0", {"1000", 1, 0, 0, "abc", "", "", ""}, {{"1000", "", "", "1000"}}},
      {"empty rate: tax 0", {"1234.5", 0, 0, 1, "", "", "", ""}, {{"1234.5", "0", "1234", "1234"}}},
      {"rate 500%", {"100", 0, 0, 1, "", "", "500%", ""}, {{"100", "500", "600", "600"}}},
      {"rate without its sign reads its part before the last character",
       {"100", 0, 0, 1, "", "", "15", ""},
       {{"100", "1", "101", "101"}}},
      {"tax not counted: tax figures cleared",
       {"100000", 0, 0, 0, "", "", "5%", "-5000"},
       {{"100000", "", "", "95000"}}},
      {"lines total kept as text without fees", {"", 0, 0, 1, "", "", "5%", ""}, {{"", "0", "0", "0"}}},
      {"grayed design box changes nothing", {"100", 2, 0, 1, "", "", "5%", ""}, std::nullopt},
      {"grayed tax box changes nothing", {"100", 0, 0, 2, "", "", "5%", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PageEndTotals> got = computePageEndTotals(c.in);
    ASSERT_EQ(got.has_value(), c.out.has_value());
    if (got) {
      EXPECT_EQ(got->totalBeforeTax, c.out->totalBeforeTax);
      EXPECT_EQ(got->tax, c.out->tax);
      EXPECT_EQ(got->totalWithTax, c.out->totalWithTax);
      EXPECT_EQ(got->quotedTotal, c.out->quotedTotal);
    }
  }
}

TEST(PageEndTotals, FeesAndRateEntry) {
  EXPECT_EQ(feeAmount("200000", "0.1"), "20000");
  EXPECT_EQ(feeAmount("30", "3000"), "90000");
  EXPECT_EQ(feeAmount("30", ""), "");
  EXPECT_EQ(feeAmount("", "3000"), "0");
  EXPECT_EQ(formatTaxRateEntry("0.05"), std::optional<QString>("5%"));
  EXPECT_EQ(formatTaxRateEntry("5"), std::optional<QString>("500%"));
  EXPECT_EQ(formatTaxRateEntry(" 0.1 "), std::optional<QString>("10%"));
  EXPECT_EQ(formatTaxRateEntry("5%"), std::nullopt);
  EXPECT_EQ(formatTaxRateEntry(""), std::nullopt);
}

TEST_F(FrmQTest, PanelWorksFromTheWholeQuotationWhateverNodeIsShown) {
  frmQ& w = open();
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  // Show a leaf, then open the panel: the root is shown and the figures are the quotation's.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  ASSERT_EQ(w.lbSumT->text(), QStringLiteral("49400"));
  w.TogglePageEndPanel();
  EXPECT_FALSE(w.frmPe->isHidden());
  EXPECT_EQ(w.cmdPe->text(), QStringLiteral("頁尾備註 <<"));
  EXPECT_EQ(w.lbPath->text(), QStringLiteral("Ｑ"));
  // The design fee 依總價 takes the quotation's total as its base; the supervision fee is 依坪數.
  EXPECT_EQ(w.txtDp->text(), QStringLiteral("107400"));
  EXPECT_EQ(w.txtDt->text(), QStringLiteral("5370"));
  EXPECT_EQ(w.txtLt->text(), QStringLiteral("20000"));
  EXPECT_EQ(w.lbNtax->text(), QStringLiteral("132770"));
  // Recomputed now (half to even: 6638.5 gives 6638), where the file held the figures as stored.
  EXPECT_EQ(w.lbTax->text(), QStringLiteral("6638"));
  EXPECT_EQ(w.lbHtax->text(), QStringLiteral("139408"));
  EXPECT_EQ(w.lbApr->text(), QStringLiteral("138999"));

  // A leaf on view does not change the base of the fees nor the totals.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  w.ckD->setChecked(false);
  EXPECT_EQ(w.lbNtax->text(), QStringLiteral("127400"));
  w.TogglePageEndPanel();  // hidden
  EXPECT_EQ(w.cmdPe->text(), QStringLiteral("頁尾備註 >>"));
  EXPECT_EQ(w.txtDp->text(), QStringLiteral("107400"));
  EXPECT_EQ(w.lbPath->text(), QStringLiteral("Ｑ‧客廳‧木作工程"));

  // Unchecking tax clears the tax figures.
  w.ckTax->setChecked(false);
  EXPECT_TRUE(w.lbTax->text().isEmpty());
  EXPECT_TRUE(w.lbHtax->text().isEmpty());
  EXPECT_EQ(w.lbApr->text(), QStringLiteral("126991"));
  EXPECT_TRUE(dialogs.shown().size() == 1);
}

TEST_F(FrmQTest, WorkedOutFiguresFollowTheLinesWhenANodeGoes) {
  frmQ& w = open();
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  w.TogglePageEndPanel();
  ASSERT_EQ(w.lbNtax->text(), QStringLiteral("132770"));
  // Deleting a leaf of 49400 leaves 58000: the base 依總價, its fee and every total follow, for the
  // panel and for the next save.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  dialogs.answer(Answer::Yes);
  w.mDelN->trigger();
  ASSERT_FALSE(w.model().tree().contains(QStringLiteral("Ｑ‧客廳‧木作工程")));
  EXPECT_EQ(w.txtDp->text(), QStringLiteral("58000"));
  EXPECT_EQ(w.txtDt->text(), QStringLiteral("2900"));
  EXPECT_EQ(w.lbNtax->text(), QStringLiteral("80900"));
  EXPECT_EQ(w.lbTax->text(), QStringLiteral("4045"));
  EXPECT_EQ(w.lbHtax->text(), QStringLiteral("84945"));
}

TEST_F(FrmQTest, FiguresNotYetWorkedOutStayEmptyWhenLinesChange) {
  frmQ& w = open();
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  dialogs.answer(Answer::No);  // "是否存檔?"
  w.NewQuotation();
  ASSERT_TRUE(w.lbNtax->text().isEmpty());
  w.PageEndFollowLines();
  EXPECT_TRUE(w.lbNtax->text().isEmpty());
  EXPECT_TRUE(w.txtDp->text().isEmpty());
}

TEST_F(FrmQTest, PanelFieldsFollowTheirEntries) {
  frmQ& w = open();
  w.TogglePageEndPanel();
  EXPECT_EQ(w.lbNtax->text(), QStringLiteral("0"));
  // Design fee by ping.
  w.Dop2->setChecked(true);
  EXPECT_EQ(w.lbd->text(), QStringLiteral("坪"));
  w.txtDp->setText("30");
  w.txtdx->setText("3000");
  EXPECT_EQ(w.txtDt->text(), QStringLiteral("90000"));
  w.ckD->setChecked(true);
  EXPECT_EQ(w.lbNtax->text(), QStringLiteral("90000"));
  EXPECT_EQ(w.lbApr->text(), QStringLiteral("94500"));
  // Emptying the rate empties the fee, which then counts 0.
  w.txtdx->clear();
  EXPECT_TRUE(w.txtDt->text().isEmpty());
  EXPECT_EQ(w.lbNtax->text(), QStringLiteral("0"));
  w.txtdx->setText("3000");
  // A rate typed and confirmed with Enter, or left by the focus, is formatted and counts.
  w.cbTax->setEditText("0.1");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(w.cbTax->lineEdit(), &enter);
  EXPECT_EQ(w.cbTax->currentText(), QStringLiteral("10%"));
  EXPECT_EQ(w.lbTax->text(), QStringLiteral("9000"));
  w.cbTax->setEditText("0.05");
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(w.cbTax->lineEdit(), &out);
  EXPECT_EQ(w.cbTax->currentText(), QStringLiteral("5%"));
  EXPECT_EQ(w.lbTax->text(), QStringLiteral("4500"));
  // Discount.
  w.txtOff->setText("-500");
  EXPECT_EQ(w.lbApr->text(), QStringLiteral("94000"));
  // A grayed box (as a file may hold) changes nothing.
  w.ckL->setCheckState(Qt::PartiallyChecked);
  w.txtOff->setText("-1000");
  EXPECT_EQ(w.lbApr->text(), QStringLiteral("94000"));
}

TEST_F(FrmQTest, NewQuotationResetsThePanelButKeepsTaxCheckAndFeeNames) {
  frmQ& w = open();
  w.tD->setText(QStringLiteral("規劃費"));
  w.ckTax->setChecked(false);
  w.cbPe[0]->setEditText(QStringLiteral("備註一"));
  w.ckD->setChecked(true);
  w.Dop2->setChecked(true);
  w.txtDp->setText("10");
  w.txtdx->setText("5");
  w.txtOff->setText("-1");
  w.NewQuotation();
  EXPECT_TRUE(w.cbPe[0]->currentText().isEmpty());
  EXPECT_FALSE(w.ckD->isChecked());
  EXPECT_TRUE(w.Dop1->isChecked());
  EXPECT_EQ(w.lbd->text(), QStringLiteral("元"));
  EXPECT_TRUE(w.txtDp->text().isEmpty());
  EXPECT_TRUE(w.txtDt->text().isEmpty());
  EXPECT_TRUE(w.txtOff->text().isEmpty());
  EXPECT_EQ(w.cbTax->currentText(), QStringLiteral("5%"));
  for (QLabel* l : {w.lbNtax, w.lbTax, w.lbHtax, w.lbApr}) EXPECT_TRUE(l->text().isEmpty());
  EXPECT_FALSE(w.ckTax->isChecked());
  EXPECT_EQ(w.tD->text(), QStringLiteral("規劃費"));
}

}  // namespace
}  // namespace tavo::quotation::test

// The page-end panel: its figures, the entry of the tax rate, and the panel in the window.
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>

#include "frmq_fixture.h"
#include "money_cases.h"
#include "platform/text/numbers.h"

namespace tavo::quotation::test {
namespace {

using tavo::ui::Answer;

TEST_F(FrmQTest, PanelWorksFromTheWholeQuotationWhateverNodeIsShown) {
  frmQ& w = open();
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  // Show a leaf, then open the panel: the root is shown and the figures are the quotation's.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  ASSERT_EQ(pageOf(w).lbSumT()->text(), QStringLiteral("49400"));
  w.TogglePageEndPanel();
  EXPECT_FALSE(pageOf(w).frmPe()->isHidden());
  EXPECT_EQ(pageOf(w).cmdPe()->text(), QStringLiteral("頁尾備註 <<"));
  EXPECT_EQ(pageOf(w).lbPath()->text(), QStringLiteral("Ｑ"));
  // The design fee 依總價 takes the quotation's total as its base; the supervision fee is 依坪數.
  EXPECT_EQ(pageOf(w).txtDp()->text(), QStringLiteral("107400"));
  EXPECT_EQ(pageOf(w).txtDt()->text(), QStringLiteral("5370"));
  EXPECT_EQ(pageOf(w).txtLt()->text(), QStringLiteral("20000"));
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("132770"));
  // Half to even: 6638.5 gives 6638.
  EXPECT_EQ(pageOf(w).lbTax()->text(), QStringLiteral("6638"));
  EXPECT_EQ(pageOf(w).lbHtax()->text(), QStringLiteral("139408"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("138999"));

  // A leaf on view does not change the base of the fees nor the totals.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  pageOf(w).ckD()->setChecked(false);
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("127400"));
  w.TogglePageEndPanel();  // hidden
  EXPECT_EQ(pageOf(w).cmdPe()->text(), QStringLiteral("頁尾備註 >>"));
  EXPECT_EQ(pageOf(w).txtDp()->text(), QStringLiteral("107400"));
  EXPECT_EQ(pageOf(w).lbPath()->text(), QStringLiteral("Ｑ‧客廳‧木作工程"));

  // Unchecking tax clears the tax figures.
  pageOf(w).ckTax()->setChecked(false);
  EXPECT_TRUE(pageOf(w).lbTax()->text().isEmpty());
  EXPECT_TRUE(pageOf(w).lbHtax()->text().isEmpty());
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("126991"));
  EXPECT_TRUE(dialogs.shown().size() == 1);
}

TEST_F(FrmQTest, WorkedOutFiguresFollowTheLinesWhenANodeGoes) {
  frmQ& w = open();
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  w.TogglePageEndPanel();
  ASSERT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("132770"));
  // Deleting a leaf of 49400 leaves 58000: the base 依總價, its fee and every total follow, for the
  // panel and for the next save.
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  dialogs.answer(Answer::Yes);
  pageOf(w).mDelN()->trigger();
  ASSERT_FALSE(w.model().tree().contains(QStringLiteral("Ｑ‧客廳‧木作工程")));
  EXPECT_EQ(pageOf(w).txtDp()->text(), QStringLiteral("58000"));
  EXPECT_EQ(pageOf(w).txtDt()->text(), QStringLiteral("2900"));
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("80900"));
  EXPECT_EQ(pageOf(w).lbTax()->text(), QStringLiteral("4045"));
  EXPECT_EQ(pageOf(w).lbHtax()->text(), QStringLiteral("84945"));
}

TEST_F(FrmQTest, FiguresNotYetWorkedOutStayEmptyWhenLinesChange) {
  frmQ& w = open();
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  dialogs.answer(Answer::No);  // "是否存檔?"
  w.NewQuotation();
  ASSERT_TRUE(pageOf(w).lbNtax()->text().isEmpty());
  w.document().AddChildNodes({QStringLiteral("客廳")}, false, [] { return false; });
  w.setCellAndRecalc(1, ColQty, QStringLiteral("2"));
  EXPECT_TRUE(pageOf(w).lbNtax()->text().isEmpty());
  EXPECT_TRUE(pageOf(w).txtDp()->text().isEmpty());
}

TEST_F(FrmQTest, AQuantityTypedInTheGridMakesTheDocumentsFiguresFollow) {
  frmQ& w = open();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  openFile(w, casesDir() + "/two-areas/expected.tvo");
  w.TogglePageEndPanel();
  ASSERT_EQ(w.document().pageEnd().totalBeforeTax, QStringLiteral("132770"));
  w.TogglePageEndPanel();  // put away: it lies over the grid
  w.SwitchNodeView(QStringLiteral("Ｑ‧客廳‧木作工程"));
  QSignalSpy figures(&w.document(), &QuotationDocument::pageEndChanged);

  // 10 → 11 of 3500 on the leaf's first line: the quotation's total goes from 107400 to 110900.
  tavo::test::clickGridCell(pageOf(w).hfgQ(), 1, ColQty);
  tavo::test::typeIntoEditor(w, QStringLiteral("11"));
  ASSERT_EQ(pageOf(w).lbSumT()->text(), QStringLiteral("52900"));
  const PageEnd& p = w.document().pageEnd();
  EXPECT_GT(figures.count(), 0);
  EXPECT_EQ(p.linesTotal, QStringLiteral("110900"));
  EXPECT_EQ(p.designFee.base, QStringLiteral("110900"));
  EXPECT_EQ(p.designFee.amount, QStringLiteral("5545"));
  EXPECT_EQ(p.totalBeforeTax, QStringLiteral("136445"));
  EXPECT_EQ(p.tax, QStringLiteral("6822"));
  EXPECT_EQ(p.totalWithTax, QStringLiteral("143267"));
  // The panel shows the document's figures, and a save writes them.
  EXPECT_EQ(pageOf(w).txtDp()->text(), QStringLiteral("110900"));
  EXPECT_EQ(pageOf(w).txtDt()->text(), QStringLiteral("5545"));
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("136445"));
  EXPECT_EQ(pageOf(w).lbHtax()->text(), QStringLiteral("143267"));
  EXPECT_EQ(w.document().fileDataWithoutSwitch().tax.totalBeforeTax, QStringLiteral("136445"));
}

TEST_F(FrmQTest, PanelFieldsFollowTheirEntries) {
  frmQ& w = open();
  w.TogglePageEndPanel();
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("0"));
  // Design fee by ping.
  pageOf(w).Dop2()->setChecked(true);
  EXPECT_EQ(pageOf(w).lbd()->text(), QStringLiteral("坪"));
  pageOf(w).txtDp()->setText("30");
  pageOf(w).txtdx()->setText("3000");
  EXPECT_EQ(pageOf(w).txtDt()->text(), QStringLiteral("90000"));
  pageOf(w).ckD()->setChecked(true);
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("90000"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("94500"));
  // Emptying the rate empties the fee, which then counts 0.
  pageOf(w).txtdx()->clear();
  EXPECT_TRUE(pageOf(w).txtDt()->text().isEmpty());
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("0"));
  pageOf(w).txtdx()->setText("3000");
  // A rate typed and confirmed with Enter, or left by the focus, is formatted and counts.
  pageOf(w).cbTax()->setEditText("0.1");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(pageOf(w).cbTax()->lineEdit(), &enter);
  EXPECT_EQ(pageOf(w).cbTax()->currentText(), QStringLiteral("10%"));
  EXPECT_EQ(pageOf(w).lbTax()->text(), QStringLiteral("9000"));
  pageOf(w).cbTax()->setEditText("0.05");
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(pageOf(w).cbTax()->lineEdit(), &out);
  EXPECT_EQ(pageOf(w).cbTax()->currentText(), QStringLiteral("5%"));
  EXPECT_EQ(pageOf(w).lbTax()->text(), QStringLiteral("4500"));
  // Discount.
  pageOf(w).txtOff()->setText("-500");
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("94000"));
  // A grayed box (as a file may hold) changes nothing.
  pageOf(w).ckL()->setCheckState(Qt::PartiallyChecked);
  pageOf(w).txtOff()->setText("-1000");
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("94000"));
}

// Types `text` into `box` key by key over what it held (or pastes it, as Ctrl+V does), then Tab. A text
// refused keeps the focus in the box.
void enter(QLineEdit* box, const QString& text, bool paste = false) {
  box->setFocus();
  ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
  box->selectAll();
  if (paste) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(box->text(), text) << "pasted";
  } else {
    tavo::test::typeKeys(box, text);
  }
  QTest::keyClick(box, Qt::Key_Tab);
  QApplication::processEvents();
}

// The amount boxes of the page end read what is typed the way a print shows it; a text that is no amount
// is refused with a message and the box keeps its last good value. Typed key by key, left with Tab.
TEST_F(FrmQTest, PageEndAmountsAreReadAsTypedOrRefused) {
  QTemporaryDir files;
  frmQ& w = openMoneyLinesWithPageEnd(files);
  ASSERT_EQ(pageOf(w).lbHtax()->text(), QStringLiteral("580690"));
  const PageEnd& p = w.document().pageEnd();

  // The discount: shown as it counts, whole NT$, in the box, the document and 報價總價.
  const struct {
    const char* typed;
    const char* kept;  // the box and the document afterwards
    const char* quoted;
    bool refused;
  } discounts[] = {
      {"-1,234.56", "-1235", "579455", false}, {"1,000", "1000", "581690", false},
      {"１２３", "123", "580813", false},      {"-1234.56", "-1235", "579455", false},
      {"abc", "-1235", "579455", true},        {"-1,2", "-1235", "579455", true},
      {"1234－", "-1234", "579456", false},    {"", "", "580690", false},
  };
  for (const auto& c : discounts) {
    SCOPED_TRACE(c.typed);
    const std::size_t before = dialogs.shown().size();
    if (c.refused) dialogs.answer(Answer::OK);
    enter(pageOf(w).txtOff(), QString::fromUtf8(c.typed));
    EXPECT_EQ(pageOf(w).txtOff()->text(), QString::fromUtf8(c.kept));
    EXPECT_EQ(p.discount, QString::fromUtf8(c.kept));
    EXPECT_EQ(pageOf(w).lbApr()->text(), QString::fromUtf8(c.quoted));
    ASSERT_EQ(dialogs.shown().size(), before + (c.refused ? 1 : 0));
    if (c.refused) {
      EXPECT_EQ(dialogs.shown().back().prompt,
                QStringLiteral("「%1」不是數字，請輸入數字，例如 -1,234.56\r\n保留原來的值")
                    .arg(QString::fromUtf8(c.typed)));
    }
  }

  // The fee boxes: a design fee by 坪, its base and rate typed as printed.
  pageOf(w).Dop2()->setChecked(true);
  pageOf(w).ckD()->setChecked(true);
  const struct {
    QLineEdit* box;
    const char* typed;
    const char* kept;
    const char* fee;
  } fees[] = {
      {pageOf(w).txtDp(), "１２３", "123", ""},
      {pageOf(w).txtdx(), "1,000", "1000", "123000"},
      {pageOf(w).txtDp(), "12.5", "12.5", "12500"},
      {pageOf(w).txtDp(), "1,5", "12.5", "12500"},  // refused: a comma is never a decimal point
      {pageOf(w).txtdx(), "x", "1000", "12500"},
  };
  for (const auto& c : fees) {
    SCOPED_TRACE(c.typed);
    const bool refused = QString::fromUtf8(c.typed) != QString::fromUtf8(c.kept) &&
                         !tavo::text::readAmount(QString::fromUtf8(c.typed));
    if (refused) dialogs.answer(Answer::OK);
    enter(c.box, QString::fromUtf8(c.typed));
    EXPECT_EQ(c.box->text(), QString::fromUtf8(c.kept));
    EXPECT_EQ(pageOf(w).txtDt()->text(), QString::fromUtf8(c.fee));
  }
  EXPECT_EQ(p.designFee.base, QStringLiteral("12.5"));
  EXPECT_EQ(p.designFee.rate, QStringLiteral("1000"));
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("565538"));
  EXPECT_EQ(dialogs.pending(), 0);
}

// One limit for every amount and rate of the page end, twelve digits before the point, typed or pasted,
// digits too many to read included; a half-read text is no number. A rate reads as a factor or as the
// percentage a print writes. After a refusal the box keeps the focus with its old value selected, and
// while a text does not read as an amount the totals stay at the value the entry began with.
TEST_F(FrmQTest, PageEndAmountsKeepToOneLimitAndRatesReadAsPrinted) {
  QTemporaryDir files;
  frmQ& w = openMoneyLinesWithPageEnd(files);
  ASSERT_EQ(pageOf(w).lbHtax()->text(), QStringLiteral("580690"));
  pageOf(w).ckD()->setChecked(true);
  const PageEnd& p = w.document().pageEnd();
  ASSERT_EQ(p.designFee.base, QStringLiteral("553038"));

  const QString limit = QStringLiteral("整數部分最多 12 位數（999,999,999,999）\r\n保留原來的值");
  const QString nines(330, u'9');
  const QString discountNaN = QStringLiteral("」不是數字，請輸入數字，例如 -1,234.56\r\n保留原來的值");
  const QString rateNaN = QStringLiteral("」不是數字，請輸入比率，例如 4.5% 或 0.045\r\n保留原來的值");
  QLineEdit* const off = pageOf(w).txtOff();
  QLineEdit* const rate = pageOf(w).txtdx();
  QLineEdit* const base = pageOf(w).txtDp();
  QLineEdit* const tax = pageOf(w).cbTax()->lineEdit();
  const struct {
    QLineEdit* box;
    QString text;
    bool paste;
    const char* kept;  // the box and the document afterwards
    QString message;   // the refusal, empty when the text is taken
  } cases[] = {
      {off, "-999,999,999,999", false, "-999999999999", {}},
      {off, "-1,234.56", false, "-1235", {}},
      {off, "1,000,000,000,000", false, "-1235", "「1,000,000,000,000」太大，金額與比率的" + limit},
      {off, "1,000,000,000,000", true, "-1235", "「1,000,000,000,000」太大，金額與比率的" + limit},
      {off, "999,999,999,999", false, "-1235", "「999,999,999,999」使報價總價太大，金額的" + limit},
      // Digits past any number are too large, quoted by their head: the message never runs off the screen.
      {off, nines, true, "-1235", "「" + nines.left(20) + "…」太大，金額與比率的" + limit},
      {off, "-" + QString("999,").repeated(100) + "999", true, "-1235",
       "「-999,999,999,999,999…」太大，金額與比率的" + limit},
      {off, QString("no amount ").repeated(40), true, "-1235", "「no amount no amount …" + discountNaN},
      {off, "1.234,56", false, "-1235", "「1.234,56" + discountNaN},
      {rate, "4.5%", false, "0.045", {}},
      {rate, "4.5", false, "4.5", {}},
      {rate, "0.045", false, "0.045", {}},
      {rate, "4.5%%", false, "0.045", "「4.5%%" + rateNaN},
      {rate, "1,000,000,000,000", true, "0.045", "「1,000,000,000,000」太大，金額與比率的" + limit},
      {rate, "1,000,000,000%", false, "0.045", "「1,000,000,000%」使設計費太大，金額的" + limit},
      {base, "1,000,000,000,000", false, "553038", "「1,000,000,000,000」太大，金額與比率的" + limit},
      {tax, "1,000,000,000,000%", false, "5%", "「1,000,000,000,000%」太大，金額與比率的" + limit},
      {tax, "1,000,000,000%", false, "5%", "「1,000,000,000%」使稅金太大，金額的" + limit},
      {tax, nines + "%", true, "5%", "「" + nines.left(20) + "…」太大，金額與比率的" + limit},
      {rate, nines, true, "0.045", "「" + nines.left(20) + "…」太大，金額與比率的" + limit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString() + (c.paste ? " pasted" : " typed"));
    const std::size_t before = dialogs.shown().size();
    if (!c.message.isEmpty()) dialogs.answer(Answer::OK);
    enter(c.box, c.text, c.paste);
    EXPECT_EQ(c.box->text(), QString::fromUtf8(c.kept));
    const QString held = c.box == off    ? p.discount
                         : c.box == rate ? p.designFee.rate
                         : c.box == tax  ? p.taxRate
                                         : p.designFee.base;
    EXPECT_EQ(held, QString::fromUtf8(c.kept));
    ASSERT_EQ(dialogs.shown().size(), before + (c.message.isEmpty() ? 0 : 1));
    if (c.message.isEmpty()) {
      EXPECT_FALSE(c.box->hasFocus()) << "Tab moved on";
    } else {
      EXPECT_EQ(dialogs.shown().back().prompt, c.message);
      EXPECT_TRUE(c.box->hasFocus()) << "the focus stays in the refused box";
      EXPECT_EQ(c.box->selectedText(), c.box->text()) << "its text selected for the next try";
    }
  }
  // The figures the accepted texts left: a fee of 4.5% of the lines total, a discount of -1,235.
  EXPECT_EQ(pageOf(w).txtDt()->text(), QStringLiteral("24887"));
  EXPECT_EQ(pageOf(w).lbNtax()->text(), QStringLiteral("577925"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("605586"));

  // While typed, "1.234," reads as no amount: the totals show the value the entry began with, not 1.234.
  off->setFocus();
  off->selectAll();
  QStringList quoted;
  for (const char key : std::string("1.234,56")) {
    QTest::keyClick(off, key);
    quoted << pageOf(w).lbApr()->text();
  }
  EXPECT_EQ(quoted,
            QStringList({"606822", "606822", "606822", "606822", "606822", "605586", "605586", "605586"}));
  dialogs.answer(Answer::OK);
  QTest::keyClick(off, Qt::Key_Tab);
  EXPECT_EQ(off->text(), QStringLiteral("-1235"));
  EXPECT_EQ(pageOf(w).lbApr()->text(), QStringLiteral("605586"));
  EXPECT_EQ(dialogs.pending(), 0);
}

// Every amount box shows "-1,234,567.89" whole, minus sign included.
TEST_F(FrmQTest, EveryAmountBoxHoldsASevenDigitAmountWhole) {
  frmQ& w = open();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.TogglePageEndPanel();
  const QString amount = QStringLiteral("-1,234,567.89");
  for (QLineEdit* box :
       {pageOf(w).txtDp(), pageOf(w).txtdx(), pageOf(w).txtLp(), pageOf(w).txtlx(), pageOf(w).txtOff()}) {
    SCOPED_TRACE(box->objectName().toStdString());
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins());
    // QLineEdit keeps two pixels of its own on each side of the text.
    EXPECT_GE(contents.width() - 2 * 2, box->fontMetrics().horizontalAdvance(amount) + 1)
        << "box " << box->width() << " px";
  }
}

TEST_F(FrmQTest, NewQuotationResetsThePanelButKeepsTaxCheckAndFeeNames) {
  frmQ& w = open();
  pageOf(w).tD()->setText(QStringLiteral("規劃費"));
  pageOf(w).ckTax()->setChecked(false);
  pageOf(w).cbPe()[0]->setEditText(QStringLiteral("備註一"));
  pageOf(w).ckD()->setChecked(true);
  pageOf(w).Dop2()->setChecked(true);
  pageOf(w).txtDp()->setText("10");
  pageOf(w).txtdx()->setText("5");
  pageOf(w).txtOff()->setText("-1");
  w.NewQuotation();
  EXPECT_TRUE(pageOf(w).cbPe()[0]->currentText().isEmpty());
  EXPECT_FALSE(pageOf(w).ckD()->isChecked());
  EXPECT_TRUE(pageOf(w).Dop1()->isChecked());
  EXPECT_EQ(pageOf(w).lbd()->text(), QStringLiteral("元"));
  EXPECT_TRUE(pageOf(w).txtDp()->text().isEmpty());
  EXPECT_TRUE(pageOf(w).txtDt()->text().isEmpty());
  EXPECT_TRUE(pageOf(w).txtOff()->text().isEmpty());
  EXPECT_EQ(pageOf(w).cbTax()->currentText(), QStringLiteral("5%"));
  for (QLabel* l : {pageOf(w).lbNtax(), pageOf(w).lbTax(), pageOf(w).lbHtax(), pageOf(w).lbApr()})
    EXPECT_TRUE(l->text().isEmpty());
  EXPECT_FALSE(pageOf(w).ckTax()->isChecked());
  EXPECT_EQ(pageOf(w).tD()->text(), QStringLiteral("規劃費"));
}

}  // namespace
}  // namespace tavo::quotation::test

namespace tavo::quotation::test {
namespace {

// 計算設定 → 頁尾備註 opens the panel with the keys in its first note; chosen again, it closes it.
TEST_F(FrmQTest, ThePanelOpenedFromTheMenuTakesTheFocusInItsFirstField) {
  frmQ& w = open();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  pageOf(w).txtCn()->setFocus();
  pageOf(w).mPagend()->trigger();
  ASSERT_TRUE(pageOf(w).frmPe()->isVisible());
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == pageOf(w).cbPe()[0] || pageOf(w).cbPe()[0]->isAncestorOf(focus));
  pageOf(w).mPagend()->trigger();
  EXPECT_FALSE(pageOf(w).frmPe()->isVisible());
}

}  // namespace
}  // namespace tavo::quotation::test

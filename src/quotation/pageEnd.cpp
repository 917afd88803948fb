// The page-end panel of the quotation window: five notes, design and supervision fees by total or by
// ping, tax, discount and the totals. The totals are worked out from the whole quotation's lines, never
// from the total of a leaf that happens to be on view.
#include "quotation/pageEnd.h"

#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QValidator>
#include <algorithm>

#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"

namespace tavo::quotation {

using tavo::text::numberText;
using tavo::text::readNumber;
using tavo::text::roundHalfEven;

std::optional<PageEndTotals> computePageEndTotals(const PageEndInput& in) {
  auto bit = [](int v) { return v == 0 || v == 1; };
  if (!bit(in.designCounted) || !bit(in.supervisionCounted) || !bit(in.taxCounted)) return std::nullopt;
  PageEndTotals out;
  if (!in.designCounted && !in.supervisionCounted) {
    out.totalBeforeTax = in.linesTotal;
  } else {
    double n = readNumber(in.linesTotal);
    if (in.designCounted) n += readNumber(in.designFee);
    if (in.supervisionCounted) n += readNumber(in.supervisionFee);
    out.totalBeforeTax = numberText(n);
  }
  const double n = readNumber(out.totalBeforeTax);
  if (in.taxCounted) {
    const double r = in.taxRate.isEmpty() ? 0 : readNumber(in.taxRate.left(in.taxRate.size() - 1));
    out.tax = in.taxRate.isEmpty() ? QStringLiteral("0") : numberText(roundHalfEven(r / 100 * n));
    out.totalWithTax = numberText(roundHalfEven(in.taxRate.isEmpty() ? n : (1 + r / 100) * n));
    out.quotedTotal = numberText(readNumber(out.totalWithTax) + readNumber(in.discount));
  } else {
    // Without tax the tax figures are cleared, so no stale tax is shown or saved beside the total.
    out.quotedTotal = numberText(n + readNumber(in.discount));
  }
  return out;
}

QString feeAmount(const QString& base, const QString& rate) {
  if (rate.isEmpty()) return {};
  return numberText(readNumber(base) * readNumber(rate));
}

QString percentText(double fraction) {
  return numberText(roundHalfEven(fraction * 100)) + QStringLiteral("%");
}

std::optional<QString> formatTaxRateEntry(const QString& text) {
  bool ok = false;
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return percentText(v);
}

namespace {

// Enter and the loss of focus in the tax rate's text both confirm the typed rate.
class TaxRateWatcher : public QObject {
 public:
  TaxRateWatcher(QObject* parent, std::function<void()> entered)
      : QObject(parent), entered_(std::move(entered)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        entered_();
        return true;
      }
    } else if (e->type() == QEvent::FocusOut) {
      entered_();
    }
    return false;
  }

 private:
  std::function<void()> entered_;
};

// Drops one character from a field: the separator of the file line that the field is written into
// ("," in a fee line, ":" in the tax line), which would move every later field of that line when the
// file is read back.
class DropSeparator : public QValidator {
 public:
  DropSeparator(QWidget* field, QChar separator) : QValidator(field), field_(field), separator_(separator) {}
  State validate(QString& input, int& pos) const override {
    if (!input.contains(separator_)) return Acceptable;
    pos -= static_cast<int>(input.left(pos).count(separator_));
    input.remove(separator_);
    if (field_->hasFocus()) tavo::ui::beep();
    return Acceptable;
  }

 private:
  QWidget* field_;
  QChar separator_;
};

void dropSeparator(QLineEdit* field, QChar separator) {
  field->setValidator(new DropSeparator(field, separator));
}

}  // namespace

void frmQ::buildPageEnd() {
  frmPe = new QGroupBox(QStringLiteral("頁尾備註 設計 監工費"), client);
  frmPe->setObjectName(QStringLiteral("frmPe"));
  frmPe->setAutoFillBackground(true);  // it lies over the grid
  frmPe->hide();
  placeTwips(frmPe, 2100, 4000, 9690, 3960);

  for (int i = 0; i < 5; ++i) {
    cbPe[i] = new QComboBox(frmPe);
    cbPe[i]->setObjectName(QStringLiteral("cbPe(%1)").arg(i));
    cbPe[i]->setEditable(true);
    cbPe[i]->setInsertPolicy(QComboBox::NoInsert);
    placeTwips(cbPe[i], 120, 260 + i * 330, 9400, 300);
  }

  auto label = [&](QWidget* parent, const QString& text, int l, int t, int w) {
    auto* lb = new QLabel(text, parent);
    placeTwips(lb, l, t, w, 300);
    return lb;
  };
  auto feeRow = [&](int top, QCheckBox*& ck, const char* ckName, QLineEdit*& caption, const char* capName,
                    const QString& capText, QRadioButton*& byTotal, const char* totName,
                    QRadioButton*& byPing, const char* pingName, QLineEdit*& base, const char* baseName,
                    QLabel*& unit, const char* unitName, QLineEdit*& rate, const char* rateName, QLabel*& fee,
                    const char* feeName) {
    ck = new QCheckBox(frmPe);
    ck->setObjectName(QLatin1String(ckName));
    placeTwips(ck, 120, top, 260, 300);
    caption = new QLineEdit(capText, frmPe);
    caption->setObjectName(QLatin1String(capName));
    caption->setFrame(false);
    placeTwips(caption, 400, top, 800, 300);
    auto* options = new QFrame(frmPe);
    placeTwips(options, 1240, top - 30, 1900, 360);
    byTotal = new QRadioButton(QStringLiteral("依總價"), options);
    byTotal->setObjectName(QLatin1String(totName));
    placeTwips(byTotal, 0, 30, 950, 300);
    byPing = new QRadioButton(QStringLiteral("依坪數"), options);
    byPing->setObjectName(QLatin1String(pingName));
    placeTwips(byPing, 950, 30, 950, 300);
    byTotal->setChecked(true);
    base = new QLineEdit(frmPe);
    base->setObjectName(QLatin1String(baseName));
    placeTwips(base, 3200, top, 1300, 300);
    unit = label(frmPe, QStringLiteral("元"), 4540, top, 300);
    unit->setObjectName(QLatin1String(unitName));
    label(frmPe, QStringLiteral("X"), 4880, top, 200);
    rate = new QLineEdit(frmPe);
    rate->setObjectName(QLatin1String(rateName));
    placeTwips(rate, 5100, top, 1000, 300);
    label(frmPe, QStringLiteral("="), 6160, top, 200);
    fee = label(frmPe, QString(), 6380, top, 1500);
    fee->setObjectName(QLatin1String(feeName));
    fee->setFrameShape(QFrame::Box);
    fee->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  };
  feeRow(2000, ckD, "ckD", tD, "tD", QStringLiteral("設計費"), Dop1, "Dop1", Dop2, "Dop2", txtDp, "txtDp",
         lbd, "lbd", txtdx, "txtdx", txtDt, "txtDt");
  feeRow(2380, ckL, "ckL", tL, "tL", QStringLiteral("監工費"), Lop1, "Lop1", Lop2, "Lop2", txtLp, "txtLp",
         lbl, "lbl", txtlx, "txtlx", txtLt, "txtLt");

  auto figure = [&](QLabel*& lb, const char* name, int l, int t) {
    lb = label(frmPe, QString(), l, t, 1500);
    lb->setObjectName(QLatin1String(name));
    lb->setFrameShape(QFrame::Panel);
    lb->setFrameShadow(QFrame::Sunken);
    lb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  };
  label(frmPe, QStringLiteral("總    價:"), 120, 2840, 1000);
  figure(lbNtax, "lbNtax", 1140, 2840);
  label(frmPe, QStringLiteral("稅金"), 2800, 2840, 450);
  ckTax = new QCheckBox(frmPe);
  ckTax->setObjectName(QStringLiteral("ckTax"));
  ckTax->setChecked(true);
  placeTwips(ckTax, 3260, 2840, 260, 300);
  cbTax = new QComboBox(frmPe);
  cbTax->setObjectName(QStringLiteral("cbTax"));
  cbTax->setEditable(true);
  cbTax->setInsertPolicy(QComboBox::NoInsert);
  cbTax->setEditText(QStringLiteral("5%"));
  placeTwips(cbTax, 3540, 2840, 900, 300);
  figure(lbTax, "lbTax", 4500, 2840);
  label(frmPe, QStringLiteral("含稅總價:"), 120, 3220, 1000);
  figure(lbHtax, "lbHtax", 1140, 3220);
  label(frmPe, QStringLiteral("折扣:"), 2800, 3220, 700);
  txtOff = new QLineEdit(frmPe);
  txtOff->setObjectName(QStringLiteral("txtOff"));
  placeTwips(txtOff, 3540, 3220, 900, 300);
  label(frmPe, QStringLiteral("報價總價:"), 6200, 3220, 1000);
  figure(lbApr, "lbApr", 7220, 3220);

  // Set before the window's entry filter, which keeps them working after its own.
  for (QLineEdit* field : {tD, txtDp, txtdx, tL, txtLp, txtlx}) dropSeparator(field, u',');
  for (QLineEdit* field : {cbTax->lineEdit(), txtOff}) dropSeparator(field, u':');
}

void frmQ::ApplyPageEndRights() {
  // Fees, tax and totals are all worked out from the lines' prices: a user who may not see prices keeps
  // the notes only.
  for (QObject* child : frmPe->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && std::find(cbPe.begin(), cbPe.end(), w) == cbPe.end()) w->setVisible(!PricesHidden);
  }
}

bool frmQ::pageEndMuted() const { return LoadingFile || resettingPageEnd_; }

void frmQ::connectPageEnd() {
  auto recalc = [this] {
    if (!pageEndMuted()) RecalcPageEndTotals();
  };
  for (QCheckBox* box : {ckD, ckL, ckTax})
    connect(box, &QCheckBox::stateChanged, this, [box, recalc](int state) {
      // A grayed value comes only from a file; a click leaves it for good.
      if (state != Qt::PartiallyChecked) box->setTristate(false);
      recalc();
    });
  connect(cbTax, &QComboBox::activated, this, recalc);
  connect(txtOff, &QLineEdit::textChanged, this, recalc);
  connect(txtDp, &QLineEdit::textChanged, this, &frmQ::designFeeChanged);
  connect(txtdx, &QLineEdit::textChanged, this, &frmQ::designFeeChanged);
  connect(txtLp, &QLineEdit::textChanged, this, &frmQ::supervisionFeeChanged);
  connect(txtlx, &QLineEdit::textChanged, this, &frmQ::supervisionFeeChanged);
  connect(Dop1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) designBasisClicked();
  });
  connect(Dop2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) designBasisClicked();
  });
  connect(Lop1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) supervisionBasisClicked();
  });
  connect(Lop2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) supervisionBasisClicked();
  });
  cbTax->lineEdit()->installEventFilter(new TaxRateWatcher(this, [this] { taxRateEntered(); }));
}

void frmQ::designFeeChanged() {
  if (pageEndMuted()) return;
  txtDt->setText(feeAmount(txtDp->text(), txtdx->text()));
  RecalcPageEndTotals();
}

void frmQ::supervisionFeeChanged() {
  if (pageEndMuted()) return;
  txtLt->setText(feeAmount(txtLp->text(), txtlx->text()));
  RecalcPageEndTotals();
}

// The basis handlers run also while a file is read: the reader sets the basis before the base, so the
// file's base is what stays.
void frmQ::designBasisClicked() {
  if (Dop1->isChecked()) {
    lbd->setText(QStringLiteral("元"));
    if (!resettingPageEnd_) txtDp->setText(numberText(readNumber(quotationTotalText())));
  } else {
    lbd->setText(QStringLiteral("坪"));
  }
}

void frmQ::supervisionBasisClicked() {
  if (Lop1->isChecked()) {
    lbl->setText(QStringLiteral("元"));
    if (!resettingPageEnd_) txtLp->setText(numberText(readNumber(quotationTotalText())));
  } else {
    lbl->setText(QStringLiteral("坪"));
  }
}

void frmQ::taxRateEntered() {
  if (pageEndMuted()) return;
  if (const std::optional<QString> formatted = formatTaxRateEntry(cbTax->currentText()))
    cbTax->setEditText(*formatted);
  RecalcPageEndTotals();
}

QString frmQ::quotationTotalText() const {
  // The root's view as a flush would build it, on a copy: the node on view and its edits stay.
  QuotationModel copy = model();
  copy.SwitchNodeView(QuoteTree::RootKey);
  return copy.lineTotals().sum;
}

void frmQ::RecalcPageEndTotals() {
  if (recalcRunning_) return;
  recalcRunning_ = true;
  PageEndInput in;
  in.linesTotal = quotationTotalText();
  in.designCounted = checkValue(ckD);
  in.supervisionCounted = checkValue(ckL);
  in.taxCounted = checkValue(ckTax);
  in.designFee = txtDt->text();
  in.supervisionFee = txtLt->text();
  in.taxRate = cbTax->currentText();
  in.discount = txtOff->text();
  if (const std::optional<PageEndTotals> out = computePageEndTotals(in)) {
    lbNtax->setText(out->totalBeforeTax);
    lbTax->setText(out->tax);
    lbHtax->setText(out->totalWithTax);
    lbApr->setText(out->quotedTotal);
  }
  recalcRunning_ = false;
}

void frmQ::PageEndFollowLines() {
  if (pageEndMuted() || lbNtax->text().isEmpty()) return;
  const QString total = numberText(readNumber(quotationTotalText()));
  // A changed base recomputes its fee and the totals through its own handler.
  if (Dop1->isChecked() && txtDp->text() != total) txtDp->setText(total);
  if (Lop1->isChecked() && txtLp->text() != total) txtLp->setText(total);
  RecalcPageEndTotals();
}

void frmQ::ResetPageEndFields() {
  // The panel is emptied as a whole: the totals stay empty until the panel is opened or a field changes.
  resettingPageEnd_ = true;
  for (QComboBox* box : cbPe) box->setEditText(QString());
  ckD->setCheckState(Qt::Unchecked);
  ckL->setCheckState(Qt::Unchecked);
  Dop1->setChecked(true);
  lbd->setText(QStringLiteral("元"));
  txtDp->clear();
  txtdx->clear();
  txtDt->clear();
  Lop1->setChecked(true);
  lbl->setText(QStringLiteral("元"));
  txtLp->clear();
  txtlx->clear();
  txtLt->clear();
  lbNtax->clear();
  cbTax->setEditText(QStringLiteral("5%"));
  lbTax->clear();
  lbHtax->clear();
  txtOff->clear();
  lbApr->clear();
  resettingPageEnd_ = false;
}

void frmQ::TogglePageEndPanel() {
  // Placed as designed from the window's outer height, but never below the client area's bottom.
  const int top =
      std::min(outerHeightTwips() - heightTwips(frmPe) - 600, heightTwips(client) - heightTwips(frmPe));
  setTopTwips(frmPe, std::max(0, top));
  setLeftTwips(frmPe, leftTwips(tv) + widthTwips(tv) + widthTwips(fme));
  const bool show = frmPe->isHidden();
  frmPe->setVisible(show);
  frmPe->raise();
  if (show) {
    cmdPe->setText(QStringLiteral("頁尾備註 <<"));
    selectRoot();
    RecalcPageEndTotals();
  } else {
    cmdPe->setText(QStringLiteral("頁尾備註 >>"));
  }
  const QString total = numberText(readNumber(quotationTotalText()));
  if (Dop1->isChecked()) txtDp->setText(total);
  if (Lop1->isChecked()) txtLp->setText(total);
}

int checkValue(const QCheckBox* box) {
  switch (box->checkState()) {
    case Qt::Unchecked:
      return 0;
    case Qt::Checked:
      return 1;
    default:
      return 2;
  }
}

}  // namespace tavo::quotation

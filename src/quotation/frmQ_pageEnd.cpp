// The page-end panel of the quotation window: five notes, design and supervision fees by total or by
// ping, tax, discount and the totals. The panel shows the document's page end and writes its entries
// into it; the document works the figures out from the whole quotation's lines.
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"

namespace tavo::quotation {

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

// A number entry keeps the digits a double holds exactly; a key past them beeps and is dropped.
class DigitLimit : public QObject {
 public:
  DigitLimit(QObject* parent, QLineEdit* field) : QObject(parent), field_(field) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const QString typed = static_cast<QKeyEvent*>(e)->text();
    if (typed.isEmpty() || typed.front() < u' ') return false;
    return !tavo::ui::numberEntryFits(field_, typed);
  }

 private:
  QLineEdit* field_;
};

void limitDigits(QWidget* watched, QLineEdit* field) {
  watched->installEventFilter(new DigitLimit(watched, field));
}

// An amount box of the page end reads what is typed the way a print shows it (text::readAmount:
// "-1,234.56", "１２３", "1234-"). While typing, each text that reads as an amount goes to the document
// in plain decimal, so the totals follow and no file ever holds a typed separator; when the entry ends
// (Enter, Tab, leaving the box) the box shows its value so (`shown`), or, for a text that is no amount,
// says so and goes back to the value it had when the entry began.
class AmountEntry : public QObject {
 public:
  AmountEntry(QLineEdit* field, std::function<QString(double)> shown, std::function<void(const QString&)> set)
      : QObject(field), field_(field), shown_(std::move(shown)), set_(std::move(set)) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& t) {
      if (const std::optional<double> v = tavo::text::readAmount(t))
        set_(t.trimmed().isEmpty() ? QString() : tavo::text::numberText(*v));
    });
    connect(field, &QLineEdit::editingFinished, this, &AmountEntry::finish);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) good_ = field_->text();
    return false;
  }

 private:
  void finish() {
    const QString typed = field_->text();
    if (typed == good_) return;  // passed through, or put back: nothing new to read
    if (const std::optional<double> v = tavo::text::readAmount(typed)) {
      good_ = typed.trimmed().isEmpty() ? QString() : shown_(*v);
      field_->setText(good_);
      return;
    }
    // Put back first: the message takes the focus, which ends the entry once more.
    field_->setText(good_);
    set_(good_);
    tavo::ui::msgBox(QStringLiteral("「%1」不是數字，請輸入數字，例如 -1,234.56\r\n保留原來的值").arg(typed),
                     tavo::ui::Buttons::OK, tavo::ui::Icon::Exclamation, tavo::ui::kApplicationTitle);
  }

  QLineEdit* field_;
  std::function<QString(double)> shown_;
  std::function<void(const QString&)> set_;
  QString good_;
};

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

  // Set before the window's entry filter, which keeps them working after its own. Only a plain decimal of
  // an amount box reaches the file; the discount still drops the ":" of its file line as it is typed.
  for (QLineEdit* field : {tD, tL}) dropSeparator(field, u',');
  for (QLineEdit* field : {cbTax->lineEdit(), txtOff}) dropSeparator(field, u':');
  for (QLineEdit* field : {txtDp, txtdx, txtLp, txtlx, txtOff, cbTax->lineEdit()}) limitDigits(field, field);
  limitDigits(cbTax, cbTax->lineEdit());
}

void frmQ::ApplyPageEndRights() {
  // Fees, tax and totals are all worked out from the lines' prices: a user who may not see prices keeps
  // the notes only.
  for (QObject* child : frmPe->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w && std::find(cbPe.begin(), cbPe.end(), w) == cbPe.end()) w->setVisible(!PricesHidden());
  }
}

void frmQ::connectPageEnd() {
  using Fee = QuotationDocument::Fee;
  // Each entry writes into the document, never while the window is showing the document.
  auto write = [this](auto f) {
    return [this, f](auto&&... args) {
      if (!showingDocument_) f(args...);
    };
  };
  for (int i = 0; i < int(cbPe.size()); ++i)
    connect(cbPe[i], &QComboBox::editTextChanged, this,
            write([this, i](const QString& t) { document().setNote(i, t); }));
  auto counted = [this, write](QCheckBox* box, std::function<void(int)> set) {
    connect(box, &QCheckBox::stateChanged, this, [box, set, write](int state) {
      // A grayed value comes only from a file; a click leaves it for good.
      if (state != Qt::PartiallyChecked) box->setTristate(false);
      write([box, set] { set(checkValue(box)); })();
    });
  };
  counted(ckD, [this](int v) { document().setCounted(Fee::Design, v); });
  counted(ckL, [this](int v) { document().setCounted(Fee::Supervision, v); });
  counted(ckTax, [this](int v) { document().setTaxCounted(v); });
  connect(cbTax, &QComboBox::editTextChanged, this,
          write([this](const QString& t) { document().setTaxRateText(t); }));
  connect(cbTax, &QComboBox::activated, this,
          write([this](int) { document().chooseTaxRate(cbTax->currentText()); }));
  // The discount counts as its whole NT$; once typed, the box shows it so, as the prints do.
  new AmountEntry(
      txtOff, [](double v) { return tavo::text::numberText(tavo::text::roundHalfEven(v)); },
      write([this](const QString& t) { document().setDiscount(t); }));
  auto fee = [this, write](Fee which, QLineEdit* name, QRadioButton* byTotal, QRadioButton* byPing,
                           QLineEdit* base, QLineEdit* rate) {
    connect(name, &QLineEdit::textChanged, this,
            write([this, which](const QString& t) { document().setFeeName(which, t); }));
    new AmountEntry(base, tavo::text::numberText,
                    write([this, which](const QString& t) { document().setFeeBase(which, t); }));
    new AmountEntry(rate, tavo::text::numberText,
                    write([this, which](const QString& t) { document().setFeeRate(which, t); }));
    connect(byTotal, &QRadioButton::toggled, this, write([this, which](bool on) {
              if (on) document().setFeeBasis(which, true);
            }));
    connect(byPing, &QRadioButton::toggled, this, write([this, which](bool on) {
              if (on) document().setFeeBasis(which, false);
            }));
  };
  fee(Fee::Design, tD, Dop1, Dop2, txtDp, txtdx);
  fee(Fee::Supervision, tL, Lop1, Lop2, txtLp, txtlx);
  cbTax->lineEdit()->installEventFilter(new TaxRateWatcher(this, [this] {
    if (!showingDocument_) document().enterTaxRate();
  }));
}

void frmQ::showPageEnd() {
  ++showingDocument_;
  const PageEnd& p = document().pageEnd();
  auto text = [](auto* w, const QString& t) {
    if (w->text() != t) w->setText(t);
  };
  // An amount box being typed in keeps its spelling of the value the document holds ("1,234" for 1234).
  auto showAmount = [&](QLineEdit* box, const QString& t) {
    const std::optional<double> shown = tavo::text::readAmount(box->text());
    const std::optional<double> held = tavo::text::readAmount(t);
    if (box->text() == t || (shown && held && *shown == *held && !t.isEmpty() && !box->text().isEmpty()))
      return;
    box->setText(t);
  };
  auto check = [](QCheckBox* box, int v) {
    box->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
  };
  for (int i = 0; i < int(cbPe.size()); ++i)
    if (cbPe[i]->currentText() != p.notes[i]) cbPe[i]->setEditText(p.notes[i]);
  auto fee = [&](const FeeLine& f, QLineEdit* name, QRadioButton* byTotal, QRadioButton* byPing, QLabel* unit,
                 QLineEdit* base, QLineEdit* rate, QLabel* amount) {
    text(name, f.name);
    (f.byTotal ? byTotal : byPing)->setChecked(true);
    text(unit, f.byTotal ? QStringLiteral("元") : QStringLiteral("坪"));
    showAmount(base, f.base);
    showAmount(rate, f.rate);
    tavo::ui::showWholeText(amount, f.amount);
  };
  fee(p.designFee, tD, Dop1, Dop2, lbd, txtDp, txtdx, txtDt);
  fee(p.supervisionFee, tL, Lop1, Lop2, lbl, txtLp, txtlx, txtLt);
  check(ckD, p.designCounted);
  check(ckL, p.supervisionCounted);
  check(ckTax, p.taxCounted);
  if (cbTax->currentText() != p.taxRate) cbTax->setEditText(p.taxRate);
  showAmount(txtOff, p.discount);
  tavo::ui::showWholeText(lbNtax, p.totalBeforeTax);
  tavo::ui::showWholeText(lbTax, p.tax);
  tavo::ui::showWholeText(lbHtax, p.totalWithTax);
  tavo::ui::showWholeText(lbApr, p.quotedTotal);
  --showingDocument_;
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
    document().RecalcPageEndTotals();
  } else {
    cmdPe->setText(QStringLiteral("頁尾備註 >>"));
  }
  document().takeLinesTotalIntoBases();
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

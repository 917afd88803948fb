// The page-end panel of the quotation window: five notes, design and supervision fees by total or by
// ping, tax, discount and the totals. The panel shows the document's page end and writes its entries
// into it; the document works the figures out from the whole quotation's lines.
#include <QButtonGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>
#include <algorithm>

#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/quotetree.h"
#include "platform/ui/windows.h"
#include "quotation/frmQ.h"
#include "quotemodel/pageEnd.h"

namespace tavo::quotation {

namespace {

// Enter and the loss of focus in the tax rate's text both confirm the typed rate, once `fits` has taken
// it; a rate it refuses goes back to the text the entry began with (`good`). The drop-down holds the
// focus for its text and hands it the keys and focus changes past any filter on the text, so both are
// watched.
class TaxRateWatcher : public QObject {
 public:
  // `owner`: the window whose document the two functions work on.
  TaxRateWatcher(QObject* owner, QComboBox* box, std::function<bool(const QString& good)> fits,
                 std::function<void()> entered)
      : QObject(box),
        owner_(owner),
        ownerClass_(owner->metaObject()),
        field_(box->lineEdit()),
        fits_(std::move(fits)),
        entered_(std::move(entered)) {
    box->installEventFilter(this);
    field_->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    // Nothing while the window is being taken apart, which moves the focus too.
    if (owner_->metaObject() != ownerClass_) return false;
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        confirm();
        return true;
      }
    } else if (e->type() == QEvent::FocusOut) {
      confirm();
    } else if (e->type() == QEvent::FocusIn && !refusing_) {
      good_ = field_->text();
    }
    return false;
  }

 private:
  void confirm() {
    if (refusing_) return;
    refusing_ = true;
    const bool fits = fits_(good_);
    refusing_ = false;
    if (fits) entered_();
  }

  QObject* owner_;
  const QMetaObject* ownerClass_;
  QLineEdit* field_;
  std::function<bool(const QString&)> fits_;
  std::function<void()> entered_;
  QString good_;
  bool refusing_ = false;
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

// What an amount box of the page end reads and says when it refuses a text.
struct AmountKind {
  // The text's value: text::readAmount, or text::readRate for a rate.
  std::function<std::optional<double>(const QString&)> read;
  // The example the message gives, after "請輸入": "數字，例如 -1,234.56".
  std::function<QString()> example;
  // What the value would make too large to show whole, named ("設計費"), or empty when it fits.
  std::function<QString(double)> tooLarge = [](double) { return QString(); };
};

QString limitText() {
  return QStringLiteral("整數部分最多 %1 位數（%2）")
      .arg(tavo::text::kMaxAmountWholeDigits)
      .arg(QStringLiteral("999,999,999,999"));
}

// An amount box of the page end reads what is typed the way a print shows it (text::readAmount:
// "-1,234.56", "１２３", "1234-"; a rate also "4.5%"). While typing, a text that reads as a figure within
// the limit goes to the document in plain decimal, so the totals follow and no file ever holds a typed
// separator; any other text (half typed, "1.234,") gives the document back the value the entry began
// with, so the totals never show a half-read figure. When the entry ends (Enter, Tab, leaving the box)
// the box shows its value so (`shown`); a text that is no figure or is over the limit, typed or pasted,
// is refused with a message that says why, and the box goes back to the value it had when the entry
// began, keeping the focus with that text selected for the next try.
class AmountEntry : public QObject {
 public:
  AmountEntry(QLineEdit* field, AmountKind kind, std::function<QString(double)> shown,
              std::function<void(const QString&)> set)
      : QObject(field),
        field_(field),
        kind_(std::move(kind)),
        shown_(std::move(shown)),
        set_(std::move(set)) {
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this](const QString& t) {
      if (const std::optional<double> v = accepted(t)) {
        set_(t.trimmed().isEmpty() ? QString() : tavo::text::numberText(*v));
      } else if (field_->isModified()) {  // typed or pasted, not set by the program
        set_(documentText(good_));
      }
    });
    connect(field, &QLineEdit::editingFinished, this, &AmountEntry::finish);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && !refusing_) good_ = field_->text();
    return false;
  }

 private:
  std::optional<double> accepted(const QString& t) const {
    const std::optional<double> v = kind_.read(t);
    if (!v || !tavo::text::amountFits(*v) || !kind_.tooLarge(*v).isEmpty()) return std::nullopt;
    return v;
  }
  // The document's text for a text the box held: plain decimal, or empty.
  QString documentText(const QString& boxText) const {
    const std::optional<double> v = kind_.read(boxText);
    return boxText.trimmed().isEmpty() || !v ? QString() : tavo::text::numberText(*v);
  }

  void finish() {
    if (refusing_) return;
    const QString typed = field_->text();
    field_->setModified(false);
    if (typed == good_) return;  // passed through, or put back: nothing new to read
    const std::optional<double> v = kind_.read(typed);
    if (v && tavo::text::amountFits(*v) && kind_.tooLarge(*v).isEmpty()) {
      good_ = typed.trimmed().isEmpty() ? QString() : shown_(*v);
      field_->setText(good_);
      return;
    }
    const QString quoted = tavo::quotemodel::quotedEntry(typed);
    QString why;
    if (!v && !tavo::quotemodel::tooLargeToRead(kind_.read, typed)) {
      why = QStringLiteral("「%1」不是數字，請輸入%2").arg(quoted, kind_.example());
    } else if (!v || !tavo::text::amountFits(*v)) {
      why = QStringLiteral("「%1」太大，金額與比率的%2").arg(quoted, limitText());
    } else {
      why = QStringLiteral("「%1」使%2太大，金額的%3").arg(quoted, kind_.tooLarge(*v), limitText());
    }
    // Put back first, then say why; the message takes the focus, and the box takes it back with its
    // text selected, so the next try replaces it.
    refusing_ = true;
    field_->setText(good_);
    set_(documentText(good_));
    tavo::ui::msgBox(why + QStringLiteral("\r\n保留原來的值"), tavo::ui::Buttons::OK,
                     tavo::ui::Icon::Exclamation, tavo::ui::kApplicationTitle);
    field_->setFocus(Qt::OtherFocusReason);
    field_->selectAll();
    refusing_ = false;
  }

  QLineEdit* field_;
  AmountKind kind_;
  std::function<QString(double)> shown_;
  std::function<void(const QString&)> set_;
  QString good_;
  bool refusing_ = false;
};

}  // namespace

// Every amount box shows "-1,234,567.89" whole, its sign included, at any scale.
constexpr int kAmountBoxWidth = 1650;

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
    placeTwips(base, 3200, top, kAmountBoxWidth, 300);
    unit = label(frmPe, QStringLiteral("元"), 4890, top, 300);
    unit->setObjectName(QLatin1String(unitName));
    label(frmPe, QStringLiteral("X"), 5230, top, 200);
    rate = new QLineEdit(frmPe);
    rate->setObjectName(QLatin1String(rateName));
    placeTwips(rate, 5450, top, kAmountBoxWidth, 300);
    label(frmPe, QStringLiteral("="), 7160, top, 200);
    fee = label(frmPe, QString(), 7380, top, 1500);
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
  placeTwips(txtOff, 3540, 3220, kAmountBoxWidth, 300);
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
  const auto amountExample = [] { return QStringLiteral("數字，例如 -1,234.56"); };
  const AmountKind amount{tavo::text::readAmount, amountExample};
  // What a typed value would put past the limit, named, as the page end's own computation finds it: the
  // candidate is the document's page end with the value taken in (`take`).
  auto overLimit = [this](const std::function<void(PageEnd&)>& take, const PageEnd* from = nullptr) {
    const PageEnd& current = from ? *from : document().pageEnd();
    PageEnd candidate = current;
    take(candidate);
    const std::optional<tavo::quotemodel::PageEndFigure> figure =
        tavo::quotemodel::firstFigureOverLimit(current, candidate, document().quotationTotalText());
    return figure ? tavo::quotemodel::figureCaption(*figure, candidate) : QString();
  };
  // The discount counts as its whole NT$; once typed, the box shows it so, as the prints do.
  AmountKind discount = amount;
  discount.tooLarge = [overLimit](double v) {
    return overLimit([v](PageEnd& p) { p.discount = tavo::text::numberText(v); });
  };
  new AmountEntry(
      txtOff, discount, [](double v) { return tavo::text::numberText(tavo::text::roundHalfEven(v)); },
      write([this](const QString& t) { document().setDiscount(t); }));
  auto fee = [this, write, amount, overLimit](Fee which, QLineEdit* name, QRadioButton* byTotal,
                                              QRadioButton* byPing, QLineEdit* base, QLineEdit* rate) {
    connect(name, &QLineEdit::textChanged, this,
            write([this, which](const QString& t) { document().setFeeName(which, t); }));
    // The fee, base × rate, is a page-end amount as well: a base or rate that makes it too large to
    // show whole is refused like a figure over the limit.
    auto feeTooLarge = [which, overLimit](bool isBase) {
      return [which, overLimit, isBase](double v) {
        return overLimit([which, isBase, v](PageEnd& p) {
          FeeLine& f = which == Fee::Design ? p.designFee : p.supervisionFee;
          (isBase ? f.base : f.rate) = tavo::text::numberText(v);
        });
      };
    };
    AmountKind baseKind = amount;
    baseKind.tooLarge = feeTooLarge(true);
    new AmountEntry(base, baseKind, tavo::text::numberText,
                    write([this, which](const QString& t) { document().setFeeBase(which, t); }));
    // A rate of the total is a fraction, typed as the factor or as the percentage a print writes
    // ("0.045" or "4.5%"; a bare "4.5" is 4.5 times the base); by ping it is a price per ping.
    AmountKind rateKind{tavo::text::readRate, [byTotal] {
                          return byTotal->isChecked() ? QStringLiteral("比率，例如 4.5% 或 0.045")
                                                      : QStringLiteral("每坪金額，例如 3,000");
                        }};
    rateKind.tooLarge = feeTooLarge(false);
    new AmountEntry(rate, rateKind, tavo::text::numberText,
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
  // The tax rate keeps to the limit as well, and so does the tax it gives on 總價. A rate is typed as
  // the percentage ("5%") or as the fraction that Enter writes so ("0.05").
  new TaxRateWatcher(
      this, cbTax,
      [this, overLimit](const QString& good) {
        const QString typed = cbTax->currentText();
        const std::optional<double> fraction = tavo::text::readRate(typed);
        if (typed == good) return true;
        // Not a number: the totals read it as 0, as before; digits past any number are too large.
        const bool unreadable = !fraction && tavo::quotemodel::tooLargeToRead(tavo::text::readRate, typed);
        if (!fraction && !unreadable) return true;
        // The document already holds the typed text: the figures are judged against the rate the entry
        // began with, each rate as Enter would write it.
        const auto entered = [](const QString& t) {
          return tavo::quotemodel::formatTaxRateEntry(t).value_or(t);
        };
        PageEnd before = document().pageEnd();
        before.taxRate = entered(good);
        QString why;
        if (unreadable || !tavo::text::amountFits(*fraction * 100)) {
          why = QStringLiteral("「%1」太大，金額與比率的%2")
                    .arg(tavo::quotemodel::quotedEntry(typed), limitText());
        } else if (const QString figure = overLimit([&](PageEnd& p) { p.taxRate = entered(typed); }, &before);
                   !figure.isEmpty()) {
          why = QStringLiteral("「%1」使%2太大，金額的%3")
                    .arg(tavo::quotemodel::quotedEntry(typed), figure, limitText());
        } else {
          return true;
        }
        cbTax->setEditText(good);
        tavo::ui::msgBox(why + QStringLiteral("\r\n保留原來的值"), tavo::ui::Buttons::OK,
                         tavo::ui::Icon::Exclamation, tavo::ui::kApplicationTitle);
        cbTax->lineEdit()->setFocus(Qt::OtherFocusReason);
        // Once the focus change that asked has run its course: the text's own loss of focus, which the
        // drop-down hands it after this, clears a selection.
        QTimer::singleShot(0, cbTax->lineEdit(), [field = cbTax->lineEdit()] {
          if (field->hasFocus()) field->selectAll();
        });
        return false;
      },
      [this] {
        if (!showingDocument_) document().enterTaxRate();
      });
}

void frmQ::showPageEnd() {
  ++showingDocument_;
  const PageEnd& p = document().pageEnd();
  auto text = [](auto* w, const QString& t) {
    if (w->text() != t) w->setText(t);
  };
  // An amount box being typed in keeps its text: what it reads as is what the document holds, or, while
  // it reads as nothing yet, the document holds the value the entry began with. Otherwise a box keeps
  // its spelling of the value the document holds ("1,234" for 1234).
  auto showAmount = [&](QLineEdit* box, const QString& t) {
    if (box->hasFocus() && box->isModified()) return;
    const std::optional<double> shown = tavo::text::readRate(box->text());
    const std::optional<double> held = tavo::text::readRate(t);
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
  // The page scrolls to the open panel where the window is lower than it, and no further once it closes.
  Form_Resize();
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

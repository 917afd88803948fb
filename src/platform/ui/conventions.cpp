/*
 * Builds the program's input conventions from Qt validators and event filters. Line edits get an
 * EntryValidator that filters text before any validator they had, while multi-line boxes clean
 * inserted text from their document's change signal. The key and focus filters are single shared
 * objects parented to the application and installed on each field, so each one judges only the
 * event and the watched widget. applyFieldConventions walks a window's existing children and
 * installs these. Beeps are counted in a process-wide atomic, twips use the primary screen's
 * logical DPI, and the locale helpers rewrite CLDR's day-period letter for Qt's formatter.
 */
#include "platform/ui/conventions.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QValidator>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/text/numbers.h"
#include "platform/text/text.h"

namespace tavo::ui {
namespace {

std::atomic<int> beeps{0};

// With no primary screen the standard 96 DPI is used, so twipsPerPixelX() gives 1440 / 96 = 15.
double dpiX() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->logicalDotsPerInchX() : 96.0;
}

double dpiY() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->logicalDotsPerInchY() : 96.0;
}

// A grid cell also refuses the cell separator and every line break, including U+2028 and U+2029;
// any other code point must be one CP950 holds.
bool refused(char32_t cp, EntryKind kind) {
  if (kind == EntryKind::GridCell &&
      (cp == u'|' || cp == u'\r' || cp == u'\n' || cp == 0x2028 || cp == 0x2029))
    return true;
  return !text::isCp950CodePoint(cp);
}

// Keeps a field's text inside what its kind accepts; runs before a validator the field had already.
class EntryValidator : public QValidator {
 public:
  EntryValidator(QWidget* field, EntryKind kind, const QValidator* inner)
      : QValidator(field), field_(field), kind_(kind), inner_(inner) {}

  // The cursor moves back by the refused units before it. For a grid cell with "a|b|c" and pos 4,
  // left(4) = "a|b|" filters to "ab", so pos becomes 4 − 2 = 2. Text set while the field lacks
  // focus is filtered silently. The inner validator then sees only the filtered text.
  State validate(QString& input, int& pos) const override {
    bool dropped = false;
    const QString kept = filterEntryText(input, kind_, &dropped);
    if (dropped) {
      pos -= static_cast<int>(input.left(pos).size() - filterEntryText(input.left(pos), kind_).size());
      input = kept;
      if (field_ && field_->hasFocus()) beep();
    }
    return inner_ ? inner_->validate(input, pos) : Acceptable;
  }

  void fixup(QString& input) const override {
    if (inner_) inner_->fixup(input);
  }

 private:
  // QPointer turns a destroyed field or inner validator into null instead of a dangling pointer,
  // which both uses above check.
  QPointer<QWidget> field_;
  EntryKind kind_;
  QPointer<const QValidator> inner_;
};

// Multi-line boxes have no validator: take out what was just inserted and is refused.
template <class Edit>
void filterDocument(Edit* edit, EntryKind kind) {
  QTextDocument* doc = edit->document();
  // Shared by every copy of the lambda, so the guard set around insertText is seen by the nested
  // contentsChange that the replacement emits.
  auto busy = std::make_shared<bool>(false);
  QObject::connect(
      doc, &QTextDocument::contentsChange, edit, [edit, doc, kind, busy](int position, int, int added) {
        if (added <= 0 || *busy) return;
        QTextCursor cursor(doc);
        cursor.setPosition(position);
        // The end is clamped below characterCount(), which includes the document's closing
        // paragraph separator that a cursor cannot select.
        cursor.setPosition(std::min(position + added, doc->characterCount() - 1), QTextCursor::KeepAnchor);
        QString inserted = cursor.selectedText();
        inserted.replace(QChar(0x2029), u'\n');  // paragraph breaks come as U+2029
        bool dropped = false;
        const QString kept = filterEntryText(inserted, kind, &dropped);
        if (!dropped) return;
        *busy = true;  // the replacement itself changes the document again
        // Replaces the selected inserted range with the kept text, so text that was already there
        // stays untouched.
        cursor.insertText(kept);
        *busy = false;
        if (edit->hasFocus()) beep();
      });
}

// A plain Enter (Return or the keypad's Enter, no other modifier).
bool isPlainEnter(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<const QKeyEvent*>(event);
  // Masking KeypadModifier lets the keypad's Enter count as plain, while Shift+Enter or
  // Ctrl+Return fail the test.
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
         (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterFilter : public QObject {
 public:
  using QObject::QObject;
  // Returning true consumes the Enter, so the field's own Return handling never runs; only the
  // synthesized Tab reaches it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!isPlainEnter(event)) return false;
    // The same way a Tab reaches the field, so the window's focus chain decides where it goes.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(watched, &tab);
    return true;
  }
};

class EnterClicksFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // A disabled button lets Enter through unhandled.
    if (!isPlainEnter(event) || !button || !button->isEnabled()) return false;
    button->click();
    return true;
  }
};

class NumberKeys : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    // Keys with no printable text, or with Ctrl, Alt or Meta held, pass untouched.
    if (typed.isEmpty() || typed.front() < u' ' || typed.front() == QChar(0x7f) ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
      return false;  // Enter, Backspace, Delete, the arrows and the shortcuts
    // One character outside digits and "." beeps and consumes the whole key. Otherwise a QLineEdit
    // drops the key only when numberEntryFits refuses it, and that function beeps.
    for (const QChar c : typed)
      if (!((c >= u'0' && c <= u'9') || c == u'.')) {
        beep();
        return true;
      }
    auto* field = qobject_cast<QLineEdit*>(watched);
    return field && !numberEntryFits(field, typed);
  }
};

// The pattern with every unquoted run of "B" (CLDR's day period) as "AP".
QString withQtDayPeriod(const QString& pattern) {
  // For "Bh:mm" the result is "APh:mm", and a run "BBBB" also becomes a single "AP". A quote
  // toggles the quoted state, so a B inside quotes is copied as text. The quote character itself
  // is copied too.
  QString out;
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern.at(i);
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u'B') {
      out += c;
      continue;
    }
    while (i + 1 < pattern.size() && pattern.at(i + 1) == u'B') ++i;
    out += QStringLiteral("AP");
  }
  return out;
}

class SelectAllFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn) return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus returning from a popup or from window activation keeps the existing selection instead
    // of reselecting.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
    QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
    if (auto* combo = qobject_cast<QComboBox*>(watched)) edit = combo->lineEdit();
    if (!edit) return false;
    if (reason == Qt::MouseFocusReason) {
      // The press that gave the focus places the cursor after this event; select once it is done.
      QTimer::singleShot(0, edit, [e = QPointer<QLineEdit>(edit)] {
        if (e && e->hasFocus()) e->selectAll();
      });
    } else {
      edit->selectAll();
    }
    // Always false, so the widget still handles its own FocusIn.
    return false;
  }
};

template <class Filter>
Filter* sharedFilter() {
  // One instance per filter type, parented to qApp. If it is ever deleted, the QPointer reads null
  // and a new one is made.
  static QPointer<Filter> f;
  if (!f) f = new Filter(qApp);
  return f;
}

bool isTextField(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // The line edits inside combo and spin boxes belong to those.
    QWidget* p = edit->parentWidget();
    // These inner line edits are reached through their combo box, whose own lineEdit() the filters
    // use.
    return !(qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p));
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->isEditable();
  return false;
}

}  // namespace

void beep() {
  ++beeps;
  QApplication::beep();
}

int beepCount() { return beeps.load(); }

double twipsPerPixelX() { return 1440.0 / dpiX(); }
double twipsPerPixelY() { return 1440.0 / dpiY(); }
// std::lround rounds halfway away from zero. At 96 DPI, 100 twips gives 6.67, which rounds to 7
// pixels, and 7 pixels gives 105 twips, so a round trip can drift.
int twipsToPixelsX(double twips) { return static_cast<int>(std::lround(twips * dpiX() / 1440.0)); }
int twipsToPixelsY(double twips) { return static_cast<int>(std::lround(twips * dpiY() / 1440.0)); }
int pixelsToTwipsX(int pixels) { return static_cast<int>(std::lround(pixels * 1440.0 / dpiX())); }
int pixelsToTwipsY(int pixels) { return static_cast<int>(std::lround(pixels * 1440.0 / dpiY())); }

QString filterEntryText(const QString& text, EntryKind kind, bool* dropped) {
  if (dropped) *dropped = false;
  const bool gridChars =
      kind == EntryKind::GridCell && (text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n') ||
                                      text.contains(QChar(0x2028)) || text.contains(QChar(0x2029)));
  // Fast path: text that needs no change is returned as it is, and `dropped` stays false.
  if (!gridChars && text::fitsCp950(text)) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    // A valid surrogate pair is judged and kept or dropped as one code point. A lone surrogate is
    // judged as its own unit.
    const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    const char32_t cp = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
    const qsizetype len = pair ? 2 : 1;
    if (refused(cp, kind)) {
      if (dropped) *dropped = true;
    } else {
      out += text.mid(i, len);
    }
    i += len;
  }
  return out;
}

void installEntryFilter(QWidget* field, EntryKind kind) {
  QLineEdit* edit = qobject_cast<QLineEdit*>(field);
  if (auto* combo = qobject_cast<QComboBox*>(field)) {
    edit = combo->lineEdit();
    combo->setInsertPolicy(QComboBox::NoInsert);
  }
  if (edit) {
    // A field already filtered keeps its first validator and kind, so a second call neither stacks
    // validators nor changes the kind.
    if (dynamic_cast<const EntryValidator*>(edit->validator())) return;
    // The new validator is parented to the edit and wraps whatever validator the edit had before.
    edit->setValidator(new EntryValidator(edit, kind, edit->validator()));
    // A text set before the filter came is filtered now, as a later one would be.
    const QString kept = filterEntryText(edit->text(), kind);
    if (kept != edit->text()) edit->setText(kept);
    return;
  }
  // A widget that is neither a line edit, a combo box with a line edit, nor a text box is left
  // unchanged.
  if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) return filterDocument(plain, kind);
  if (auto* rich = qobject_cast<QTextEdit*>(field)) return filterDocument(rich, kind);
}

bool numberEntryFits(const QLineEdit* field, const QString& typed) {
  // Builds the text as the key would leave it. With "123", the cursor at 1 and "9" typed, the
  // result is "1923"; a selection is removed first and the typed text goes at its start.
  QString after = field->text();
  int at = field->cursorPosition();
  if (field->hasSelectedText()) {
    at = field->selectionStart();
    after.remove(at, field->selectedText().size());
  }
  after.insert(at, typed);
  if (text::significantDigits(after) <= text::kMaxSignificantDigits) return true;
  beep();
  return false;
}

void takeNumbersOnly(QLineEdit* field) { field->installEventFilter(sharedFilter<NumberKeys>()); }

void enterMovesToNextField(QWidget* field) { field->installEventFilter(sharedFilter<EnterFilter>()); }

void selectAllOnFocus(QWidget* field) { field->installEventFilter(sharedFilter<SelectAllFilter>()); }

bool isContextMenuKey(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // The Menu key counts only without modifiers, and F10 only with Shift alone; the keypad flag is
  // ignored for both.
  if (event->key() == Qt::Key_Menu) return mods == Qt::NoModifier;
  return event->key() == Qt::Key_F10 && mods == Qt::ShiftModifier;
}

namespace {
// The menu's own Down key highlights its first enabled entry without opening the entry's submenu.
void highlightFirstEntry(QMenu* menu) {
  // Skipped when the menu is gone, hidden, or already has an active entry, so a user's earlier
  // choice is not moved.
  if (!menu || !menu->isVisible() || menu->activeAction()) return;
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(menu, &down);
}

class FirstEntryHighlighter : public QObject {
 public:
  using QObject::QObject;
  ~FirstEntryHighlighter() override {
    // Menus whose deferred highlight has not yet run are highlighted now, for example when the
    // MenuFromKeyboard scope ends before the event loop turns.
    for (const QPointer<QMenu>& menu : std::as_const(shown_)) highlightFirstEntry(menu);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Installed on the application, so this sees the Show event of every object; only QMenu is
    // acted on.
    if (event->type() != QEvent::Show) return false;
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu) return false;
    const QList<QAction*> entries = menu->actions();
    // Only the first visible, enabled, non-separator entry is considered, and the loop stops
    // there.
    for (QAction* a : entries)
      if (!a->isSeparator() && a->isVisible() && a->isEnabled()) {
        // A menu showing with an active entry opens that entry's submenu at once: an entry with a
        // submenu is highlighted once the menu shows, when the opening returns or, for a menu that
        // runs its own loop, from that loop.
        if (!a->menu()) {
          menu->setActiveAction(a);
        } else {
          shown_ << menu;
          QTimer::singleShot(0, menu, [menu] { highlightFirstEntry(menu); });
        }
        break;
      }
    return false;
  }

 private:
  QList<QPointer<QMenu>> shown_;
};
}  // namespace

MenuFromKeyboard::MenuFromKeyboard() : watcher_(new FirstEntryHighlighter) {
  QCoreApplication::instance()->installEventFilter(watcher_);
}

// Deleting the watcher removes its application-wide filter, so menus shown afterwards open with no
// active entry.
MenuFromKeyboard::~MenuFromKeyboard() { delete watcher_; }

void enterPressesButtons(QWidget* window) {
  // Only buttons that exist at this call are covered; buttons added later need another call.
  const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
  for (QAbstractButton* b : buttons)
    if (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b))
      b->installEventFilter(sharedFilter<EnterClicksFilter>());
}

namespace {
// A control given the focus by the keyboard's reasons (Tab, Ctrl+Tab, a shortcut) shows it as a Tab
// press would: the style draws its focus mark only in a window marked as moved through by the keyboard,
// and a focus set by the program (Ctrl+Tab out of a grid) leaves that mark unset.
class KeyboardFocusShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
      return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
      w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
      // Repaints the newly focused widget so its focus mark shows at once instead of on the next
      // paint.
      w->update();
    }
    return false;
  }
};
}  // namespace

void showKeyboardFocusMarks(QObject* app) {
  // One KeyboardFocusShown child per application object, so repeated calls install no second
  // filter.
  for (QObject* child : app->children())
    if (dynamic_cast<KeyboardFocusShown*>(child)) return;
  app->installEventFilter(new KeyboardFocusShown(app));
}

void applyFieldConventions(QWidget* window, const QList<QWidget*>& except) {
  enterPressesButtons(window);
  const QList<QWidget*> children = window->findChildren<QWidget*>();
  for (QWidget* w : children) {
    // Excluded widgets get none of the conventions, not even the entry filter.
    if (except.contains(w)) continue;
    // Single-line fields get all three conventions, while multi-line boxes get only the entry
    // filter, so Enter still breaks a line in them.
    if (isTextField(w)) {
      installEntryFilter(w);
      enterMovesToNextField(w);
      selectAllOnFocus(w);
    } else if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
      installEntryFilter(w);
    }
  }
}

QLocale chineseLocale() {
  QLocale locale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
  // Without group separators, numbers the locale formats never gain thousands marks, and parsing
  // rejects them.
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

bool installTranslations(QCoreApplication& app) {
  // The default locale is set even when the translation file then fails to load.
  QLocale::setDefault(chineseLocale());
  // Parented to the app so it lives as long as the application; when loading fails it is deleted
  // at once and nothing is installed.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

QString dateTimeFormat(const QLocale& locale, QLocale::FormatType type) {
  // The locale's pattern goes through withQtDayPeriod, so a Taiwan short format such as "Bh:mm"
  // reaches Qt as "APh:mm".
  return withQtDayPeriod(locale.dateTimeFormat(type));
}

QString timeFormat(const QLocale& locale, QLocale::FormatType type) {
  return withQtDayPeriod(locale.timeFormat(type));
}

}  // namespace tavo::ui

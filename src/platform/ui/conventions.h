#pragma once
// Conventions every window of the program follows, built once here: the beep, twips, the text that entry
// fields accept, Enter moving to the next field, fields selecting their text on focus, and Qt's own texts
// in Traditional Chinese.
//
// Change events: a control set by the program must run its change handler exactly as a user's change
// would, and only when the value changes. Connect the signals Qt emits for both and only on a real change:
// text boxes `textChanged` (never `textEdited`), editable combo boxes `editTextChanged`, list choices
// `currentIndexChanged`, check boxes and option buttons `toggled` (never `clicked`), date pickers
// `valueChanged`, tab controls `tabClick`.
#include <QList>
#include <QLocale>
#include <QString>

class QCoreApplication;
class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

namespace tavo::ui {

// The system's beep (QApplication::beep). Every call is counted so tests can see a refusal.
void beep();
int beepCount();

// Twips (1/1440 inch) against the screen's logical resolution, as the windows give their sizes.
double twipsPerPixelX();
double twipsPerPixelY();
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);

// What an entry field accepts. Every field takes only characters CP950 can hold (files and databases hold
// Big5); a grid cell editor further never takes "|" (the quotation file's cell separator) or a line break.
enum class EntryKind { Field, GridCell };

// `text` without the characters `kind` refuses; `dropped` tells whether any were removed.
QString filterEntryText(const QString& text, EntryKind kind, bool* dropped = nullptr);

// Makes a text box (QLineEdit), an editable combo box (call after setEditable(true)) or a multi-line box
// (QPlainTextEdit, QTextEdit) drop what `kind` refuses, whether typed, pasted or set by the program,
// with a beep when the field has the focus. A validator the field already has keeps working after it.
// An editable combo box never adds its typed text to its list: its list is what the program put there.
void installEntryFilter(QWidget* field, EntryKind kind = EntryKind::Field);

// A number entry keeps at most text::kMaxSignificantDigits significant digits (what a double holds): true
// when `typed`, put into `field` as a key press would (over its selection, at its cursor), stays within
// them; otherwise beeps and returns false, and the caller drops the key.
bool numberEntryFits(const QLineEdit* field, const QString& typed);

// A text box for a number, as the program's number boxes are: digits and "." are typed, within what
// numberEntryFits allows; any other character beeps and is dropped. A text the program sets is shown
// as it is.
void takeNumbersOnly(QLineEdit* field);

// Enter (Return or the keypad's Enter) in `field` moves the focus to the next field, as Tab does.
void enterMovesToNextField(QWidget* field);
// A text box or editable combo box that gets the focus selects its whole text.
void selectAllOnFocus(QWidget* field);
// Enter (Return or the keypad's Enter) on a focused push or tool button inside `window` presses it, as
// the space bar does.
void enterPressesButtons(QWidget* window);
// The keys that ask for the focused item's context menu: the Menu key and Shift+F10. A control that has a
// menu handles them itself, so the menu opens under every platform and from test key events alike.
bool isContextMenuKey(const QKeyEvent* event);
// While one lives, every pop-up menu that shows highlights its first enabled entry, so Enter chooses it
// and the arrows walk on from it: made around the opening of a menu the keyboard asked for.
class MenuFromKeyboard {
 public:
  MenuFromKeyboard();
  ~MenuFromKeyboard();
  MenuFromKeyboard(const MenuFromKeyboard&) = delete;
  MenuFromKeyboard& operator=(const MenuFromKeyboard&) = delete;

 private:
  QObject* watcher_;
};

// Applies the three rules above to every text box and editable combo box inside `window`, and the entry
// filter to its multi-line boxes, except for the widgets in `except` (editors with Enter handling of
// their own); and Enter presses its buttons. Call once the window's controls exist.
void applyFieldConventions(QWidget* window, const QList<QWidget*>& except = {});

// From now on a control of `app` that the keyboard moves the focus to (Tab, a shortcut, or the program's
// own Ctrl+Tab) shows the style's focus mark.
void showKeyboardFocusMarks(QObject* app);

// Qt's own texts in Traditional Chinese: loads Qt's translations (message box and dialog buttons, text
// box context menus) into `app` and makes Traditional Chinese (Taiwan) the default locale, which names
// the days and months of calendars and the file types of file dialogs. Numbers stay as the program
// writes them everywhere: the locale takes no group separators, and the program never reads or writes
// a number through the locale. False when the translation file is missing.
bool installTranslations(QCoreApplication& app);

// The default locale installTranslations sets.
QLocale chineseLocale();

// The date and time pattern of `locale` in a form Qt's formatter reads. Taiwan's patterns name the day
// period with CLDR's "B" ("Bh:mm"), a letter Qt does not know: it printed the "B" itself and lost
// 上午/下午 ("B9:35"). Qt's own AM/PM text ("AP") takes its place.
QString dateTimeFormat(const QLocale& locale, QLocale::FormatType type = QLocale::ShortFormat);
QString timeFormat(const QLocale& locale, QLocale::FormatType type = QLocale::ShortFormat);

}  // namespace tavo::ui

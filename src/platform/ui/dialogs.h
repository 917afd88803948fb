#pragma once
// Every message box, input box and file dialog of the program goes through one Dialogs object, so a test
// can answer them in advance (ScriptedDialogs) and no modal dialog ever waits for a person in a test.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

#include "platform/text/paths.h"

namespace tavo::ui {

// The title every box shows when its caller gives none.
using text::kApplicationTitle;

// What a desktop's title bar takes beside a title: its icon, its buttons and their margins. A message
// box is at least its title's width and this wide, so its title shows whole.
inline constexpr int kTitleBarButtonsWidth = 160;

enum class Buttons { OK, OKCancel, YesNo, YesNoCancel };
enum class Icon { None, Critical, Question, Exclamation, Information };
// Which of the box's buttons, counted from the left, takes Enter.
enum class DefaultButton { First, Second, Third };
enum class Answer { OK, Cancel, Yes, No };

// The buttons of a box, left to right.
QList<Answer> buttonAnswers(Buttons buttons);
// The answer of the default button; the first button when the box has fewer buttons than asked for.
Answer defaultAnswer(Buttons buttons, DefaultButton defaultButton);

// One entry of a file dialog's type list: what the user reads and the patterns it lists ("*.tvo",
// "tavo3.mdb", several separated by ";").
struct FileFilter {
  QString description;
  QString patterns;
  bool operator==(const FileFilter&) const = default;
};

// Reads a filter text of the form "description|patterns|description|patterns...", as the windows give it.
QList<FileFilter> parseFileFilter(const QString& filterText);

struct FileDialogRequest {
  QString title;   // empty: the toolkit's own caption
  QString folder;  // initial folder; empty: the current one
  QList<FileFilter> filters;
  int filterIndex = 1;  // 1-based entry of `filters` selected at start
  QString fileName;     // preset file name, without folder
  // Save dialogs: the extension a name typed without one gets before the dialog checks whether it
  // exists; empty: the extension of the chosen file type when that type lists one kind ("*.tvo").
  QString defaultSuffix;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // An application-modal message box. An empty title shows kApplicationTitle. The prompt may hold line
  // breaks ("\r\n" or "\n"). Returns the button chosen; closing a box that has Cancel answers Cancel.
  virtual Answer messageBox(const QString& prompt, Buttons buttons, Icon icon, DefaultButton defaultButton,
                            const QString& title) = 0;
  // A one-line input box (OK and Cancel). Returns the typed text, or "" when cancelled.
  virtual QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
  // Open and save dialogs; std::nullopt when the user cancels, so the caller can tell a cancel apart.
  virtual std::optional<QString> openFile(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> saveFile(const FileDialogRequest& request) = 0;
};

// The dialogs the program uses now: the Qt ones unless a test (or anyone) installed others.
Dialogs& dialogs();
// Installs `d` for the whole process (nullptr: back to the Qt dialogs); returns the one it replaces. The
// caller keeps ownership.
Dialogs* setDialogs(Dialogs* d);

// Short forms in the order the windows speak them.
Answer msgBox(const QString& prompt, Buttons buttons = Buttons::OK, Icon icon = Icon::None,
              const QString& title = {}, DefaultButton defaultButton = DefaultButton::First);
QString inputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});

// While one lives, the dialogs the program opens belong to `window`: they open centred over it. A
// message of OK alone said while `window` is not shown yet (as it opens) comes over it once it is shown;
// the caller goes on at once with the answer OK. Such a message is never dropped: where the window is
// destroyed or closed first, or is still not shown once the event loop turns after this scope ends, it
// opens over the active window or centred on the screen.
class DialogOwner {
 public:
  explicit DialogOwner(QWidget* window);
  ~DialogOwner();
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;

 private:
  QWidget* window_;
};

// The real dialogs: Qt's message box, input dialog and file dialog, application-modal, parented to the
// window of the innermost DialogOwner, else the active window.
class QtDialogs : public Dialogs {
 public:
  Answer messageBox(const QString& prompt, Buttons buttons, Icon icon, DefaultButton defaultButton,
                    const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
  std::optional<QString> openFile(const FileDialogRequest& request) override;
  std::optional<QString> saveFile(const FileDialogRequest& request) override;
};

}  // namespace tavo::ui

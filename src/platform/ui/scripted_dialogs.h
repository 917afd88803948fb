#pragma once
// A Dialogs for tests: answers the dialogs a test queued, in order, and records every dialog shown. A
// dialog that nothing was queued for, or of another kind than the next reply, is recorded and then
// raises UnexpectedDialog, so a test fails at once instead of waiting for a person.
#include <deque>
#include <stdexcept>
#include <variant>
#include <vector>

#include "platform/ui/dialogs.h"

namespace tavo::ui {

class UnexpectedDialog : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { MessageBox, InputBox, OpenFile, SaveFile };

  // What a dialog showed. Fields that do not belong to its kind keep their defaults.
  struct Shown {
    Kind kind = Kind::MessageBox;
    QString title;   // as shown: an empty title of a message or input box becomes kApplicationTitle
    QString prompt;  // message and input boxes
    Icon icon = Icon::None;
    Buttons buttons = Buttons::OK;
    DefaultButton defaultButton = DefaultButton::First;
    QString defaultText;        // input box
    FileDialogRequest request;  // file dialogs
    Answer defaultAnswer() const { return tavo::ui::defaultAnswer(buttons, defaultButton); }
  };

  // Replies, consumed in the order queued. Each returns *this so a script reads as one chain.
  ScriptedDialogs& answer(Answer a);             // next message box
  ScriptedDialogs& type(const QString& text);    // next input box: OK with this text
  ScriptedDialogs& cancelInput();                // next input box: Cancel
  ScriptedDialogs& choose(const QString& path);  // next open or save dialog
  ScriptedDialogs& cancelFile();                 // next open or save dialog: Cancel

  const std::vector<Shown>& shown() const { return shown_; }
  const Shown& last() const;  // throws when nothing was shown
  // Prompts of the message boxes shown, in order.
  QStringList messages() const;
  // Replies queued but not yet used.
  int pending() const { return static_cast<int>(replies_.size()); }
  void clear();

  Answer messageBox(const QString& prompt, Buttons buttons, Icon icon, DefaultButton defaultButton,
                    const QString& title) override;
  QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
  std::optional<QString> openFile(const FileDialogRequest& request) override;
  std::optional<QString> saveFile(const FileDialogRequest& request) override;

 private:
  struct InputReply {
    std::optional<QString> text;
  };
  struct FileReply {
    std::optional<QString> path;
  };
  using Reply = std::variant<Answer, InputReply, FileReply>;
  template <class T>
  T take(const Shown& s);
  std::optional<QString> file(Kind kind, const FileDialogRequest& request);

  std::deque<Reply> replies_;
  std::vector<Shown> shown_;
};

// Installs a ScriptedDialogs for the lifetime of this object and restores what was there before.
class ScopedScriptedDialogs : public ScriptedDialogs {
 public:
  ScopedScriptedDialogs() : previous_(setDialogs(this)) {}
  ~ScopedScriptedDialogs() override { setDialogs(previous_); }
  ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
  ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;

 private:
  Dialogs* previous_;
};

}  // namespace tavo::ui

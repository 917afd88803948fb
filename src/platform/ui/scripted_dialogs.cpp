#include "platform/ui/scripted_dialogs.h"

namespace tavo::ui {
namespace {

const char* kindName(ScriptedDialogs::Kind k) {
  switch (k) {
    case ScriptedDialogs::Kind::MessageBox:
      return "message box";
    case ScriptedDialogs::Kind::InputBox:
      return "input box";
    case ScriptedDialogs::Kind::OpenFile:
      return "open dialog";
    case ScriptedDialogs::Kind::SaveFile:
      return "save dialog";
  }
  // Reached only for a value outside the four enumerators.
  return "dialog";
}

std::string describe(const ScriptedDialogs::Shown& s) {
  std::string d = std::string(kindName(s.kind)) + " \"" + s.title.toStdString() + "\"";
  if (!s.prompt.isEmpty()) d += ": " + s.prompt.toStdString();
  return d;
}

}  // namespace

ScriptedDialogs& ScriptedDialogs::answer(Answer a) {
  replies_.push_back(a);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::type(const QString& text) {
  replies_.push_back(InputReply{text});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelInput() {
  replies_.push_back(InputReply{std::nullopt});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::choose(const QString& path) {
  replies_.push_back(FileReply{path});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelFile() {
  replies_.push_back(FileReply{std::nullopt});
  return *this;
}

const ScriptedDialogs::Shown& ScriptedDialogs::last() const {
  if (shown_.empty()) throw std::logic_error("no dialog was shown");
  return shown_.back();
}

QStringList ScriptedDialogs::messages() const {
  QStringList out;
  for (const Shown& s : shown_)
    if (s.kind == Kind::MessageBox) out << s.prompt;
  return out;
}

void ScriptedDialogs::clear() {
  replies_.clear();
  shown_.clear();
}

template <class T>
T ScriptedDialogs::take(const Shown& s) {
  // Recorded before any check, so last() shows the dialog that failed.
  shown_.push_back(s);
  if (replies_.empty()) throw UnexpectedDialog("no reply queued for the " + describe(s));
  // A reply of the wrong kind is not consumed: it stays queued and pending() still counts it.
  if (!std::holds_alternative<T>(replies_.front()))
    throw UnexpectedDialog("the next queued reply is for another kind of dialog than the " + describe(s));
  T reply = std::get<T>(replies_.front());
  replies_.pop_front();
  return reply;
}

Answer ScriptedDialogs::messageBox(const QString& prompt, Buttons buttons, Icon icon,
                                   DefaultButton defaultButton, const QString& title) {
  Shown s;
  s.kind = Kind::MessageBox;
  s.title = title.isEmpty() ? kApplicationTitle : title;
  s.prompt = prompt;
  s.icon = icon;
  s.buttons = buttons;
  s.defaultButton = defaultButton;
  const Answer a = take<Answer>(s);
  // The answer was already popped, so a wrong answer is used up even though this throws.
  if (!buttonAnswers(buttons).contains(a))
    throw UnexpectedDialog("the queued answer is not a button of the " + describe(s));
  return a;
}

QString ScriptedDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  Shown s;
  s.kind = Kind::InputBox;
  s.title = title.isEmpty() ? kApplicationTitle : title;
  s.prompt = prompt;
  s.defaultText = defaultText;
  // Cancel gives an empty string, the same as OK with nothing typed.
  return take<InputReply>(s).text.value_or(QString());
}

std::optional<QString> ScriptedDialogs::file(Kind kind, const FileDialogRequest& request) {
  Shown s;
  s.kind = kind;
  // File dialogs keep the request's title as given; an empty one is not replaced.
  s.title = request.title;
  s.request = request;
  return take<FileReply>(s).path;
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogRequest& request) {
  return file(Kind::OpenFile, request);
}

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogRequest& request) {
  return file(Kind::SaveFile, request);
}

}  // namespace tavo::ui

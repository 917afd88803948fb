#pragma once
// The error shape the layers share: a number the routines branch on and a description for the user.
#include <QString>
#include <stdexcept>

namespace tavo::text {

class NumberedError : public std::runtime_error {
 public:
  NumberedError(int number, const QString& description);
  int number() const { return number_; }
  const QString& description() const { return description_; }
  // "<number>" CR LF "<description>": how the system shows an error it has no message of its own for.
  QString numberAndDescription() const;

 private:
  int number_;
  QString description_;
};

}  // namespace tavo::text

/*
 * Builds the shared error: what() carries "number: description" as UTF-8, while the number and the
 * description stay separate for callers.
 */
#include "platform/text/numberedError.h"

namespace tavo::text {

NumberedError::NumberedError(int number, const QString& description)
    : std::runtime_error(QStringLiteral("%1: %2").arg(number).arg(description).toStdString()),
      number_(number),
      description_(description) {}

QString NumberedError::numberAndDescription() const {
  return QString::number(number_) + "\r\n" + description_;
}

}  // namespace tavo::text

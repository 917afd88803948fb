#pragma once
// Why a file or database operation failed, in the user's words: the one table of reasons that every
// message uses in place of the system's own (English) text.
#include <QString>

namespace tavo::text {

enum class FailureReason {
  NoSpace,
  ReadOnly,
  NoPermission,
  TooManyLinks,
  NotFound,
  NameTooLong,
  Quota,
  IoError,
  DatabaseFull,
  DatabaseLocked,
  Damaged,
  IsFolder,
  NotFolder,
  Exists,
  FileTooLarge,
  TooManyOpenFiles,
  NoMemory,
  InUse,
  Other,  // none of the above
};

// The reason's text, without a number: "磁碟空間不足".
QString failureReasonText(FailureReason reason);

// The reason of a system error number (errno); Other for a number outside the table.
FailureReason systemFailureReason(int error);
// The reason of a system error number with the number after it in brackets: "磁碟空間不足（系統錯誤 28）";
// a number outside the table gives "系統錯誤 N".
QString systemErrorText(int error);
// The system error number that opening `path` for reading meets (EIO when it opens after all): for
// callers of a file class that keeps only its own English text of the failure.
int openForReadError(const QString& path);

}  // namespace tavo::text

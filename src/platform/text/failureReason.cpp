/*
 * Turns a system error number into a FailureReason and each reason into its Traditional Chinese
 * text, so that messages show the user's words and not the system's. systemErrorText joins the two
 * with the number, and openForReadError opens a path again just to learn the error number that a
 * failed read met.
 */
#include "platform/text/failureReason.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace tavo::text {

// Each named reason returns its own text. Other leaves the switch and gets the general text below,
// as would any value outside the enum.
QString failureReasonText(FailureReason reason) {
  switch (reason) {
    case FailureReason::NoSpace:
      return QStringLiteral("磁碟空間不足");
    case FailureReason::ReadOnly:
      return QStringLiteral("檔案或檔案系統是唯讀的");
    case FailureReason::NoPermission:
      return QStringLiteral("沒有存取權限");
    case FailureReason::TooManyLinks:
      return QStringLiteral("符號連結太多層或連結成環");
    case FailureReason::NotFound:
      return QStringLiteral("找不到檔案或資料夾");
    case FailureReason::NameTooLong:
      return QStringLiteral("檔案名稱或路徑太長");
    case FailureReason::Quota:
      return QStringLiteral("已超過磁碟配額");
    case FailureReason::IoError:
      return QStringLiteral("磁碟或網路讀寫錯誤");
    case FailureReason::DatabaseFull:
      return QStringLiteral("資料庫或磁碟已滿");
    case FailureReason::DatabaseLocked:
      return QStringLiteral("資料庫正由其他程式使用，已被鎖定");
    case FailureReason::Damaged:
      return QStringLiteral("資料庫檔案已損壞");
    case FailureReason::IsFolder:
      return QStringLiteral("它是資料夾");
    case FailureReason::NotFolder:
      return QStringLiteral("路徑中有一段不是資料夾");
    case FailureReason::Exists:
      return QStringLiteral("已有同名的檔案");
    case FailureReason::FileTooLarge:
      return QStringLiteral("檔案太大");
    case FailureReason::TooManyOpenFiles:
      return QStringLiteral("開啟的檔案太多");
    case FailureReason::NoMemory:
      return QStringLiteral("記憶體不足");
    case FailureReason::InUse:
      return QStringLiteral("檔案或裝置正在使用中");
    case FailureReason::Other:
      break;
  }
  return QStringLiteral("系統錯誤");
}

// Several numbers share one reason (EACCES and EPERM, EMFILE and ENFILE). This function never
// returns DatabaseFull, DatabaseLocked or Damaged; those reasons come only from callers that name
// them.
FailureReason systemFailureReason(int error) {
  switch (error) {
    case ENOSPC:
      return FailureReason::NoSpace;
    case EROFS:
      return FailureReason::ReadOnly;
    case EACCES:
    case EPERM:
      return FailureReason::NoPermission;
    case ELOOP:
    case EMLINK:
      return FailureReason::TooManyLinks;
    case ENOENT:
      return FailureReason::NotFound;
    case ENAMETOOLONG:
      return FailureReason::NameTooLong;
    case EDQUOT:
      return FailureReason::Quota;
    case EIO:
    case ESTALE:
      return FailureReason::IoError;
    case EISDIR:
      return FailureReason::IsFolder;
    case ENOTDIR:
      return FailureReason::NotFolder;
    case EEXIST:
      return FailureReason::Exists;
    case EFBIG:
      return FailureReason::FileTooLarge;
    case EMFILE:
    case ENFILE:
      return FailureReason::TooManyOpenFiles;
    case ENOMEM:
      return FailureReason::NoMemory;
    case EBUSY:
    case ETXTBSY:
      return FailureReason::InUse;
    default:
      return FailureReason::Other;
  }
}

QString systemErrorText(int error) {
  const FailureReason reason = systemFailureReason(error);
  // A number outside the table has no reason text to put in front, so only the number is shown.
  if (reason == FailureReason::Other) return QStringLiteral("系統錯誤 %1").arg(error);
  return QStringLiteral("%1（系統錯誤 %2）").arg(failureReasonText(reason)).arg(error);
}

int openForReadError(const QString& path) {
  // O_CLOEXEC keeps the descriptor from passing to a program started in the meantime. The file is
  // closed at once, because only errno is wanted.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return EIO;
}

}  // namespace tavo::text

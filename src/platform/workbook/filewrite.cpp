#include "platform/workbook/filewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/text/failureReason.h"
#include "platform/text/settingsfile.h"
#include "platform/workbook/internal.h"

namespace tavo::workbook::detail {

namespace {

const WriteFaults* injected = nullptr;

QString reason(int error) { return text::systemErrorText(error); }

[[noreturn]] void writeFailed(const QString& path, int error) {
  fail(WorkbookError::Kind::Io, QStringLiteral("無法寫入活頁簿檔案：%1（%2）").arg(path, reason(error)));
}

// Writes every byte and flushes it to the device; the error number on failure.
int writeAll(int fd, const QByteArray& bytes, const WriteProgress& progress) {
  // In pieces, each told: a workbook of many MB takes the kernel a while to take in.
  constexpr qint64 kPiece = qint64(1) << 20;
  qint64 done = 0;
  while (done < bytes.size()) {
    qint64 chunk = std::min(bytes.size() - done, kPiece);
    if (injected && injected->failAfterBytes >= 0) {
      if (done >= injected->failAfterBytes) return ENOSPC;
      chunk = std::min(chunk, injected->failAfterBytes - done);
    }
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(chunk));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += n;
    if (injected && injected->whileWriting) injected->whileWriting();
    if (progress) progress(done, bytes.size());
  }
  if (injected && injected->failAtFlush) return EIO;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// The file written whole into `folder`, not yet named; throws naming `target` on failure.
void writePending(tavo::text::PendingFile& file, const QString& target, const QByteArray& bytes,
                  const WriteProgress& progress) {
  int error = file.error();
  if (!error) error = writeAll(file.fd(), bytes, progress);
  if (error) writeFailed(target, error);
}

QString folderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

void setWriteFaults(const WriteFaults* faults) { injected = faults; }

void prepareOutputFolder(const QString& folder) {
  const QByteArray native = QFile::encodeName(folder);
  const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
  if (slash > 0) QDir().mkpath(folder.left(slash));
  if (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST)
    fail(WorkbookError::Kind::Io, QStringLiteral("無法建立輸出資料夾：%1（%2）").arg(folder, reason(errno)));
  struct stat st {};
  if (::lstat(native.constData(), &st) == 0 && S_ISLNK(st.st_mode))
    fail(WorkbookError::Kind::Io,
         QStringLiteral("輸出資料夾是符號連結，列印結果不寫入它所指向的位置：%1").arg(folder));
  // O_NOFOLLOW: a folder swapped for a link after the check above is refused, not followed.
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    fail(WorkbookError::Kind::Io, QStringLiteral("無法使用輸出資料夾：%1（%2）").arg(folder, reason(errno)));
  ::fchmod(fd, S_IRWXU);
  ::close(fd);
}

void writeReplacing(const QString& path, const QByteArray& bytes, const WriteProgress& progress) {
  tavo::text::PendingFile file(folderOf(path));
  writePending(file, path, bytes, progress);
  if (injected && injected->failAtRename) writeFailed(path, EIO);
  if (const int error = file.replace(path)) writeFailed(path, error);
}

QString writeNew(const QString& folder, const std::function<QString(int)>& candidate, const QByteArray& bytes,
                 const WriteProgress& progress) {
  tavo::text::PendingFile file(folder);
  writePending(file, folder, bytes, progress);
  for (int n = 1;; ++n) {
    const QString path = candidate(n);
    if (path.isEmpty()) writeFailed(folder, EEXIST);
    if (injected && injected->failAtRename) writeFailed(path, EIO);
    // Named without replacing anything: two saves in the same second get different files.
    const int error = file.createNew(path);
    if (error == 0) return path;
    if (error != EEXIST) writeFailed(path, error);
  }
}

}  // namespace tavo::workbook::detail

#include "platform/workbook/filewrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/workbook/internal.h"

namespace tavo::workbook::detail {

namespace {

const WriteFaults* injected = nullptr;

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

[[noreturn]] void writeFailed(const QString& path, int error) {
  fail(WorkbookError::Kind::Io, QStringLiteral("無法寫入活頁簿檔案：%1（%2）").arg(path, reason(error)));
}

// A new file of the folder, owner-only, under a hidden temporary name; removed on failure unless kept.
class TempFile {
 public:
  // `target` names the file being saved in the error.
  TempFile(const QString& folder, const QString& target) {
    name_ = QFile::encodeName(folder + QStringLiteral("/.tavo3-XXXXXX.part"));
    fd_ = ::mkstemps(name_.data(), 5);
    if (fd_ < 0) writeFailed(target, errno);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(name_.constData());
  }
  const char* name() const { return name_.constData(); }
  void keep() { kept_ = true; }

  // Writes every byte, flushes it to the device and closes the file; the error number on failure.
  int write(const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
      qint64 chunk = bytes.size() - done;
      if (injected && injected->failAfterBytes >= 0) {
        if (done >= injected->failAfterBytes) return ENOSPC;
        chunk = std::min(chunk, injected->failAfterBytes - done);
      }
      const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(chunk));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return ENOSPC;
      done += n;
    }
    if (injected && injected->failAtFlush) return EIO;
    if (::fsync(fd_) != 0) return errno;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  QByteArray name_;
  int fd_ = -1;
  bool kept_ = false;
};

QString folderOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

void setWriteFaults(const WriteFaults* faults) { injected = faults; }

void writeReplacing(const QString& path, const QByteArray& bytes) {
  TempFile temp(folderOf(path), path);
  if (const int error = temp.write(bytes)) writeFailed(path, error);
  if (injected && injected->failAtRename) writeFailed(path, EIO);
  if (::rename(temp.name(), QFile::encodeName(path).constData()) != 0) writeFailed(path, errno);
  temp.keep();
}

QString writeNew(const QString& folder, const std::function<QString(int)>& candidate,
                 const QByteArray& bytes) {
  TempFile temp(folder, folder);
  if (const int error = temp.write(bytes)) writeFailed(folder, error);
  for (int n = 1;; ++n) {
    const QString path = candidate(n);
    if (path.isEmpty()) writeFailed(folder, EEXIST);
    if (injected && injected->failAtRename) writeFailed(path, EIO);
    const QByteArray target = QFile::encodeName(path);
    // Named without replacing anything: two saves in the same second get different files.
    int result = ::renameat2(AT_FDCWD, temp.name(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      result = ::link(temp.name(), target.constData());  // a file system without that rename
      if (result == 0) ::unlink(temp.name());
    }
    if (result == 0) {
      temp.keep();
      return path;
    }
    if (errno != EEXIST) writeFailed(path, errno);
  }
}

}  // namespace tavo::workbook::detail

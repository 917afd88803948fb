#include "platform/text/settingsfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/text/failureReason.h"
#include "platform/text/text.h"

namespace tavo::text {

QString findFileNoCase(const QString& folder, const QString& name) {
  QDir dir(folder);
  const QString exact = dir.filePath(name);
  if (QFileInfo::exists(exact)) return exact;
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return exact;
}

QStringList readSettingsLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString all = fromCp950(f.readAll());
  if (all.isEmpty()) return {};
  QStringList lines = all.split(u'\n');
  if (lines.last().isEmpty()) lines.removeLast();  // the final line end
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);
  return lines;
}

QString settingsLine(const QStringList& lines, int index, const QString& fallback) {
  return index >= 0 && index < lines.size() ? lines.at(index) : fallback;
}

namespace {

std::mutex faultMutex;
std::optional<WriteFault> activeFault;

// The injected failure for `path` at `stage`, or 0. For Stage::Write, *allowed is cut to what still fits.
int injectedError(const QString& path, WriteFault::Stage stage, qint64* allowed = nullptr) {
  std::lock_guard lock(faultMutex);
  if (!activeFault || activeFault->stage != stage) return 0;
  if (!activeFault->onlyName.isEmpty() &&
      QFileInfo(path).fileName().compare(activeFault->onlyName, Qt::CaseInsensitive) != 0)
    return 0;
  if (stage != WriteFault::Stage::Write) return activeFault->error;
  if (activeFault->freeBytes <= 0) return activeFault->error;
  *allowed = std::min(*allowed, activeFault->freeBytes);
  activeFault->freeBytes -= *allowed;
  return 0;
}

[[noreturn]] void writeFailed(const QString& path, int error) {
  throw std::runtime_error(QStringLiteral("無法寫入 %1：%2").arg(path, systemErrorText(error)).toStdString());
}

// Every byte or the system's error number (0 when all were written).
int writeAll(int fd, const QString& path, const char* data, qint64 size) {
  while (size > 0) {
    qint64 chunk = size;
    if (const int injected = injectedError(path, WriteFault::Stage::Write, &chunk)) return injected;
    const ssize_t n = ::write(fd, data, static_cast<size_t>(chunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data += n;
    size -= n;
  }
  return 0;
}

}  // namespace

ScopedWriteFault::ScopedWriteFault(WriteFault fault) {
  std::lock_guard lock(faultMutex);
  activeFault = std::move(fault);
}

ScopedWriteFault::~ScopedWriteFault() {
  std::lock_guard lock(faultMutex);
  activeFault.reset();
}

namespace {

constexpr char kTempPrefix[] = ".tavo3-";
constexpr char kTempSuffix[] = ".part";
constexpr int kTempRandom = 6;
constexpr time_t kStaleSeconds = 60;

bool isTempName(const QString& name) {
  const int prefix = int(sizeof kTempPrefix) - 1;
  const int suffix = int(sizeof kTempSuffix) - 1;
  if (name.size() != prefix + kTempRandom + suffix || !name.startsWith(QLatin1String(kTempPrefix)) ||
      !name.endsWith(QLatin1String(kTempSuffix)))
    return false;
  for (int i = prefix; i < prefix + kTempRandom; ++i) {
    const char16_t c = name.at(i).unicode();
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  }
  return true;
}

QByteArray randomTempName(const QByteArray& folder) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray name = folder + "/" + kTempPrefix;
  for (int i = 0; i < kTempRandom; ++i)
    name += kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)];
  return name + kTempSuffix;
}

// Links an unnamed file into the folder under `target`; fails with EEXIST when the name is taken.
int linkUnnamed(int fd, const QByteArray& target) {
  if (::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
  if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) return 0;
  return errno;
}

}  // namespace

PendingFile::PendingFile(const QString& folder) : folder_(QFile::encodeName(folder)) {
  removeStaleTemporaries(folder);
  // An unnamed file leaves nothing behind when the program is killed; it needs /proc (or the right to
  // link by descriptor) to get its name later, so without /proc the hidden name is used from the start.
  fd_ = ::open(folder_.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd_ >= 0 && ::access(("/proc/self/fd/" + QByteArray::number(fd_)).constData(), F_OK) != 0) close();
  unnamed_ = fd_ >= 0;
  if (!unnamed_) {
    temp_ = folder_ + "/" + kTempPrefix + "XXXXXX" + kTempSuffix;
    fd_ = ::mkostemps(temp_.data(), int(sizeof kTempSuffix) - 1, O_CLOEXEC);  // created 0600
    if (fd_ < 0) {
      error_ = errno;
      temp_.clear();
      return;
    }
  }
  // Held until the file has its name: a start meanwhile sees the lock and leaves the file alone.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  if (::fchmod(fd_, S_IRUSR | S_IWUSR) != 0) error_ = errno;
}

PendingFile::~PendingFile() {
  if (!temp_.isEmpty()) ::unlink(temp_.constData());
  close();
}

void PendingFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int PendingFile::replace(const QString& target) {
  if (fd_ < 0) return error_ ? error_ : EBADF;
  if (unnamed_) {
    // rename() is what replaces a file atomically, and it needs a name to move: a hidden one, for as
    // long as the two calls take.
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      temp_ = randomTempName(folder_);
      error = linkUnnamed(fd_, temp_);
    }
    if (error) {
      temp_.clear();
      return error;
    }
  }
  if (::rename(temp_.constData(), QFile::encodeName(target).constData()) != 0) return errno;
  temp_.clear();
  close();
  return 0;
}

int PendingFile::createNew(const QString& target) {
  if (fd_ < 0) return error_ ? error_ : EBADF;
  const QByteArray name = QFile::encodeName(target);
  if (unnamed_) {
    if (const int error = linkUnnamed(fd_, name)) return error;
    close();
    return 0;
  }
  int result = ::renameat2(AT_FDCWD, temp_.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    result = ::link(temp_.constData(), name.constData());  // a file system without that rename
    if (result == 0) ::unlink(temp_.constData());
  }
  if (result != 0) return errno;
  temp_.clear();
  close();
  return 0;
}

void removeStaleTemporaries(const QString& folder) {
  struct stat self {};
  if (::lstat(QFile::encodeName(folder).constData(), &self) != 0 || !S_ISDIR(self.st_mode))
    return;  // no link
  const QDir dir(folder);
  const QStringList names =
      dir.entryList({QStringLiteral(".tavo3-*.part")}, QDir::Files | QDir::Hidden | QDir::System);
  const time_t staleBefore = ::time(nullptr) - kStaleSeconds;
  for (const QString& name : names) {
    if (!isTempName(name)) continue;
    const QByteArray path = QFile::encodeName(dir.filePath(name));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        st.st_mtime > staleBefore)
      continue;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    // A save still writing it holds its lock; the same file must still have the name when it goes.
    if (::fstat(fd, &opened) == 0 && opened.st_dev == st.st_dev && opened.st_ino == st.st_ino &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat again {};
      if (::lstat(path.constData(), &again) == 0 && again.st_dev == st.st_dev && again.st_ino == st.st_ino)
        ::unlink(path.constData());
    }
    ::close(fd);
  }
}

QString linkRefusedMessage(const QString& path) {
  return QStringLiteral("%1 是符號連結：為免覆寫它所指向的檔案，程式不使用它。").arg(path);
}

namespace {

[[noreturn]] void linkRefused(const QString& path) {
  throw std::runtime_error(linkRefusedMessage(path).toStdString());
}

// The file a save of `path` replaces: the path itself, or for a link the policy allows, its final target.
QString saveTarget(const QString& path, LinkPolicy links) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  if (links == LinkPolicy::Refuse || st.st_uid != ::geteuid()) linkRefused(path);
  char* resolved = ::realpath(native.constData(), nullptr);
  if (!resolved) linkRefused(path);  // it names nothing: no file of the user's own to write through to
  const QByteArray target(resolved);
  ::free(resolved);
  struct stat named {};
  if (::stat(target.constData(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != ::geteuid())
    linkRefused(path);
  return QFile::decodeName(target);
}

}  // namespace

void writeFileAtomic(const QString& path, const QByteArray& bytes, LinkPolicy links) {
  const QString target = saveTarget(path, links);
  const QString folder = QFileInfo(target).absolutePath();
  QDir().mkpath(folder);
  int error = 0;
  {
    PendingFile file(folder);
    error = file.error();
    if (!error) error = writeAll(file.fd(), path, bytes.constData(), bytes.size());
    // A full disk may only show when the data is flushed: the rename waits for that answer.
    if (!error) error = injectedError(path, WriteFault::Stage::Flush);
    if (!error && ::fsync(file.fd()) != 0 && errno != EINVAL)
      error = errno;  // EINVAL: no sync on this kind of file
    if (!error) error = injectedError(path, WriteFault::Stage::Rename);
    if (!error) error = file.replace(target);
  }
  if (error) writeFailed(path, error);
  const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // makes the rename itself last; the new file is complete either way
    ::close(dir);
  }
}

void copyFileAtomic(const QString& source, const QString& target) {
  const auto readFailed = [&](int error) {
    return std::runtime_error(
        QStringLiteral("無法讀取 %1：%2").arg(source, systemErrorText(error)).toStdString());
  };
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw readFailed(openForReadError(source));
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) throw readFailed(EIO);
  writeFileAtomic(target, bytes);
}

void writeSettingsLines(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += toCp950(line);
    bytes += "\r\n";
  }
  writeFileAtomic(path, bytes);
}

}  // namespace tavo::text

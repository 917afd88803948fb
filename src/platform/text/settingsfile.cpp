#include "platform/text/settingsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <stdexcept>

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
  throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                           qt_error_string(error).toStdString());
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

void writeFileAtomic(const QString& path, const QByteArray& bytes) {
  // A link is followed, so the file it names is replaced and the link stays.
  const QFileInfo info(path);
  const QString target = info.isSymLink() ? info.symLinkTarget() : path;
  const QString folder = QFileInfo(target).absolutePath();
  QDir().mkpath(folder);
  QByteArray temp = QFile::encodeName(target) + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) writeFailed(path, errno);
  int error = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
  if (!error) error = writeAll(fd, path, bytes.constData(), bytes.size());
  // A full disk may only show when the data is flushed: the rename waits for that answer.
  if (!error) error = injectedError(path, WriteFault::Stage::Flush);
  if (!error && ::fsync(fd) != 0 && errno != EINVAL) error = errno;  // EINVAL: no sync on this kind of file
  if (::close(fd) != 0 && !error && errno != EINTR) error = errno;
  if (!error) error = injectedError(path, WriteFault::Stage::Rename);
  if (!error && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) error = errno;
  if (error) {
    ::unlink(temp.constData());
    writeFailed(path, error);
  }
  const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // makes the rename itself last; the new file is complete either way
    ::close(dir);
  }
}

void copyFileAtomic(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError)
    throw std::runtime_error("cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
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

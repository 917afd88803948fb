#include "excelprint/templateProtection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>

namespace tavo::excelprint {

namespace {

PermissionSetter& installedSetter() {
  static PermissionSetter setter;
  return setter;
}

}  // namespace

bool removeWritePermissions(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const mode_t readOnly = st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  if (readOnly == (st.st_mode & 07777)) return true;
  // AT_SYMLINK_NOFOLLOW: a file swapped for a link after the check above is refused, not followed.
  if (::fchmodat(AT_FDCWD, native.constData(), readOnly, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
  // Without /proc the C library cannot change a file's mode without following links; O_NOFOLLOW refuses
  // a link here the same way.
  const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  const bool done = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::fchmod(fd, readOnly) == 0;
  ::close(fd);
  return done;
}

PermissionSetter setPermissionSetter(PermissionSetter setter) {
  PermissionSetter previous = std::move(installedSetter());
  installedSetter() = std::move(setter);
  return previous;
}

QStringList ProtectPrintTemplates(const QString& programFolder) {
  const PermissionSetter& setter = installedSetter();
  QStringList skipped;
  for (const char* name : kTemplateFolders) {
    const QString folder = QString::fromLatin1(name);
    const QDir dir(programFolder + QLatin1Char('/') + folder);
    if (!dir.exists()) continue;
    // Without QDir::Hidden and QDir::System: no dot-files, no sockets, pipes or devices.
    for (const QString& file : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted)) {
      const QString path = dir.filePath(file);
      if (!(setter ? setter(path) : removeWritePermissions(path)))
        skipped << folder + QLatin1Char('/') + file;
    }
  }
  return skipped;
}

}  // namespace tavo::excelprint

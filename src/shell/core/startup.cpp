#include "shell/core/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/text/failureReason.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/text/text.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/settings.h"

using namespace tavo::text;

namespace tavo::shell {

namespace {

constexpr QFileDevice::Permissions OwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// What the first start could not prepare, one line each, said once at the end.
class Gaps {
 public:
  void add(const QString& what, const QString& reason) { lines_ << what + QStringLiteral("：") + reason; }
  void add(const QString& what, const std::exception& e) { add(what, QString::fromUtf8(e.what())); }
  const QStringList& lines() const { return lines_; }

 private:
  QStringList lines_;
};

// What this start created, so that a start that cannot go on removes it again: the next start must not
// take a half-made program folder for a prepared one.
class Made {
 public:
  void add(const QString& path) { paths_ << path; }
  // Files, then the folders once empty, newest first; nothing this start did not create.
  void remove() const {
    for (auto it = paths_.crbegin(); it != paths_.crend(); ++it) {
      const QByteArray native = QFile::encodeName(*it);
      if (::unlink(native.constData()) != 0) ::rmdir(native.constData());
    }
  }

 private:
  QStringList paths_;
};

bool isSymLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Makes `path` and any missing folder above it, owner-only, noting each one made; the system's error
// number, or 0.
int makeFolders(const QString& path, Made* made) {
  QStringList missing;
  for (QString p = QDir::cleanPath(path); !p.isEmpty() && !QFileInfo::exists(p) && !isSymLink(p);
       p = QFileInfo(p).path()) {
    missing.prepend(p);
    if (p == QFileInfo(p).path()) break;
  }
  for (const QString& p : missing) {
    if (::mkdir(QFile::encodeName(p).constData(), S_IRWXU) != 0 && errno != EEXIST) return errno;
    made->add(p);
  }
  return 0;
}

// A folder of the program folder, created when missing and made owner-only. A link in its place is
// refused: the folder it points to is not the program's to fill or to change the mode of.
bool ownerOnlyFolder(const QString& path, Gaps* gaps, Made* made) {
  if (isSymLink(path)) {
    gaps->add(path, QStringLiteral("是符號連結，程式不使用它"));
    return false;
  }
  if (const int error = makeFolders(path, made)) {
    gaps->add(path, QStringLiteral("無法建立資料夾（%1）").arg(text::systemErrorText(error)));
    return false;
  }
  if (!QFile::setPermissions(path, OwnerOnlyFolder)) gaps->add(path, QStringLiteral("無法設定權限"));
  return true;
}

// Copies a delivered file where none is; a link in its place, even one that points nowhere, is refused.
void copyDelivered(const QString& source, const QString& target, Gaps* gaps, Made* made) {
  if (QFileInfo::exists(target) && !isSymLink(target)) return;
  try {
    copyFileAtomic(source, target);
    made->add(target);
  } catch (const std::exception& e) {
    gaps->add(target, e);
  }
}

// Copies the delivered files of one folder (templates) into the program folder, leaving every file that
// is already there as it is: a template the user changed is never replaced.
void copyDeliveredFolder(const QString& name, const QString& programDir, Gaps* gaps, Made* made) {
  for (const QString& source : dataFolders()) {
    QDir from(source + "/" + name);
    if (!from.exists()) continue;
    if (!ownerOnlyFolder(programDir + "/" + name, gaps, made)) return;
    for (const QString& file : from.entryList(QDir::Files))
      copyDelivered(from.filePath(file), programDir + "/" + name + "/" + file, gaps, made);
  }
}

}  // namespace

bool settingsFileDamaged(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return false;
  QFile f(path);
  return info.size() == 0 || !f.open(QIODevice::ReadOnly);
}

bool prepareProgramFolder(QString* error, QString* notPrepared) {
  const QString folder = programFolder();
  Made made;
  if (const int reason = makeFolders(folder, &made)) {
    if (error)
      *error = QStringLiteral("無法建立程式資料夾：%1\r\n%2").arg(folder, text::systemErrorText(reason));
    made.remove();
    return false;
  }
  Gaps gaps;
  if (!QFile::setPermissions(folder, OwnerOnlyFolder)) gaps.add(folder, QStringLiteral("無法設定權限"));
  // What a save killed on an earlier run left behind.
  removeStaleTemporaries(folder);
  removeStaleTemporaries(folder + "/output");

  // A settings file that is missing, empty or unreadable gets the delivered lines; one with content is the
  // user's. An empty or unreadable Mdbpath.ini is the exception while tavo3.mdb is not in the program
  // folder: the database folder it named is unknown, so the folder question of the start answers it rather
  // than a default that would leave the user's database behind.
  const QString mainDatabase = findFileNoCase(folder, databaseFileName(DeliveredDatabase::Main));
  auto ensure = [&](const QString& name, const auto& delivered) {
    const QString path = findFileNoCase(folder, name);
    const bool existed = QFileInfo::exists(path) || isSymLink(path);
    if (QFileInfo::exists(path)) {
      if (!settingsFileDamaged(path)) return;
      if (name == "Mdbpath.ini" && !QFileInfo::exists(mainDatabase)) return;
    }
    try {
      delivered.write(path);
      if (!existed) made.add(path);
    } catch (const std::exception& e) {
      gaps.add(path, e);
    }
  };
  ensure(Folders::kFileName, Folders::defaults());
  ensure(AutoSaveSettings::kFileName, AutoSaveSettings{});
  ensure(PrintRanges::kFileName, PrintRanges{});
  ensure(FixedHeader::kFileName, FixedHeader{});

  for (const char* name : {"Pother", "PrintQ", "PrintC", "PrintS", "PrintNF"})
    copyDeliveredFolder(name, folder, &gaps, &made);
  ownerOnlyFolder(folder + "/output", &gaps, &made);  // where every print is saved
  for (const char* report : {"fp.rpt", "pb.rpt"}) {
    const QString source = findDataFile(QStringLiteral("reports/%1").arg(report));
    if (!source.isEmpty()) copyDelivered(source, folder + "/" + report, &gaps, &made);
  }
  QString databaseError;
  QStringList databases;
  if (!createMissingDatabases(&databaseError, &databases)) {
    if (error) *error = databaseError;
    for (const QString& path : databases) QFile::remove(path);
    made.remove();
    return false;
  }
  if (notPrepared && !gaps.lines().isEmpty())
    *notPrepared =
        QStringLiteral(
            "程式資料夾中下列檔案無法準備，相關功能可能無法使用；請確認磁碟空間後重新啟動程式：\r\n") +
        gaps.lines().join(QStringLiteral("\r\n"));
  return true;
}

}  // namespace tavo::shell

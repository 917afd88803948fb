#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>

#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/text/text.h"
#include "shell/firstStartDatabases.h"
#include "shell/settings.h"

using namespace tavo::text;

namespace tavo::shell {

void installFonts() {
  QFont::insertSubstitutions(QStringLiteral("新細明體"),
                             {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
  QFont font(QStringLiteral("新細明體"));
  font.setPointSize(9);
  QApplication::setFont(font);
}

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

// A folder of the program folder, created when missing and made owner-only.
bool ownerOnlyFolder(const QString& path, Gaps* gaps) {
  if (!QDir().mkpath(path)) {
    gaps->add(path, QStringLiteral("無法建立資料夾"));
    return false;
  }
  if (!QFile::setPermissions(path, OwnerOnlyFolder)) gaps->add(path, QStringLiteral("無法設定權限"));
  return true;
}

// Copies the delivered files of one folder (templates) into the program folder, leaving every file that
// is already there as it is: a template the user changed is never replaced.
void copyDeliveredFolder(const QString& name, const QString& programDir, Gaps* gaps) {
  for (const QString& source : dataFolders()) {
    QDir from(source + "/" + name);
    if (!from.exists()) continue;
    if (!ownerOnlyFolder(programDir + "/" + name, gaps)) return;
    for (const QString& file : from.entryList(QDir::Files)) {
      const QString target = programDir + "/" + name + "/" + file;
      if (QFileInfo::exists(target)) continue;
      try {
        copyFileAtomic(from.filePath(file), target);
      } catch (const std::exception& e) {
        gaps->add(target, e);
      }
    }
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
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("無法建立程式資料夾 %1").arg(folder);
    return false;
  }
  Gaps gaps;
  if (!QFile::setPermissions(folder, OwnerOnlyFolder)) gaps.add(folder, QStringLiteral("無法設定權限"));

  // A settings file that is missing, empty or unreadable gets the delivered lines; one with content is the
  // user's. An empty or unreadable Mdbpath.ini is the exception while tavo3.mdb is not in the program
  // folder: the database folder it named is unknown, so the folder question of the start answers it rather
  // than a default that would leave the user's database behind.
  const QString mainDatabase = findFileNoCase(folder, databaseFileName(DeliveredDatabase::Main));
  auto ensure = [&](const QString& name, const auto& delivered) {
    const QString path = findFileNoCase(folder, name);
    if (QFileInfo::exists(path)) {
      if (!settingsFileDamaged(path)) return;
      if (name == "Mdbpath.ini" && !QFileInfo::exists(mainDatabase)) return;
    }
    try {
      delivered.write(path);
    } catch (const std::exception& e) {
      gaps.add(path, e);
    }
  };
  ensure(Folders::kFileName, Folders::defaults());
  ensure(AutoSaveSettings::kFileName, AutoSaveSettings{});
  ensure(PrintRanges::kFileName, PrintRanges{});
  ensure(FixedHeader::kFileName, FixedHeader{});

  for (const char* name : {"Pother", "PrintQ", "PrintC", "PrintS", "PrintNF"})
    copyDeliveredFolder(name, folder, &gaps);
  ownerOnlyFolder(folder + "/output", &gaps);  // where every print is saved
  for (const char* report : {"fp.rpt", "pb.rpt"}) {
    const QString source = findDataFile(QStringLiteral("reports/%1").arg(report));
    const QString target = folder + "/" + report;
    if (source.isEmpty() || QFileInfo::exists(target)) continue;
    try {
      copyFileAtomic(source, target);
    } catch (const std::exception& e) {
      gaps.add(target, e);
    }
  }
  QString databaseError;
  const bool databases = createMissingDatabases(&databaseError);
  if (!databases && error) *error = databaseError;
  if (notPrepared && !gaps.lines().isEmpty())
    *notPrepared =
        QStringLiteral(
            "程式資料夾中下列檔案無法準備，相關功能可能無法使用；請確認磁碟空間後重新啟動程式：\r\n") +
        gaps.lines().join(QStringLiteral("\r\n"));
  return databases;
}

}  // namespace tavo::shell

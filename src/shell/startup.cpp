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

// Copies the delivered files of one folder (templates) into the program folder, leaving every file that
// is already there as it is: a template the user changed is never replaced.
void copyDeliveredFolder(const QString& name, const QString& programDir) {
  for (const QString& source : dataFolders()) {
    QDir from(source + "/" + name);
    if (!from.exists()) continue;
    QDir().mkpath(programDir + "/" + name);
    for (const QString& file : from.entryList(QDir::Files)) {
      const QString target = programDir + "/" + name + "/" + file;
      if (!QFileInfo::exists(target)) QFile::copy(from.filePath(file), target);
    }
  }
}

}  // namespace

bool prepareProgramFolder(QString* error) {
  const QString folder = programFolder();
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("無法建立程式資料夾 %1").arg(folder);
    return false;
  }
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  try {
    auto ensure = [&](const char* name, const auto& delivered) {
      const QString path = findFileNoCase(folder, QString::fromLatin1(name));
      if (!QFileInfo::exists(path)) delivered.write(path);
    };
    ensure(Folders::kFileName, Folders::defaults());
    ensure(AutoSaveSettings::kFileName, AutoSaveSettings{});
    ensure(PrintRanges::kFileName, PrintRanges{});
    ensure(FixedHeader::kFileName, FixedHeader{});
  } catch (const std::exception& e) {
    if (error) *error = QString::fromUtf8(e.what());
    return false;
  }
  for (const char* name : {"Pother", "PrintQ", "PrintC", "PrintS", "PrintNF"})
    copyDeliveredFolder(name, folder);
  for (const char* report : {"fp.rpt", "pb.rpt"}) {
    const QString source = findDataFile(QStringLiteral("reports/%1").arg(report));
    const QString target = folder + "/" + report;
    if (!source.isEmpty() && !QFileInfo::exists(target)) QFile::copy(source, target);
  }
  return createMissingDatabases(error);
}

}  // namespace tavo::shell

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
#include "shell/mdM.h"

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
    auto ensure = [&](const QString& name, const QStringList& lines) {
      const QString path = findFileNoCase(folder, name);
      if (!QFileInfo::exists(path)) writeSettingsLines(path, lines);
    };
    // Mdbpath.ini is Big5: a program folder it cannot name (a home folder in another script) is left to
    // the reader's default for an empty line, the program folder, rather than stopping the first start.
    const QString named = fitsCp950(folder) ? folder : QString();
    ensure("Mdbpath.ini", {named, named, named});
    ensure("auto.ini", mdM::defaultAutoSaveLines());
    ensure("Xp.ini", mdM::defaultPrintRanges());
    ensure("fastP.ini", {"0"});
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

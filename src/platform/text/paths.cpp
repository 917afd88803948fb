#include "platform/text/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <optional>

namespace tavo::text {

QString programFolder() {
  QString folder = qEnvironmentVariable("TAVO3_HOME");
  if (folder.isEmpty()) {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty()) base = QDir::homePath() + "/.local/share";
    folder = base + "/tavo3";
  }
  return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

QStringList dataFolders() {
  QStringList folders;
  const QString env = qEnvironmentVariable("TAVO3_DATA");
  if (!env.isEmpty()) folders << env;
  folders << QStringLiteral(TAVO3_DATA_BUILD_DIR) << QStringLiteral(TAVO3_DATA_SOURCE_DIR);
  if (QCoreApplication::instance())
    folders << QCoreApplication::applicationDirPath() + "/../share/tavo3/data";
  return folders;
}

QString findDataFile(const QString& relativePath) {
  for (const QString& folder : dataFolders()) {
    const QString candidate = folder + "/" + relativePath;
    if (QFileInfo::exists(candidate)) return QDir::cleanPath(candidate);
  }
  return {};
}

namespace {

QStringList lookUpSpreadsheetOpener() {
  const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
  const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
  if (!xdgOpen.isEmpty() && !xdgMime.isEmpty()) {
    QProcess query;
    query.start(xdgMime,
                {"query", "default", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
    if (query.waitForFinished(3000) && query.exitCode() == 0 &&
        !query.readAllStandardOutput().trimmed().isEmpty())
      return {xdgOpen};
  }
  for (const char* name : {"soffice", "libreoffice"}) {
    const QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty()) return {path, "--calc"};
  }
  return {};
}

}  // namespace

QStringList spreadsheetOpener() {
  // Asking xdg-mime starts a shell script that takes a good part of a second: asked once for the PATH the
  // program runs with. The lock makes a caller wait for a look-up already under way rather than start one.
  static QMutex mutex;
  static std::optional<QByteArray> lookedUpFor;
  static QStringList command;
  const QByteArray path = qgetenv("PATH");
  const QMutexLocker lock(&mutex);
  if (lookedUpFor != path) {
    command = lookUpSpreadsheetOpener();
    lookedUpFor = path;
  }
  return command;
}

void lookUpSpreadsheetOpenerInBackground() {
  QThreadPool::globalInstance()->start([] { spreadsheetOpener(); });
}

QProcessEnvironment spreadsheetEnvironment(QProcessEnvironment base) {
  // The same precedence the C library gives these variables for messages.
  QString chosen;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    chosen = base.value(QString::fromLatin1(name));
    if (!chosen.isEmpty()) break;
  }
  const bool noLanguage = chosen.isEmpty() || chosen == QLatin1String("C") ||
                          chosen == QLatin1String("POSIX") || chosen.startsWith(QLatin1String("C."));
  if (noLanguage) base.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_TW.UTF-8"));
  return base;
}

int versionMajor() { return TAVO3_VERSION_MAJOR; }
int versionMinor() { return TAVO3_VERSION_MINOR; }
int versionRevision() { return TAVO3_VERSION_PATCH; }

}  // namespace tavo::text

#include "test_support.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace tavo::test {
QString programFolder() { return qEnvironmentVariable("TAVO3_HOME"); }

QString writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(bytes);
  return QFileInfo(path).absoluteFilePath();
}

unsigned fileMode(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QStringList convertToPdf(const QStringList& files, const QString& outDir, QString* error) {
  auto failed = [&](const QString& why) {
    if (error) *error = why;
    return QStringList();
  };
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return failed(QStringLiteral("soffice is not installed"));
  QDir().mkpath(outDir);
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), outDir + QStringLiteral("/home"));
  process.setProcessEnvironment(env);
  process.start(
      soffice,
      QStringList{QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
                  QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                  QStringLiteral("pdf"), QStringLiteral("--outdir"), outDir} +
          files);
  if (!process.waitForStarted(30000)) return failed(QStringLiteral("soffice did not start"));
  if (!process.waitForFinished(180000)) {
    process.kill();
    process.waitForFinished(5000);
    return failed(QStringLiteral("soffice did not finish in time"));
  }
  QStringList pdfs;
  for (const QString& file : files) {
    const QString pdf =
        outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
    if (!QFileInfo::exists(pdf))
      return failed(QStringLiteral("no PDF for %1: %2")
                        .arg(file, QString::fromLocal8Bit(process.readAllStandardError())));
    pdfs << pdf;
  }
  return pdfs;
}

QString pdfText(const QString& pdf, bool layout) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) return {};
  QProcess text;
  QStringList args;
  if (layout) args << QStringLiteral("-layout");
  text.start(pdftotext, args << pdf << QStringLiteral("-"));
  if (!text.waitForFinished(60000) || text.exitCode() != 0) return {};
  return QString::fromUtf8(text.readAllStandardOutput());
}
int runWithoutRootRights(const QString& folder, const std::function<int()>& check) {
  if (geteuid() != 0) return check();
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(check());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace tavo::test

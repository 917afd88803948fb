#include "test_support.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>

namespace tavo::test {
QString dataBuildPath(QStringView relative) { return QStringLiteral(TAVO3_DATA_BUILD_DIR).append(relative); }
QString dataSourcePath(QStringView relative) {
  return QStringLiteral(TAVO3_DATA_SOURCE_DIR).append(relative);
}
QString testSourcePath(QStringView relative) {
  return QStringLiteral(TAVO3_TESTS_SOURCE_DIR "/").append(relative);
}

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

SofficeTurn::SofficeTurn() {
  if (qEnvironmentVariable("TAVO3_SOFFICE_LOCK") == QLatin1String("none")) {
    error_ = QStringLiteral(
        "this test runs soffice without CTest's soffice resource lock: list it under SOFFICE_TESTS in its "
        "tavo_add_test");
    return;
  }
  // A kernel lock: released by the kernel when the holder ends, however it ends.
  const QByteArray path = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tavo3-tests-soffice.lock"));
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ >= 0)
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

SofficeTurn::~SofficeTurn() {
  if (fd_ >= 0) ::close(fd_);
}

int sofficeLimitMs(int files, int pages) {
  // Unloaded, LibreOffice starts in a few seconds and prints a page in a fraction of one; a machine
  // running other tests at several times its cores may be ten times slower.
  constexpr int kStartMs = 180'000, kPerFileMs = 30'000, kPerPageMs = 3'000;
  return kStartMs + std::max(files, 0) * kPerFileMs + std::max(pages, 0) * kPerPageMs;
}

int estimatedPages(const QString& file) {
  // A page of a print is some 50 rows: about 2 KB of the compressed package, whose parts that are not
  // rows count as a page or two.
  return 1 + static_cast<int>(QFileInfo(file).size() / 2048);
}

QStringList convertToPdf(const QStringList& files, const QString& outDir, QString* error) {
  auto failed = [&](const QString& why) {
    if (error) *error = why;
    return QStringList();
  };
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return failed(QStringLiteral("soffice is not installed"));
  const SofficeTurn turn;
  if (!turn.error().isEmpty()) return failed(turn.error());
  int pages = 0;
  for (const QString& file : files) pages += estimatedPages(file);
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
  const int limitMs = sofficeLimitMs(int(files.size()), pages);
  if (!process.waitForStarted(limitMs)) return failed(QStringLiteral("soffice did not start"));
  if (!process.waitForFinished(limitMs)) {
    process.kill();
    process.waitForFinished(5000);
    return failed(QStringLiteral("soffice did not finish in %1 s (%2 files, about %3 pages)")
                      .arg(limitMs / 1000)
                      .arg(files.size())
                      .arg(pages));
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
  if (!text.waitForFinished(kHangLimitMs) || text.exitCode() != 0) return {};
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

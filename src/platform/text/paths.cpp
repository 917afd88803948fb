#include "platform/text/paths.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThreadPool>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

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
  static std::mutex mutex;
  static std::optional<QByteArray> lookedUpFor;
  static QStringList command;
  const QByteArray path = qgetenv("PATH");
  const std::lock_guard lock(mutex);
  if (lookedUpFor != path) {
    command = lookUpSpreadsheetOpener();
    lookedUpFor = path;
  }
  return command;
}

void lookUpSpreadsheetOpenerInBackground() {
  QThreadPool::globalInstance()->start([] { spreadsheetOpener(); });
}

namespace {

// The locale categories of the C library, each one a variable of its own below LC_ALL.
const char* const kLocaleCategories[] = {
    "LC_CTYPE", "LC_NUMERIC", "LC_TIME",    "LC_COLLATE",   "LC_MONETARY",    "LC_MESSAGES",
    "LC_PAPER", "LC_NAME",    "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

// The locale a category of a program started with `env` gets: the C library's precedence.
QString effectiveLocale(const QProcessEnvironment& env, const char* category) {
  for (const QString& name :
       {QStringLiteral("LC_ALL"), QString::fromLatin1(category), QStringLiteral("LANG")}) {
    const QString value = env.value(name);
    if (!value.isEmpty()) return value;
  }
  return {};
}

bool isPlainC(const QString& locale) {
  return locale.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX");
}

bool noLanguage(const QString& locale) { return isPlainC(locale) || locale.startsWith(QLatin1String("C.")); }

std::optional<QString> machineCodeset(const QString& locale) {
  const locale_t loaded =
      ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, locale.toLatin1().constData(), nullptr);
  if (!loaded) return std::nullopt;
  const QString codeset = QString::fromLatin1(::nl_langinfo_l(CODESET, loaded));
  ::freelocale(loaded);
  return codeset;
}

bool isUtf8(const QString& codeset) {
  return codeset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
         codeset.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

// A locale name with its character set replaced by UTF-8: "zh_TW.Big5" gives "zh_TW.UTF-8".
QString withUtf8(const QString& locale) {
  QString name = locale.section(u'@', 0, 0).section(u'.', 0, 0);
  const QString modifier = locale.contains(u'@') ? u'@' + locale.section(u'@', 1) : QString();
  return name + QStringLiteral(".UTF-8") + modifier;
}

const QString kChinese = QStringLiteral("zh_TW.UTF-8");

}  // namespace

QProcessEnvironment spreadsheetEnvironment(QProcessEnvironment base, const LocaleCodeset& codesetOf) {
  const QString ctype = effectiveLocale(base, "LC_CTYPE");
  const QString messages = effectiveLocale(base, "LC_MESSAGES");

  // This program writes file names in UTF-8, whatever its own locale: the other program must read its
  // arguments as UTF-8, from a locale that loads (one that does not leaves it in plain C, reading "?").
  QString newCtype;
  const std::optional<QString> codeset = isPlainC(ctype) ? std::nullopt : codesetOf(ctype);
  if (!codeset || !isUtf8(*codeset)) {
    QStringList candidates;
    if (!noLanguage(ctype)) candidates << withUtf8(ctype);
    candidates << QStringLiteral("C.UTF-8") << QStringLiteral("C.utf8") << kChinese;
    newCtype = QStringLiteral("C");
    for (const QString& candidate : candidates)
      if (const auto c = codesetOf(candidate); c && isUtf8(*c)) {
        newCtype = candidate;
        break;
      }
  }
  // Its texts in Chinese where the user chose no language, from the messages alone, and only when the
  // machine has that locale: naming one it lacks makes the C library refuse every category.
  QString newMessages;
  if (noLanguage(messages))
    if (const auto c = codesetOf(kChinese); c && isUtf8(*c)) newMessages = kChinese;

  if (newCtype.isEmpty() && newMessages.isEmpty()) return base;
  // LC_ALL would hide the two categories: its value goes to each category instead, as it was in effect.
  const QString all = base.value(QStringLiteral("LC_ALL"));
  if (!all.isEmpty()) {
    base.remove(QStringLiteral("LC_ALL"));
    for (const char* category : kLocaleCategories) base.insert(QString::fromLatin1(category), all);
  }
  if (!newCtype.isEmpty()) base.insert(QStringLiteral("LC_CTYPE"), newCtype);
  if (!newMessages.isEmpty()) base.insert(QStringLiteral("LC_MESSAGES"), newMessages);
  return base;
}

QProcessEnvironment spreadsheetEnvironment(QProcessEnvironment base) {
  return spreadsheetEnvironment(std::move(base), machineCodeset);
}

SpreadsheetStart spreadsheetStart(const QStringList& opener, const QString& file,
                                  const QProcessEnvironment& base) {
  SpreadsheetStart start;
  if (opener.isEmpty()) return start;
  start.program = opener.first();
  start.arguments = opener.mid(1);
  const QString name = QFileInfo(start.program).fileName();
  if ((name == QLatin1String("soffice") || name == QLatin1String("libreoffice")) &&
      noLanguage(effectiveLocale(base, "LC_MESSAGES")))
    start.arguments << QStringLiteral("--language=zh-TW");
  start.arguments << file;
  start.environment = spreadsheetEnvironment(base);
  return start;
}

namespace {

// Collects the exit of every program started here, on one thread made at the first start and kept for the
// run, so that none lingers as a zombie however long the user keeps it open. A program is watched through
// a descriptor that becomes readable when it ends; where the kernel gives none, it is looked at every
// second.
class Reaper {
 public:
  static Reaper& instance() {
    static Reaper& reaper = *new Reaper;
    return reaper;
  }

  void watch(pid_t pid) {
    const Watched watched{pid, int(::syscall(SYS_pidfd_open, pid, 0))};
    {
      const std::lock_guard guard(lock_);
      added_.push_back(watched);
    }
    while (::write(wakeWrite_, "w", 1) < 0 && errno == EINTR) {
    }
  }

 private:
  struct Watched {
    pid_t pid;
    int fd;  // -1 when the kernel gave none
  };

  Reaper() {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category());
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    try {
      std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "tavo3-reaper");
        serve();
      }).detach();
    } catch (...) {
      ::close(wakeRead_);
      ::close(wakeWrite_);
      throw;
    }
  }

  void serve() {
    std::vector<Watched> watched;
    std::vector<pollfd> waits;
    for (;;) {
      {
        const std::lock_guard guard(lock_);
        watched.insert(watched.end(), added_.begin(), added_.end());
        added_.clear();
      }
      std::erase_if(watched, [](const Watched& w) {
        const pid_t ended = ::waitpid(w.pid, nullptr, WNOHANG);
        if (ended == 0 || (ended < 0 && errno == EINTR)) return false;
        if (w.fd >= 0) ::close(w.fd);
        return true;
      });
      waits.assign(1, pollfd{wakeRead_, POLLIN, 0});
      bool unseen = false;
      for (const Watched& w : watched) {
        if (w.fd >= 0)
          waits.push_back(pollfd{w.fd, POLLIN, 0});
        else
          unseen = true;
      }
      ::poll(waits.data(), waits.size(), unseen ? 1000 : -1);
      char drained[64];
      while (::read(wakeRead_, drained, sizeof drained) > 0) {
      }
    }
  }

  std::mutex lock_;
  std::vector<Watched> added_;
  int wakeRead_ = -1, wakeWrite_ = -1;
};

}  // namespace

bool startProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
  std::vector<QByteArray> argumentBytes;
  argumentBytes.push_back(QFile::encodeName(program));
  for (const QString& argument : arguments) argumentBytes.push_back(QFile::encodeName(argument));
  std::vector<QByteArray> environmentBytes;
  for (const QString& entry : environment.toStringList()) environmentBytes.push_back(entry.toLocal8Bit());
  std::vector<char*> argv, envp;
  for (QByteArray& a : argumentBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (QByteArray& e : environmentBytes) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // As a program the desktop starts: its own session, no signal blocked or ignored that this one has.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // An empty environment stands for this process's own, as a started process takes it.
  char** const environmentOf = environment.isEmpty() ? environ : envp.data();
  const int error = ::posix_spawn(&pid, argv.front(), &files, &attributes, argv.data(), environmentOf);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) return false;
  try {
    Reaper::instance().watch(pid);
  } catch (const std::system_error&) {
    // No thread to spare: the program still runs; its exit is collected with this process's.
  }
  return true;
}

int versionMajor() { return TAVO3_VERSION_MAJOR; }
int versionMinor() { return TAVO3_VERSION_MINOR; }
int versionRevision() { return TAVO3_VERSION_PATCH; }

}  // namespace tavo::text

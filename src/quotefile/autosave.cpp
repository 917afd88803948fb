#include "quotefile/autosave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/text/failureReason.h"
#include "platform/text/paths.h"
#include "quotefile/quotationfile.h"

namespace tavo::quotefile {

QtTickSource::QtTickSource() : timer_(std::make_unique<QTimer>()) {}
QtTickSource::~QtTickSource() = default;

void QtTickSource::start(std::chrono::milliseconds interval, std::function<void()> onTick) {
  timer_->disconnect();
  QObject::connect(timer_.get(), &QTimer::timeout, std::move(onTick));
  timer_->start(interval);
}

void QtTickSource::stop() { timer_->stop(); }
bool QtTickSource::isActive() const { return timer_->isActive(); }

Autosave::Autosave(std::unique_ptr<TickSource> source, std::function<int()> minutes,
                   std::function<void()> write, std::function<void(const QString&)> notify,
                   std::function<void(const QString&)> status)
    : source_(std::move(source)),
      minutes_(std::move(minutes)),
      write_(std::move(write)),
      notify_(std::move(notify)),
      status_(std::move(status)) {}

void Autosave::start() {
  ticks_ = 0;
  source_->start(Interval, [this] { tick(); });
  const SessionGuard* guard = SessionGuard::current();
  showStatus(guard ? guard->pausedStatus() : QString());
}

void Autosave::stop() {
  ticks_ = 0;
  source_->stop();
  showStatus({});
}

void Autosave::showStatus(const QString& text) {
  if (text == shown_) return;
  shown_ = text;
  if (status_) status_(text);
}

void Autosave::tick() {
  if (busy_) return;
  busy_ = true;
  struct Done {
    bool& busy;
    ~Done() { busy = false; }
  } done{busy_};
  bool mayWrite = true;
  if (SessionGuard* guard = SessionGuard::current()) {
    QString message;
    mayWrite = guard->prepareAutosave(&message);
    showStatus(guard->pausedStatus());
    if (!message.isEmpty() && notify_) notify_(message);
  }
  if (ticks_ < minutes_()) {
    ++ticks_;
    return;
  }
  // Another program's autosave, or a crashed run's that could not be kept, is never written over.
  if (mayWrite) write_();
  ticks_ = 0;
}

namespace {

SessionGuard* currentGuard = nullptr;

QString markPath(const QString& folder) { return folder + QStringLiteral("/session.lock"); }

// Makes renames and new names of the folder last through a power cut.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Gives `from` the name `to` unless something has that name already (even a link that points nowhere):
// 0 or the system's error number.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without that rename: a hard link never replaces a name either.
  if (::link(from.constData(), to.constData()) != 0) return errno;
  ::unlink(from.constData());
  return 0;
}

// The system's reason in the user's words; the rest from the shared table of reasons.
QString reasonText(int error) {
  switch (error) {
    case ELOOP:
      return QStringLiteral("它是符號連結");
    case EISDIR:
      return QStringLiteral("它是資料夾");
    case EROFS:
      return QStringLiteral("檔案系統是唯讀的");
    case EACCES:
    case EPERM:
      return QStringLiteral("沒有寫入這個資料夾或檔案的權限");
    case ENOSPC:
      return QStringLiteral("磁碟已滿");
    case EDQUOT:
      return QStringLiteral("已超過磁碟配額");
    case EIO:
      return QStringLiteral("磁碟讀寫錯誤");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("找不到資料夾");
    default:
      return text::systemErrorText(error);
  }
}

struct MarkLock {
  enum State { Taken, Busy, Unusable } state = Busy;
  int fd = -1;
  bool left = false;  // the mark was there before this start
  QString problem;
};

// Takes the kernel lock of the mark, creating it owner-only when missing. Busy: a running session holds
// it. No process id is read or compared: the lock goes with the process that holds it.
MarkLock lockMark(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // A session that ends cleanly removes its mark while another start opens it: try again with the new one.
  for (int attempt = 0; attempt < 16; ++attempt) {
    bool left = false;
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
      left = true;
      fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      // A write-protected mark or file system still takes a lock through a read-only descriptor.
      if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd < 0) return {MarkLock::Unusable, -1, false, reasonText(errno)};
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      const QString problem = S_ISDIR(opened.st_mode) ? reasonText(EISDIR) : QStringLiteral("它不是一般檔案");
      ::close(fd);
      return {MarkLock::Unusable, -1, false, problem};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EWOULDBLOCK) return {MarkLock::Busy, -1, false, {}};
      return {MarkLock::Unusable, -1, false, reasonText(error)};
    }
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
      ::close(fd);  // removed or replaced after it was opened
      continue;
    }
    if ((opened.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    if (!left) syncFolder(QFileInfo(path).absolutePath());
    return {MarkLock::Taken, fd, left, {}};
  }
  return {MarkLock::Busy, -1, false, {}};
}

// Removes the oldest kept files beyond SessionGuard::KeptFiles, by the time in their names; `keep` stays
// whatever its time. Only names the keeping gives, on plain files, are touched.
void pruneKept(const QString& folder, const QString& keep) {
  struct Kept {
    QString stamp;  // "YYYYMMDD-HHMMSS": sorts as the time it names
    int number;
    QString name;
  };
  std::vector<Kept> kept;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::System)) {
    if (name == QFileInfo(keep).fileName() || !isKeptAutosaveName(name)) continue;
    struct stat st {};
    if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    // "autosave-" + "YYYYMMDD-HHMMSS" + ["-N"] + ".tvo"
    const int number = name.size() > 28 ? name.mid(25, name.size() - 29).toInt() : 1;
    kept.push_back({name.mid(9, 15), number, name});
  }
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.number > b.number;
  });
  for (size_t i = SessionGuard::KeptFiles - 1; i < kept.size(); ++i)
    QFile::remove(dir.filePath(kept[i].name));
}

}  // namespace

bool isKeptAutosaveName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("^autosave-(\\d{8})-(\\d{6})(?:-([2-9]|[1-9]\\d))?\\.tvo$"));
  const QRegularExpressionMatch m = pattern.match(name);
  return m.hasMatch() &&
         QDateTime::fromString(m.captured(1) + m.captured(2), QStringLiteral("yyyyMMddHHmmss")).isValid();
}

SessionGuard::SessionGuard() : folder_(text::programFolder()) {
  if (!currentGuard) currentGuard = this;
  takeMark(Found::Crash);
  if (fd_ < 0 && !markProblem_.isEmpty()) {
    // The mark cannot tell whether the last run ended cleanly: its autosave is kept as if it had not.
    uncertain_ = true;
    keepLastAutosave();
  }
  heldSaid_ = autosaveHeldBack();
}

SessionGuard::~SessionGuard() {
  if (currentGuard == this) currentGuard = nullptr;
  if (fd_ < 0) return;
  // A clean end: the mark goes, while still locked, so no start takes it for a crash.
  const QByteArray native = QFile::encodeName(markPath(folder_));
  struct stat named {
  }, held{};
  if (::lstat(native.constData(), &named) == 0 && ::fstat(fd_, &held) == 0 && named.st_dev == held.st_dev &&
      named.st_ino == held.st_ino)
    ::unlink(native.constData());
  ::close(fd_);
}

SessionGuard* SessionGuard::current() { return currentGuard; }

void SessionGuard::takeMark(Found ifLeft) {
  const MarkLock mark = lockMark(markPath(folder_));
  switch (mark.state) {
    case MarkLock::Taken:
      fd_ = mark.fd;
      besideAnother_ = false;
      if (mark.left && ifLeft == Found::Crash) keepLastAutosave();
      break;
    case MarkLock::Busy:
      besideAnother_ = true;  // another session runs: autosave.tvo is its own
      break;
    case MarkLock::Unusable:
      // Only taking the lock tells that a session seen running has gone.
      markProblem_ = mark.problem;
      break;
  }
}

void SessionGuard::keepLastAutosave() {
  heldReason_.clear();
  const QString autosave = autosavePath();
  const QByteArray source = QFile::encodeName(autosave);
  struct stat st {};
  if (::lstat(source.constData(), &st) != 0) {
    if (errno != ENOENT) heldReason_ = reasonText(errno);
    return;
  }
  // A link or a folder is not the program's work, and the autosave never writes over one.
  if (!S_ISREG(st.st_mode)) return;
  const QString stamp =
      QDateTime::fromSecsSinceEpoch(st.st_mtime).toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 1; n < 100; ++n) {
    const QString target = folder_ + QStringLiteral("/autosave-") + stamp +
                           (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".tvo");
    const int error = renameNoReplace(source, QFile::encodeName(target));
    if (error == EEXIST) continue;
    if (error) {
      heldReason_ = reasonText(error);
      return;
    }
    syncFolder(folder_);
    kept_ = target;
    pruneKept(folder_, target);
    return;
  }
  heldReason_ = QStringLiteral("保留用的檔名都已有檔案");
}

bool SessionGuard::prepareAutosave(QString* message) {
  const std::optional<QString> keptBefore = kept_;
  // What is kept now was left by a program that ran at the same time as this one, not before it.
  if (besideAnother_) leftBeside_ = true;
  // A session that ran beside another takes the mark once that one is gone, and what it left is kept
  // before this run's first autosave. A mark that could not be used protected the autosave at the start
  // already, unless another session has held the mark since.
  if (fd_ < 0) takeMark(uncertain_ && !besideAnother_ ? Found::Nothing : Found::Crash);
  if (autosaveHeldBack()) keepLastAutosave();
  QString said;
  if (kept_ != keptBefore) said = keptAutosaveMessage(*kept_, leftBeside_);
  if (autosaveHeldBack() && !heldSaid_) {
    said = heldBackMessage();
    heldSaid_ = true;
  }
  if (message) *message = said;
  return !autosaveHeldBack() && !besideAnother_;
}

QString SessionGuard::pausedStatus() const {
  return besideAnother_
             ? QStringLiteral("自動存檔暫停中：另一個程式正在使用同一個程式資料夾，它結束後才會自動存檔")
             : QString();
}

QString SessionGuard::heldBackMessage() const {
  return QStringLiteral(
             "%1%2未正常結束，它的自動存檔無法保留：\r\n%3\r\n原因：%4\r\n"
             "本次執行不會以自動存檔覆寫它，直到它能保留為止；請以「開啟舊檔」開啟它並另存新檔。")
      .arg(leftBeside_ ? QStringLiteral("另一個同時執行的程式") : QStringLiteral("上次程式"),
           uncertain_ ? QStringLiteral("可能") : QString(), QDir::toNativeSeparators(autosavePath()),
           heldReason_);
}

QString SessionGuard::startMessage() const {
  QStringList parts;
  if (!markProblem_.isEmpty())
    parts << QStringLiteral(
                 "無法使用執行標記 %1（%2），無法得知上次程式是否正常結束；"
                 "啟動時找到的自動存檔一律保留，不會被覆寫。")
                 .arg(QDir::toNativeSeparators(markPath(folder_)), markProblem_);
  if (kept_) {
    parts << (uncertain_ ? QStringLiteral("自動存檔已保留為：\r\n%1\r\n請以「開啟舊檔」開啟它。")
                               .arg(QDir::toNativeSeparators(*kept_))
                         : keptAutosaveMessage(*kept_));
  }
  if (autosaveHeldBack()) parts << heldBackMessage();
  return parts.join(QStringLiteral("\r\n\r\n"));
}

QString keptAutosaveMessage(const QString& path, bool ranBeside) {
  return QStringLiteral("%1未正常結束，%2的自動存檔已保留為：\r\n%3\r\n請以「開啟舊檔」開啟它。")
      .arg(ranBeside ? QStringLiteral("另一個同時執行的程式") : QStringLiteral("上次程式"),
           ranBeside ? QStringLiteral("它") : QStringLiteral("當時"), QDir::toNativeSeparators(path));
}

}  // namespace tavo::quotefile

#include "quotefile/autosave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTimer>
#include <algorithm>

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
                   std::function<void()> write)
    : source_(std::move(source)), minutes_(std::move(minutes)), write_(std::move(write)) {}

void Autosave::start() {
  ticks_ = 0;
  source_->start(Interval, [this] { tick(); });
}

void Autosave::stop() {
  ticks_ = 0;
  source_->stop();
}

void Autosave::tick() {
  if (writing_) return;
  if (ticks_ < minutes_()) {
    ++ticks_;
    return;
  }
  writing_ = true;
  struct Done {
    Autosave* self;
    ~Done() {
      self->writing_ = false;
      self->ticks_ = 0;
    }
  } done{this};
  write_();
}

namespace {

const QString kKeptPrefix = QStringLiteral("autosave-");

// Renames the autosave file to a name holding the time it was last written; nullopt when there is none
// to keep (missing, a link, or the rename failed).
std::optional<QString> keepAutosave(const QString& folder) {
  const QFileInfo autosave(autosavePath());
  if (autosave.isSymLink() || !autosave.isFile()) return std::nullopt;
  const QString stamp = autosave.lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 1; n < 100; ++n) {
    const QString name =
        kKeptPrefix + stamp + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".tvo");
    const QString target = folder + u'/' + name;
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) continue;
    if (!QFile::rename(autosave.filePath(), target)) return std::nullopt;
    return target;
  }
  return std::nullopt;
}

// Removes the oldest kept files beyond SessionGuard::KeptFiles; names sort by their time.
void pruneKept(const QString& folder, const QString& keep) {
  QDir dir(folder);
  QStringList names = dir.entryList({kKeptPrefix + QStringLiteral("*.tvo")}, QDir::Files, QDir::Name);
  names.removeAll(QFileInfo(keep).fileName());
  const int excess = int(names.size()) - (SessionGuard::KeptFiles - 1);
  for (int i = 0; i < excess; ++i) QFile::remove(dir.filePath(names[i]));
}

}  // namespace

SessionGuard::SessionGuard() {
  const QString folder = text::programFolder();
  const QString markPath = folder + QStringLiteral("/session.lock");
  const bool markLeft = QFileInfo(markPath).exists();
  lock_ = std::make_unique<QLockFile>(markPath);
  // Only a mark whose process is gone counts as stale, however long a session runs.
  lock_->setStaleLockTime(0);
  bool locked = lock_->tryLock(0);
  if (!locked) {
    // A mark cut short by a power cut names no process and would never count as stale.
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app) && lock_->removeStaleLockFile()) locked = lock_->tryLock(0);
  }
  if (!locked) {
    lock_.reset();  // another session runs: its autosave is its own
    return;
  }
  if (!markLeft) return;
  kept_ = keepAutosave(folder);
  if (kept_) pruneKept(folder, *kept_);
}

SessionGuard::~SessionGuard() = default;

QString keptAutosaveMessage(const QString& path) {
  return QStringLiteral("上次程式未正常結束，當時的自動存檔已保留為：\r\n%1\r\n請以「開啟舊檔」開啟它。")
      .arg(QDir::toNativeSeparators(path));
}

}  // namespace tavo::quotefile

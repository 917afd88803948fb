#pragma once
// The quotation window's timed autosave: a 40-second tick that writes the autosave file at every
// AutoSaveMinutes + 1 ticks. The tick source is injectable so tests drive it without a real timer.
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tavo::quotefile {

// Something that calls back at a fixed interval while started.
class TickSource {
 public:
  virtual ~TickSource() = default;
  virtual void start(std::chrono::milliseconds interval, std::function<void()> onTick) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

// A QTimer on the window thread: ticks are window events between the handling of other events.
class QtTickSource : public TickSource {
 public:
  QtTickSource();
  ~QtTickSource() override;
  void start(std::chrono::milliseconds interval, std::function<void()> onTick) override;
  void stop() override;
  bool isActive() const override;

 private:
  std::unique_ptr<QTimer> timer_;
};

class Autosave {
 public:
  static constexpr std::chrono::milliseconds Interval{40000};

  // minutes: the current AutoSaveMinutes, read at every tick. write: runs WriteAutosave (selects the root,
  // writes the file, shows its own error message); it must not throw. notify: shows a message of the
  // running session's keeping (SessionGuard::prepareAutosave) when a tick has one; may be empty. status:
  // shows in the window why the autosave is paused (SessionGuard::pausedStatus), or hides it when given
  // an empty text; called when that changes; may be empty.
  Autosave(std::unique_ptr<TickSource> source, std::function<int()> minutes, std::function<void()> write,
           std::function<void(const QString&)> notify = {}, std::function<void(const QString&)> status = {});

  // Window load with the autosave on: count from 0, start the timer and show whether it is paused.
  void start();
  // Window unload: count from 0, stop the timer and hide the paused status.
  void stop();
  // 建立新檔 and 開啟舊檔: count from 0; the timer keeps its beat.
  void restart() { ticks_ = 0; }
  bool isRunning() const { return source_->isActive(); }

  // One tick: asks the running session first (SessionGuard::prepareAutosave), so a program beside another
  // takes the mark, and keeps what the other left, at the first tick after that one has gone. Then it
  // counts the tick while fewer than AutoSaveMinutes ticks are counted, else writes and counts from 0.
  // The write waits while the session may not write autosave.tvo. A tick that comes while a message or the
  // write is still running (a message lets timer events through) is dropped, so messages do not pile up.
  void tick();
  int ticks() const { return ticks_; }

 private:
  void showStatus(const QString& text);

  std::unique_ptr<TickSource> source_;
  std::function<int()> minutes_;
  std::function<void()> write_;
  std::function<void(const QString&)> notify_;
  std::function<void(const QString&)> status_;
  QString shown_;  // the paused status on show
  int ticks_ = 0;  // AutosaveTicks
  bool busy_ = false;
};

// The running mark of the program folder (session.lock, owner-only): a kernel lock on it is held for the
// whole run, so a crash or kill releases it whatever process id the next start gets. A start that takes
// the lock of a mark that is still there knows the last run did not end cleanly, and autosave.tvo then
// holds the only copy of its work: it is kept under a name with its time (autosave-YYYYMMDD-HHMMSS.tvo)
// before this run's first autosave can replace it, and only the newest kept files stay. A clean end (the
// guard destroyed) removes the mark and changes nothing else. A start that cannot take the lock runs
// beside another session: autosave.tvo is that session's, so this run writes no autosave at all (and
// says so in the window) until it takes the lock; then it keeps what the other left, as any start after a
// crash, before its own first autosave. Nothing here stops the start: a mark that cannot be used (a link,
// a folder, unreadable, a read-only folder) is said at the start and the autosave found is kept all the
// same; an autosave that cannot be kept is said with its reason and is never written over in this run.
class SessionGuard {
 public:
  // How many kept autosave files stay; older ones are removed.
  static constexpr int KeptFiles = 5;

  SessionGuard();
  ~SessionGuard();
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

  // The guard of this run (the first one alive), which the autosave ticks ask; nullptr when there is none.
  static SessionGuard* current();

  // Where the last run's autosave was kept, when it was.
  const std::optional<QString>& kept() const { return kept_; }
  // True while this run holds the lock of the mark.
  bool holdsMark() const { return fd_ >= 0; }
  // True while autosave.tvo holds a crashed run's work that could not be kept: this run does not write it.
  bool autosaveHeldBack() const { return !heldReason_.isEmpty(); }
  // True while another running program holds the mark: autosave.tvo is its, and this run does not write it.
  bool besideAnother() const { return besideAnother_; }
  // What the window shows while this run writes no autosave because it runs beside another; else empty.
  QString pausedStatus() const;
  // What the start says, in Chinese, naming the files and the reasons; empty when there is nothing to say.
  QString startMessage() const;

  // Asked at each autosave tick: takes the mark once the session that held it has gone (keeping its
  // autosave when it crashed), and tries again to keep a held-back autosave. True when autosave.tvo may be
  // written now: never while another program holds the mark. *message gets what the user should learn now
  // (where a file was kept, or why it could not be), once.
  bool prepareAutosave(QString* message = nullptr);

 private:
  enum class Found { Nothing, Crash, Unknown };
  void takeMark(Found ifLeft);
  // Keeps autosave.tvo when there is one; sets kept_ or heldReason_.
  void keepLastAutosave();
  QString heldBackMessage() const;

  QString folder_;
  int fd_ = -1;                 // the locked mark
  QString markProblem_;         // why the mark could not be used, when it could not
  bool besideAnother_ = false;  // the last try found the mark's lock held by another program
  bool uncertain_ = false;      // the autosave was kept because the mark could not tell
  std::optional<QString> kept_;
  QString heldReason_;       // why autosave.tvo could not be kept
  bool heldSaid_ = false;    // the start or a tick has said so
  bool leftBeside_ = false;  // what is kept or held back now was left by a program that ran beside this one
};

// The message naming the kept file: of a program that ran before this one, or (ranBeside) of one that
// ran at the same time and ended without a clean end while this one was running.
QString keptAutosaveMessage(const QString& path, bool ranBeside = false);

// True for a name the keeping gives a file: autosave-YYYYMMDD-HHMMSS.tvo with an optional -N (2 to 99),
// exactly in this case, with a real date and time. Only such files are ever pruned.
bool isKeptAutosaveName(const QString& name);

}  // namespace tavo::quotefile

#pragma once
// The quotation window's timed autosave: a 40-second tick that writes the autosave file at every
// AutoSaveMinutes + 1 ticks. The tick source is injectable so tests drive it without a real timer.
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;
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
  // writes the file, shows its own error message); it must not throw.
  Autosave(std::unique_ptr<TickSource> source, std::function<int()> minutes, std::function<void()> write);

  // Window load with the autosave on: count from 0 and start the timer.
  void start();
  // Window unload: count from 0 and stop the timer.
  void stop();
  // 建立新檔 and 開啟舊檔: count from 0; the timer keeps its beat.
  void restart() { ticks_ = 0; }
  bool isRunning() const { return source_->isActive(); }

  // One tick: count it while fewer than AutoSaveMinutes ticks are counted, else write and count from 0.
  // A tick that comes while the write is still running (its error message lets timer events through) is
  // dropped, so messages do not pile up.
  void tick();
  int ticks() const { return ticks_; }

 private:
  std::unique_ptr<TickSource> source_;
  std::function<int()> minutes_;
  std::function<void()> write_;
  int ticks_ = 0;  // AutosaveTicks
  bool writing_ = false;
};

// Marks a running session in the program folder for as long as it lives. A mark whose process is gone
// means the last session was killed or crashed, and autosave.tvo then holds the only copy of its work: it
// is kept under a name with its time before this session's first autosave can replace it. A clean end
// (the guard destroyed) removes the mark and changes nothing else. Another session still running leaves
// its autosave alone. Failures only cost the keeping, never the start.
class SessionGuard {
 public:
  // How many kept autosave files stay; older ones are removed.
  static constexpr int KeptFiles = 5;

  SessionGuard();
  ~SessionGuard();
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

  // Where the crashed session's autosave was kept, when the last session did not end cleanly.
  const std::optional<QString>& kept() const { return kept_; }

 private:
  std::unique_ptr<QLockFile> lock_;
  std::optional<QString> kept_;
};

// The start's message naming the kept file.
QString keptAutosaveMessage(const QString& path);

}  // namespace tavo::quotefile

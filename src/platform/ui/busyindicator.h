#pragma once
// The one progress display of every long job, in place of the animation the original windows played: the
// busy cursor at once, and an application-modal progress box once the job has run 0.4 s, so that the
// window manager has it on the screen by half a second, while a quick job never flashes a box. Its window
// holds the box's picture on the server before it is mapped, so its first frame is never blank. The clock is
// checked at every progress step and at every heartbeat of the work on this thread (statements, the
// workbook's save), so the box comes up on time also in a step that reports no progress. The box is brought
// up to date at most every 150 ms, and while it is the windows behind it are not painted again (a large grid
// repainted for every percent would cost more than the job). While the thread has a database statement or
// transaction open (db::workOpen) it only shows and paints itself, drawing straight to its window where the
// window system has mapped it before the program heard so; the events wait for the first beat after the
// work closed. A wait for another program's save where no job shows its progress gets an indicator of its
// own ("等待其他程式完成存檔…"), from the wait's first moment until the save is in or refused. Without a
// widget application (command-line use, benchmarks) it does nothing.
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "platform/text/heartbeat.h"

class QProgressBar;
class QProgressDialog;
class QWidget;

namespace tavo::ui {

class BusyIndicator {
 public:
  // Milliseconds since the job started; the tests hand in their own clock.
  using Clock = std::function<qint64()>;
  static constexpr qint64 kShowAfterMs = 400;
  static constexpr qint64 kUpdateEveryMs = 150;
  static constexpr qint64 kMapCheckEveryMs = 10;
  // What the box of a wait for another program's save says.
  static inline const QString kWaitCaption = QStringLiteral("等待其他程式完成存檔…");

  explicit BusyIndicator(Clock clock = {});
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  // What the box says; a print's words until told otherwise. Told before the box is up, or it changes the
  // box's words at once.
  void setCaption(const QString& caption);

  // The indicator of a wait for another program's save where no job shows one (the program installs it
  // for its database layer); none on a thread other than the program's windows'.
  static std::shared_ptr<BusyIndicator> forWait();

  // Stopped before any message box, so the box never sits behind the progress dialog.
  void stop();
  // done of total, shown as whole percents.
  void progress(int done, int total);

  // The box, once it is up, and the job's time when it came up, -1 before (tests).
  QProgressDialog* box() const { return dialog_.get(); }
  qint64 boxShownAtMs() const { return shownAtMs_; }
  // How many indicators have shown the busy cursor, so tests can see that a long job showed it; whether
  // one is showing it now.
  static int startedCount();
  static bool anyActive();

 private:
  void showBox();
  // Shows the box when it is due, or lets it be painted again when it has been up a while.
  void checkClock();
  // Paints the box; while database work is open nothing else, elsewhere lets events run.
  void paintOrRunEvents();
  // Paints the box and nothing else.
  void paintOnly();
  // Whether the program knows the window system shows the box's window.
  bool exposed() const;

  bool active_ = false;
  Clock clock_;
  QString caption_;
  std::unique_ptr<QProgressDialog> dialog_;
  QProgressBar* bar_ = nullptr;       // owned by the box
  QList<QPointer<QWidget>> frozen_;   // windows behind the box, not painted while it is up
  std::unique_ptr<QObject> exposes_;  // but painted where the window system uncovers them
  std::unique_ptr<text::HeartbeatListener> heartbeat_;
  qint64 lastUpdateMs_ = 0;
  qint64 shownAtMs_ = -1;
  bool eventsOwed_ = false;  // the box was only painted, while database work was open
  bool unpainted_ = false;   // shown, but not yet on the screen to be painted
  qint64 lastMapCheckMs_ = -1;
  int percent_ = -1;
};

}  // namespace tavo::ui

#pragma once
// The one progress display of every long job, in place of the animation the original windows played: the
// busy cursor at once, and an application-modal progress box once the job has run 0.4 s, so that the
// window manager has it on the screen by half a second, while a quick job never flashes a box. The clock is
// checked at every progress step and at every heartbeat of the work on this thread (statements, the
// workbook's save), so the box comes up on time also in a step that reports no progress. The box is brought
// up to date at most every 150 ms, and while it is the windows behind it are not painted again (a large grid
// repainted for every percent would cost more than the job). Inside a database statement it only shows and
// paints itself; the events wait for the next beat outside it. Without a widget application (command-line
// use, benchmarks) it does nothing.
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

  explicit BusyIndicator(Clock clock = {});
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  // What the box says; a print's words until told otherwise. Told before the box is up, or it changes the
  // box's words at once.
  void setCaption(const QString& caption);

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
  // Paints the box; from inside a database statement nothing else, elsewhere lets events run.
  void paintOrRunEvents();
  // Whether the window system shows the box's window yet.
  bool exposed() const;

  bool active_ = false;
  Clock clock_;
  QString caption_;
  std::unique_ptr<QProgressDialog> dialog_;
  QProgressBar* bar_ = nullptr;      // owned by the box
  QList<QPointer<QWidget>> frozen_;  // windows behind the box, not painted while it is up
  std::unique_ptr<text::HeartbeatListener> heartbeat_;
  qint64 lastUpdateMs_ = 0;
  qint64 shownAtMs_ = -1;
  bool eventsOwed_ = false;  // the box was only painted, inside a statement
  bool unpainted_ = false;   // shown, but not yet on the screen to be painted
  int percent_ = -1;
};

}  // namespace tavo::ui

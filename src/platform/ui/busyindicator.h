#pragma once
// The one progress display of every long job, in place of the animation the original windows played: the
// busy cursor at once, and an application-modal progress box only once the job has run about half a
// second, so a quick job never flashes a box. The box is brought up to date at most every 150 ms, and
// while it is the windows behind it are not painted again (a large grid repainted for every percent
// would cost more than the job). Without a widget application (command-line use, benchmarks) it does
// nothing.
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace tavo::ui {

class BusyIndicator {
 public:
  // Milliseconds since the job started; the tests hand in their own clock.
  using Clock = std::function<qint64()>;
  static constexpr qint64 kShowAfterMs = 500;
  static constexpr qint64 kUpdateEveryMs = 150;

  explicit BusyIndicator(Clock clock = {});
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  // Stopped before any message box, so the box never sits behind the progress dialog.
  void stop();
  // done of total, shown as whole percents.
  void progress(int done, int total);

  // The box, once it is up (tests).
  QProgressDialog* box() const { return dialog_.get(); }
  // How many indicators have shown the busy cursor, so tests can see that a long job showed it; whether
  // one is showing it now.
  static int startedCount();
  static bool anyActive();

 private:
  void showBox();

  bool active_ = false;
  Clock clock_;
  std::unique_ptr<QProgressDialog> dialog_;
  QList<QPointer<QWidget>> frozen_;  // windows behind the box, not painted while it is up
  qint64 lastUpdateMs_ = 0;
  int percent_ = -1;
};

}  // namespace tavo::ui

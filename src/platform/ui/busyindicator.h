#pragma once
// A busy cursor and an application-modal progress box for the length of a print, in place of the
// animation the original windows played. Without a widget application (command-line use, benchmarks) it
// does nothing.
#include <memory>

class QProgressDialog;

namespace tavo::ui {

class BusyIndicator {
 public:
  BusyIndicator();
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  // Stopped before any message box, so the box never sits behind the progress dialog.
  void stop();
  // Shows done of total as whole percents.
  void progress(int done, int total);

 private:
  std::unique_ptr<QProgressDialog> dialog_;
  int lastPercent_ = -1;
};

}  // namespace tavo::ui

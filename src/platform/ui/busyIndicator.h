#pragma once
// A busy cursor and an application-modal progress box for the length of a print, in place of the
// animation the original windows played. Without a widget application (command-line use) it does nothing.
#include <QProgressDialog>
#include <memory>

namespace tavo::ui {

class BusyIndicator {
 public:
  BusyIndicator();
  ~BusyIndicator() { stop(); }
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  // Stopped before any message box, so the box never sits behind the progress dialog.
  void stop();
  // Whole percents of `done` out of `total`; updating the modal box lets events run, so it stays rare.
  void progress(int done, int total);

 private:
  std::unique_ptr<QProgressDialog> dialog_;
  int lastPercent_ = -1;
};

}  // namespace tavo::ui

// The statistics commands of the tree's pop-up menu 統計: the table rebuilt from the whole quotation and
// shown by area or by work type in the modal statistics window.
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "quotation/frmCal.h"
#include "quotation/frmQ.h"
#include "quotereports/statistics.h"
#include "quotereports/statisticsView.h"
#include "shell/core/savedPrint.h"

namespace tavo::quotation {

frmCal* frmQ::statisticsWindow() const { return statisticsWindow_.data(); }

void frmQ::mCalA_Click() { showStatisticsView(false); }
void frmQ::mCalT_Click() { showStatisticsView(true); }

void frmQ::showStatisticsView(bool byWorkType) {
  if (!RequireStatDb()) return;
  // A leaf's lines without a name are stored behind its named lines; then the whole quotation is shown.
  HideCellEditors();
  document().moveNamelessLinesBehind();
  selectRoot();
  quotereports::StatisticsView view;
  try {
    quotereports::BuildStatisticsTable(*statDb_, document());
    view = quotereports::readStatisticsView(
        *statDb_, byWorkType ? quotereports::StatisticsBy::WorkType : quotereports::StatisticsBy::Area,
        NoAreaLevel(), quotereports::PrintShows::ofRights(model()));
  } catch (const std::exception& e) {
    ui::msgBox(shell::failureText(e));
    if (statisticsWindow_) statisticsWindow_->close();
    return;
  }

  // From the open window's buttons: the other view in the same window.
  if (statisticsWindow_) {
    statisticsWindow_->showStatistics(view);
    return;
  }
  // A child of this window, so it never outlives it; gone once closed, so the next view starts afresh.
  auto* window = new frmCal(this);
  statisticsWindow_ = window;
  window->byArea = [this] { mCalA_Click(); };
  window->byWorkType = [this] { mCalT_Click(); };
  window->showStatistics(view);
  ui::showModal(window);
  delete statisticsWindow_.data();
}

}  // namespace tavo::quotation

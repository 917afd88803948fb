// The report menu 列印(&R) of the quotation window: opening it copies the quotation into pt.mdb, and its
// two items show the cover and the detail report over what that left there in the report's preview, from
// which they are printed or saved as PDF. With TAVO3_REPORT_PDF set (scripts, tests) they write the PDFs
// there instead and show no window.

#include "platform/db/db.h"
#include "platform/preview/preview.h"
#include "platform/report/report.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/dialogs.h"
#include "quotation/frmQ.h"
#include "quotereports/reportData.h"
#include "shell/core/savedPrint.h"
#include "shell/core/session.h"

namespace tavo::quotation {

using tavo::shell::failureOf;

namespace {

std::function<QString()>& printerLookup() {
  static std::function<QString()> f;
  return f;
}

void showFailure(const QString& message) {
  tavo::ui::msgBox(message, tavo::ui::Buttons::OK, tavo::ui::Icon::None, QString());
}

}  // namespace

void frmQ::setReportPrinterLookup(std::function<QString()> lookup) { printerLookup() = std::move(lookup); }

void frmQ::connectReportMenu() {
  connect(mP, &QMenu::aboutToShow, this, &frmQ::PrepareReportData);
  connect(mPfp, &QAction::triggered, this, &frmQ::PrintCoverReport);
  connect(mPdt, &QAction::triggered, this, &frmQ::PrintDetailReport);
}

void frmQ::PrepareReportData() {
  // Kept in the window's print options: the Excel prints read it until their own entry sets it.
  printOptions().GroupMode =
      NoAreaLevel() ? PrintOptions::Group::ByLevelOne : PrintOptions::Group::ByWorkType;
  const PrintOptions options = printOptions();
  coverFailure_.reset();
  detailFailure_.reset();
  // Without sta.mdb, pt.mdb or the company row neither writer can run: said once, and both items refuse
  // with the same message until an opening of the menu writes their data.
  const auto refuseBoth = [this](const QString& message, bool show) {
    coverFailure_ = detailFailure_ = message;
    if (show) showFailure(message);
  };
  if (!RequireStatDb()) {
    refuseBoth(statDbError_ ? statDbError_->numberAndDescription() : QStringLiteral("找不到 sta.mdb"), false);
    return;
  }
  HideCellEditors();
  document().RecalcPageEndTotals();
  selectRoot();

  tavo::ui::BusyIndicator progress;
  std::shared_ptr<tavo::db::Database> pt;
  tavo::shell::Company company;
  std::optional<QString> failure = failureOf([&] {
    pt = quotereports::openPrintDatabase(
        tavo::text::findFileNoCase(tavo::text::programFolder(), QStringLiteral("pt.mdb")));
  });
  if (!failure) {
    failure = failureOf([&] {
      const auto main = tavo::shell::session().mainDatabase;
      if (!main)
        throw tavo::db::DbError(tavo::db::err::FileNotFound, QStringLiteral("主資料庫 tavo3.mdb 沒有開啟。"));
      company = quotereports::readCompanyRow(*main);
    });
    // Nothing of another quotation may be printed in place of this one.
    if (failure) failureOf([&] { quotereports::ClearPrintData(*pt); });
  }
  if (failure) {
    progress.stop();
    refuseBoth(*failure, true);
    return;
  }

  const quotereports::PrintShows shows = quotereports::PrintShows::ofRights(model());
  coverFailure_ =
      failureOf([&] { quotereports::WriteCoverPrintData(*pt, *statDb_, document(), company, shows); });
  progress.progress(1, 2);
  detailFailure_ = failureOf(
      [&] { quotereports::WriteDetailPrintData(*pt, *statDb_, document(), options, company, shows); });
  progress.stop();
  if (coverFailure_) showFailure(*coverFailure_);
  if (detailFailure_) showFailure(*detailFailure_);
}

namespace {

// The name 另存 PDF proposes: the report's and the quotation number, without what a file name cannot hold.
QString pdfNameFor(const QString& report, const QString& quoteNumber) {
  QString name = report;
  if (!quoteNumber.trimmed().isEmpty()) name += u'_' + quoteNumber.trimmed();
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|\r\n\t");
  for (QChar& ch : name)
    if (forbidden.contains(ch)) ch = u'_';
  return name + QStringLiteral(".pdf");
}

}  // namespace

void frmQ::PrintCoverReport() { printReport(coverFailure_, QStringLiteral("fp.rpt")); }

void frmQ::PrintDetailReport() { printReport(detailFailure_, QStringLiteral("pb.rpt")); }

void frmQ::printReport(const std::optional<QString>& dataFailure, const QString& reportFile) {
  if (dataFailure) {
    showFailure(*dataFailure);
    return;
  }
  const QString folder = tavo::text::programFolder();
  tavo::report::ReportRenderer crPt;
  if (printerLookup()) crPt.setPrinterLookup(printerLookup());
  crPt.setDataFile(folder + QStringLiteral("/pt.mdb"));
  crPt.setReportFile(folder + u'/' + reportFile);
  tavo::ui::BusyIndicator progress;
  try {
    if (!crPt.pdfFolder().isEmpty()) {
      crPt.run();
      return;
    }
    const bool cover = reportFile == QStringLiteral("fp.rpt");
    const QString caption = cover ? QStringLiteral("首頁") : QStringLiteral("明細");
    tavo::preview::ReportPreview::Options options;
    options.title = QStringLiteral("預覽列印 - 報價單") + caption;
    options.pdfFolder = folder + QStringLiteral("/output");
    options.pdfName = pdfNameFor(QStringLiteral("報價單") + caption, document().header().quoteNumber);
    options.printerLookup = printerLookup();
    auto* preview = new tavo::preview::ReportPreview(crPt.prepare(), std::move(options), this);
    progress.stop();
    preview->show();
  } catch (const tavo::report::ReportError& e) {
    progress.stop();
    showFailure(e.numberAndDescription());
  }
}

}  // namespace tavo::quotation

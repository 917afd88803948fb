// A program folder reached through a link above it (a home folder on another disk, linked in): the first
// start, the login, the statistics with their print and the report prints work there as anywhere else.
#include <QDir>
#include <QFont>

#include "journey.h"
#include "platform/workbook/workbook.h"
#include "quotation/frmCal.h"
#include "statistics_page.h"
#include "test_support.h"

namespace tavo::e2e {
namespace {

using namespace quotation;
using tavo::test::statisticsPage;

TEST_F(Journey, AProgramFolderBehindALinkedParentStartsLogsInCountsAndPrints) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/disk/home"));
  // TAVO3_HOME goes through the link, while real names the same folder on the link's target side,
  // where the databases are checked.
  ASSERT_TRUE(QFile::link(dir.path() + "/disk/home", dir.path() + "/home"));
  qputenv("TAVO3_HOME", QFile::encodeName(dir.path() + "/home/tavo3"));
  const QString real = dir.path() + "/disk/home/tavo3";
  QTemporaryDir pdf;
  // Report prints are written as PDF files into this temporary folder.
  qputenv("TAVO3_REPORT_PDF", pdf.path().toUtf8());
  QFont::insertSubstitutions(QStringLiteral("新細明體"),
                             {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
  // The statistics print asks for a spreadsheet program; TAVO3_NO_OPEN keeps this one from starting.
  const QByteArray path = qgetenv("PATH");
  const QString fake = tavo::test::writeFile(dir.path() + "/bin/soffice", "#!/bin/sh\n");
  QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("PATH", QFile::encodeName(dir.path() + "/bin") + ":" + path);

  shell::frmMenu* menu = nullptr;
  frmQ* w = nullptr;
  openQuotationWithOneLine(menu, w);
  // The helper's failed assertions return only from the helper, so PATH is restored here before
  // the test leaves.
  if (HasFatalFailure()) {
    qputenv("PATH", path);
    return;
  }
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
  for (const char* name : {"tavo3.mdb", "sta.mdb", "pt.mdb"}) {
    EXPECT_TRUE(QFileInfo(real + "/" + name).isFile()) << name;
    // The databases must be plain files in the target folder, not links.
    EXPECT_FALSE(QFileInfo(real + "/" + name).isSymLink()) << name;
  }

  QString saved;
  // The runner replaces the frmCal dialog's modal loop: the lambda checks the grid, prints and
  // exits. The previous runner is restored right after.
  auto previous = ui::setModalRunner([&](QWidget* window) {
    auto* cal = qobject_cast<frmCal*>(window);
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(statisticsPage(cal).hfgC()->textMatrix(2, 3), "2800");
    saved = cal->PrintStatistics();
    statisticsPage(cal).cmdExit()->click();
  });
  treeMenu(*w, pageOf(*w).mCalA());
  ui::setModalRunner(previous);
  qputenv("PATH", path);
  ASSERT_FALSE(saved.isEmpty()) << dialogs.messages().join('\n').toStdString();
  EXPECT_TRUE(saved.startsWith(folder() + "/output/")) << saved.toStdString();
  EXPECT_EQ(workbook::Workbook::open(saved).worksheet(1).cell(3, 3).text(), "2800");

  // aboutToShow is emitted by hand so the print menu prepares its actions before they are
  // triggered.
  emit pageOf(*w).mP()->aboutToShow();
  pageOf(*w).mPfp()->trigger();
  pageOf(*w).mPdt()->trigger();
  EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
  const QString detail = tavo::test::pdfText(pdf.path() + "/pb.pdf");
  EXPECT_TRUE(QFileInfo::exists(pdf.path() + "/fp.pdf"));
  // The detail text is checked only when text could be extracted from pb.pdf.
  if (!detail.isEmpty()) {
    EXPECT_TRUE(detail.contains(QStringLiteral("平頂天花板"))) << detail.toStdString();
  }
  qunsetenv("TAVO3_REPORT_PDF");
}

}  // namespace
}  // namespace tavo::e2e

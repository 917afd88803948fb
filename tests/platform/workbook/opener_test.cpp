// A print reaches the real spreadsheet program under every locale a desktop may start this program with:
// LibreOffice, started as the opener starts it, converts a print whose name holds Chinese.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

#include "platform/text/paths.h"
#include "platform/workbook/workbook.h"
#include "test_support.h"

namespace {

const QString kTemplate = tavo::test::dataBuildPath(u"/test/測試範本.xlsx");

bool machineHas(const char* locale) {
  const locale_t loaded = ::newlocale(LC_ALL_MASK, locale, nullptr);
  if (loaded) ::freelocale(loaded);
  return loaded != nullptr;
}

// The program's environment with no locale variable but LANG as given (nothing when null).
QProcessEnvironment desktop(const char* lang) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& name : env.keys())
    if (name.startsWith("LC_") || name == "LANG" || name == "LANGUAGE") env.remove(name);
  if (lang) env.insert("LANG", lang);
  return env;
}

TEST(SpreadsheetOpener, LibreOfficeOpensAChineseNamedPrintUnderEveryLocaleTheMachineHas) {
  const QString soffice = QStandardPaths::findExecutable("soffice");
  if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  tavo::workbook::Workbook wb = tavo::workbook::Workbook::open(kTemplate);
  wb.worksheet(1).cell(8, 2).setValue(QStringLiteral("木作天花板"));
  const QString saved = wb.show(QStringLiteral("報價"));
  ASSERT_TRUE(QFileInfo(saved).fileName().startsWith(QStringLiteral("測試範本_報價_")));

  // One run at a time: each holds the machine's soffice turn and may take the time its one page needs.
  const tavo::test::SofficeTurn turn;
  ASSERT_EQ(turn.error(), QString());
  int runs = 0;
  const char* const bases[] = {nullptr, "C", "POSIX", "C.UTF-8", "en_US.UTF-8", "zh_TW.UTF-8"};
  for (const char* lang : bases) {
    if (lang && !machineHas(lang)) continue;  // a desktop cannot start with a locale the machine lacks
    SCOPED_TRACE(lang ? QStringLiteral("LANG=%1").arg(lang).toStdString() : std::string("LANG unset"));
    const QString out = dir.filePath(QString::number(runs++));
    const tavo::text::SpreadsheetStart start =
        tavo::text::spreadsheetStart({soffice, QStringLiteral("--calc")}, saved, desktop(lang));
    const tavo::test::ProgramRun run =
        tavo::test::runProgram(start.program,
                               QStringList{"-env:UserInstallation=file://" + out + "/profile", "--headless",
                                           "--norestore", "--convert-to", "pdf", "--outdir", out} +
                                   start.arguments,
                               tavo::test::sofficeLimitMs(1, 1), start.environment);
    ASSERT_GE(run.exitCode, 0) << "soffice did not finish";
    const QString output = QString::fromLocal8Bit(run.out + run.err);
    const QString pdf = out + "/" + QFileInfo(saved).completeBaseName() + ".pdf";
    ASSERT_TRUE(QFileInfo::exists(pdf)) << output.toStdString();
    EXPECT_TRUE(tavo::test::pdfText(pdf).contains(QStringLiteral("木作天花板")));
  }
  ASSERT_GE(runs, 3) << "LANG unset, C and POSIX exist everywhere";
}

}  // namespace

// The table of print procedures: every entry of the print menu reaches a row of its own procedure, and a
// procedure the table lacks ends the print with a message instead of running another procedure's layout.
#include "excelprint/printprocedures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <set>
#include <stdexcept>

#include "excelprint/printentries.h"
#include "excelprint/printframe.h"
#include "print_fixture.h"
#include "quotemodel/quotationdocument.h"

namespace tavo::excelprint {
namespace {

// A procedure listed twice fails here, and comparing the two sets fails both a row that no menu
// entry runs and an entry whose procedure has no row.
TEST(PrintProcedures, EveryMenuEntryReachesTheRowOfItsOwnProcedureAndEveryRowIsReached) {
  std::set<PrintProcedure> listed, reached;
  for (const PrintProcedureRow& row : printProcedures())
    EXPECT_TRUE(listed.insert(row.procedure).second) << "listed twice: " << int(row.procedure);
  for (const PrintEntryRow& entry : printEntries()) {
    SCOPED_TRACE(entry.name);
    // The lookup must return the row of the entry's own procedure, not the row of another
    // procedure.
    EXPECT_EQ(printProcedure(entry.procedure).procedure, entry.procedure);
    reached.insert(entry.procedure);
  }
  EXPECT_EQ(reached, listed) << "a row no menu entry runs, or an entry whose procedure has no row";
}

TEST(PrintProcedures, AProcedureWithoutARowFailsThePrintWithAMessageAndSavesNothing) {
  const auto unknown = static_cast<PrintProcedure>(99);
  // The bare lookup throws; the print below must turn that into a Failed result with a single
  // error message.
  EXPECT_THROW(printProcedure(unknown), std::out_of_range);

  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  auto sta = programFolderWithStatistics(home.path());
  quotemodel::QuotationDocument document;
  PrintInput input{document, {}, {}, false, {}};
  // Counts template dialogs and keeps each message, so the test can see that the refusal came
  // before any template was chosen.
  class Host : public PrintHost {
   public:
    bool spreadsheetProgramInstalled() override { return true; }
    std::optional<QString> chooseTemplate(const PrintPreset&) override {
      ++asked;
      return tavo::test::dataBuildPath(u"/PrintQ/報價單.xlsx");
    }
    void showMessage(const shell::PrintMessage& message) override { messages.push_back(message); }
    int asked = 0;
    std::vector<shell::PrintMessage> messages;
  } host;
  const PrintResult result = runPrint(unknown, input, sta.get(), std::nullopt, {}, host);
  EXPECT_EQ(result.status, PrintStatus::Failed);
  EXPECT_EQ(host.asked, 0) << "refused before the template dialog";
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].kind, shell::PrintMessageKind::Error);
  EXPECT_TRUE(result.savedPath.isEmpty());
  // The program folder set up above gets no file in its output folder.
  EXPECT_TRUE(QDir(home.filePath("output")).entryList(QDir::Files).isEmpty());
}

}  // namespace
}  // namespace tavo::excelprint

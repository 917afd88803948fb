// The busy box of a quotation print on a scripted clock: a phase held back moves the clock on by
// 550 ms when it starts, as if its work took that long, and the box must come up before that phase ends,
// from the work's own steps and not from a progress count of the layout.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <vector>

#include "excelprint/printframe.h"
#include "platform/ui/busyindicator.h"
#include "platform/workbook/filewrite.h"
#include "print_fixture.h"
#include "quotemodel/quotationdocument.h"

namespace tavo::excelprint {
namespace {

// Each progress span of the frame on its own clock, which starts at 0 with the span; what is recorded
// is when the span's box came up (-1: it did not).
class ClockedHost : public PrintHost {
 public:
  bool spreadsheetProgramInstalled() override { return true; }
  std::optional<QString> chooseTemplate(const PrintPreset&) override {
    return tavo::test::dataBuildPath(u"/PrintQ/報價單.xlsx");
  }
  void showMessage(const shell::PrintMessage& message) override { messages.push_back(message.text); }
  // The statistics are built right after the root is shown.
  void selectRoot(quotemodel::QuotationDocument& document) override {
    PrintHost::selectRoot(document);
    if (holdBackStatistics) now += 550;
  }
  void progressStart() override {
    now = 0;
    busy = std::make_unique<ui::BusyIndicator>([this] { return now.load(); });
  }
  void progress(int done, int total) override { busy->progress(done, total); }
  void progressStop() override {
    boxShownAt.push_back(busy->boxShownAtMs());
    busy.reset();
  }

  bool holdBackStatistics = false;
  // Moved on by the save too, which writes on a thread of its own.
  std::atomic<qint64> now = 0;
  std::unique_ptr<ui::BusyIndicator> busy;
  std::vector<qint64> boxShownAt;  // per span: before the template dialog, after it
  QStringList messages;
};

TEST(PrintProgress, TheBusyBoxComesUpWithinHalfASecondOfAPhaseThatReportsNoProgress) {
  struct Case {
    const char* name;
    bool holdBackStatistics;
    bool holdBackSave;
    qint64 firstSpan;   // the statistics
    qint64 secondSpan;  // the fill, the save and the hand-over
  };
  const Case cases[] = {
      {"statistics held back", true, false, 550, -1},
      {"save held back", false, true, -1, 550},
      {"nothing held back", false, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    auto sta = programFolderWithStatistics(home.path());
    quotemodel::QuotationDocument document;
    PrintInput input{document, {}, {}, false, {}};
    ClockedHost host;
    host.holdBackStatistics = c.holdBackStatistics;
    workbook::detail::WriteFaults slowDisk;
    slowDisk.whileWriting = [&host] { host.now += 550; };
    if (c.holdBackSave) workbook::detail::setWriteFaults(&slowDisk);
    const PrintResult result = runPrint(PrintProcedure::Quotation, input, sta.get(), std::nullopt, {}, host);
    workbook::detail::setWriteFaults(nullptr);
    EXPECT_EQ(result.status, PrintStatus::Saved) << host.messages.join("\n").toStdString();
    EXPECT_EQ(host.boxShownAt, (std::vector<qint64>{c.firstSpan, c.secondSpan}));
  }
}

}  // namespace
}  // namespace tavo::excelprint

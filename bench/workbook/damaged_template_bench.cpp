// Refusing a damaged template: a zip directory claiming a 4 GB part, a cell whose column lies far past
// the sheet's last one, a row numbered 3,000,000,000. Each must be refused quickly (the time per refusal)
// and without the process growing by 100 MB (peak_growth_MB, the growth of the peak resident size while
// refusing; the run fails above 100). Measured in a release build: the sanitizer build holds freed
// memory back in its quarantine, which counts as growth here.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <string>

#include "../shared/bars.h"
#include "../shared/main.h"
#include "package.h"
#include "platform/workbook/workbook.h"

namespace {

const QString kTemplate = QStringLiteral(TAVO3_DATA_BUILD_DIR "/test/測試範本.xlsx");

void BM_RefuseDamagedTemplate(benchmark::State& state) {
  using namespace tavo::workbook;
  QTemporaryDir dir;
  const std::string sheet = "xl/worksheets/sheet1.xml";
  const QString out = dir.filePath("damaged.xlsx");
  QString path;
  switch (state.range(0)) {
    case 0:
      state.SetLabel("part claims 4 GB");
      path = tavo::test::withClaimedSize(kTemplate, out, QByteArray::fromStdString(sheet), 0xF0000000u);
      break;
    case 1:
      state.SetLabel("column AAAAAAAAA");
      path = tavo::test::withPartEdited(kTemplate, out, sheet, "<c r=\"B1\" ", "<c r=\"AAAAAAAAA1\" ");
      break;
    default:
      state.SetLabel("row 3000000000");
      path = tavo::test::withPartEdited(kTemplate, out, sheet, "<row r=\"39\" ", "<row r=\"3000000000\" ");
      break;
  }
  if (path.isEmpty()) {
    tavo::bench::fail(state, "the damaged template could not be made");
    tavo::bench::passOver(state);
    return;
  }
  const long before = tavo::test::peakMemoryKb();
  bool accepted = false, otherError = false;
  for (auto _ : state) {
    try {
      Workbook wb = Workbook::open(path);
      wb.worksheet(1).cell(2, 1).value();
      accepted = true;
    } catch (const WorkbookError& e) {
      otherError = otherError || e.kind() != WorkbookError::Kind::NotWorkbook;
    }
  }
  if (accepted) tavo::bench::fail(state, "the damaged template was accepted");
  if (otherError) tavo::bench::fail(state, "refused with another error than not a workbook");
  const double growthMb = (tavo::test::peakMemoryKb() - before) / 1024.0;
  state.counters["peak_growth_MB"] = growthMb;
  tavo::bench::failOver(
      state, "the growth of the process refusing a damaged template, case " + std::to_string(state.range(0)),
      growthMb, 100, "MB");
}
BENCHMARK(BM_RefuseDamagedTemplate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return tavo::bench::benchmarkMain(argc, argv); }

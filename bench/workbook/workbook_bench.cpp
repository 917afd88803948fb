// Fills 50,000 cells (text and numbers, 5 formats) into the test template and saves it, beside
// libxlsxwriter writing the same cells with the same formats to a new file. The workbook layer must stay
// within 3 times libxlsxwriter's time and under 1 s.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "platform/workbook/workbook.h"

namespace {

constexpr int kRows = 5000;
constexpr int kColumns = 10;  // 50,000 cells
constexpr int kFirstRow = 8;  // below the template's header rows

QString templatePath() { return QStringLiteral(TAVO3_DATA_BUILD_DIR "/test/測試範本.xlsx"); }

// Even columns hold text, odd ones numbers; the format follows the column.
std::vector<QString> texts() {
  std::vector<QString> list;
  for (int i = 0; i < kRows; ++i) list.push_back(QStringLiteral("木作天花板 第%1項").arg(i));
  return list;
}

void BM_WorkbookLayer(benchmark::State& state) {
  using namespace tavo::workbook;
  const std::vector<QString> text = texts();
  QTemporaryDir dir;
  for (auto _ : state) {
    Workbook wb = Workbook::open(templatePath());
    Worksheet& ws = wb.worksheet(1);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        Range cell = ws.cell(kFirstRow + r, c + 1);
        if (c % 2 == 0)
          cell.setValue(text[r]);
        else
          cell.setValue(r * 10.5 + c);
        switch (c % 5) {
          case 0:
            cell.setHorizontalAlignment(HAlign::Left);
            break;
          case 1:
            cell.setNumberFormat(QStringLiteral("#,##0"));
            break;
          case 2:
            cell.font().setBold(true);
            break;
          case 3:
            cell.setNumberFormat(QStringLiteral("0%"));
            break;
          case 4:
            cell.setHorizontalAlignment(HAlign::Right);
            break;
        }
      }
    }
    wb.saveAs(dir.filePath(QStringLiteral("layer.xlsx")));
  }
}

void BM_Libxlsxwriter(benchmark::State& state) {
  const std::vector<QString> text = texts();
  std::vector<std::string> utf8;
  for (const QString& t : text) utf8.push_back(t.toStdString());
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("reference.xlsx")).toStdString();
  for (auto _ : state) {
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* formats[5];
    for (lxw_format*& f : formats) f = workbook_add_format(wb);
    format_set_align(formats[0], LXW_ALIGN_LEFT);
    format_set_num_format(formats[1], "#,##0");
    format_set_bold(formats[2]);
    format_set_num_format(formats[3], "0%");
    format_set_align(formats[4], LXW_ALIGN_RIGHT);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        if (c % 2 == 0)
          worksheet_write_string(ws, kFirstRow - 1 + r, c, utf8[r].c_str(), formats[c % 5]);
        else
          worksheet_write_number(ws, kFirstRow - 1 + r, c, r * 10.5 + c, formats[c % 5]);
      }
    }
    workbook_close(wb);
  }
}

BENCHMARK(BM_Libxlsxwriter)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WorkbookLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

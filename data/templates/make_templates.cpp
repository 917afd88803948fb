// Writes the delivered .xlsx templates into the data folder given as the only argument.
// Each template is one function below and one row of kTemplates; its path is relative to the data
// folder, in the subfolder the program folder keeps it in (Pother/, PrintQ/, ...).
#include <xlsxwriter.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A small picture for the templates that carry one: a framed box, drawn here so no binary is kept.
QByteArray logoPng() {
  QImage image(64, 32, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  QPainter painter(&image);
  painter.setPen(QColor(0, 64, 128));
  painter.drawRect(1, 1, 61, 29);
  painter.fillRect(8, 8, 16, 16, QColor(0, 64, 128));
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The workbook layer's own test template: a cover sheet with a header block (rows 1-7, placeholders, a
// merged title, a picture), 30 output rows (8-37) with formats and formulas, a two-row page footer
// (38-39), print area, print titles, a page break each way, page header and footer, and a second sheet
// whose formula reads the first.
void testTemplate(lxw_workbook* wb) {
  lxw_worksheet* cover = workbook_add_worksheet(wb, "封面");
  lxw_worksheet* detail = workbook_add_worksheet(wb, "明細");

  lxw_format* title = workbook_add_format(wb);
  format_set_bold(title);
  format_set_font_size(title, 16);
  format_set_align(title, LXW_ALIGN_CENTER);
  lxw_format* heading = workbook_add_format(wb);
  format_set_bold(heading);
  format_set_align(heading, LXW_ALIGN_CENTER);
  format_set_border(heading, LXW_BORDER_THIN);
  lxw_format* item = workbook_add_format(wb);
  format_set_align(item, LXW_ALIGN_CENTER);
  lxw_format* name = workbook_add_format(wb);
  format_set_align(name, LXW_ALIGN_LEFT);
  lxw_format* amount = workbook_add_format(wb);
  format_set_num_format(amount, "#,##0;[Red]-#,##0");
  lxw_format* footer = workbook_add_format(wb);
  format_set_align(footer, LXW_ALIGN_CENTER);
  format_set_top(footer, LXW_BORDER_THIN);

  worksheet_set_column(cover, 0, 0, 6, item);
  worksheet_set_column(cover, 1, 1, 24, nullptr);
  worksheet_set_column(cover, 2, 6, 9, nullptr);
  worksheet_set_row(cover, 0, 30, nullptr);
  worksheet_merge_range(cover, 0, 0, 0, 6, "#公司名稱# 報價單", title);
  worksheet_write_string(cover, 1, 0, "客戶：#客戶名稱#", nullptr);
  worksheet_write_string(cover, 1, 4, "日期：#年#/#月#/#日#", nullptr);
  worksheet_write_string(cover, 2, 0, "工程：#工程名稱#", nullptr);
  worksheet_write_string(cover, 3, 0, "#公司email# #公司EMAIL#", nullptr);
  const QByteArray logo = logoPng();
  worksheet_insert_image_buffer(cover, 2, 5, reinterpret_cast<const unsigned char*>(logo.constData()),
                                static_cast<size_t>(logo.size()));
  const char* headings[] = {"項次", "名稱", "單位", "數量", "單價", "複價", "備註"};
  for (int c = 0; c < 7; ++c) worksheet_write_string(cover, 6, c, headings[c], heading);
  for (int r = 7; r < 37; ++r) {
    worksheet_set_row(cover, r, 18, nullptr);
    worksheet_write_blank(cover, r, 0, item);
    worksheet_write_blank(cover, r, 1, name);
    worksheet_write_blank(cover, r, 4, amount);
    worksheet_write_blank(cover, r, 5, amount);
  }
  worksheet_write_formula(cover, 7, 5, "=D8*E8", amount);
  worksheet_write_formula(cover, 8, 5, "=D9*E9", amount);
  worksheet_set_row(cover, 37, 20, nullptr);
  worksheet_set_row(cover, 38, 20, nullptr);
  worksheet_write_string(cover, 37, 1, "合計", nullptr);
  worksheet_write_formula(cover, 37, 5, "=SUM(F8:F37)", amount);
  worksheet_merge_range(cover, 38, 0, 38, 6, "本報價單有效期限三十日", footer);

  worksheet_print_area(cover, 0, 0, 38, 6);
  worksheet_repeat_rows(cover, 0, 6);
  worksheet_repeat_columns(cover, 0, 6);
  static lxw_row_t hBreaks[] = {39, 0};  // before row 40
  worksheet_set_h_pagebreaks(cover, hBreaks);
  static lxw_col_t vBreaks[] = {7, 0};  // before column H
  worksheet_set_v_pagebreaks(cover, vBreaks);
  worksheet_set_header(cover, "&C報價單 &D");
  worksheet_set_footer(cover, "&C第 &P 頁，共 &N 頁");
  worksheet_set_print_scale(cover, 90);
  worksheet_set_paper(cover, 9);  // A4

  worksheet_merge_range(detail, 0, 0, 0, 3, "明細", title);
  worksheet_write_string(detail, 1, 0, "稅率", nullptr);
  worksheet_write_number(detail, 1, 1, 0.05, nullptr);
  worksheet_write_string(detail, 2, 0, "封面合計", nullptr);
  worksheet_write_formula(detail, 2, 1, "=封面!F38", nullptr);
  workbook_define_name(wb, "稅率", "=明細!$B$2");
}

struct Template {
  const char* path;
  void (*build)(lxw_workbook*);
};

const Template kTemplates[] = {
    {"test/測試範本.xlsx", testTemplate},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  for (const Template& t : kTemplates) {
    const fs::path target = fs::path(argv[1]) / fs::u8path(t.path);
    fs::create_directories(target.parent_path());
    // Written beside the target and renamed, so a failed run never leaves a broken template in place.
    const fs::path partial = target.string() + ".part";
    lxw_workbook* wb = workbook_new(partial.c_str());
    if (!wb) {
      std::fprintf(stderr, "cannot create %s\n", partial.c_str());
      return 1;
    }
    t.build(wb);
    if (const lxw_error error = workbook_close(wb); error != LXW_NO_ERROR) {
      std::fprintf(stderr, "cannot write %s: %s\n", partial.c_str(), lxw_strerror(error));
      fs::remove(partial);
      return 1;
    }
    fs::rename(partial, target);
  }
  return 0;
}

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

// ---- the library lists (Pother/): the prints write from row 3 of the first sheet; rows 1-2 are the
// template's title and column captions.

struct ListFormats {
  lxw_format* title;    // row 1
  lxw_format* heading;  // row 2: the column captions
  lxw_format* name;     // a heading cell the print writes ("甲：")
  lxw_format* text;
  lxw_format* wrapped;  // long notes
};

ListFormats listFormats(lxw_workbook* wb) {
  ListFormats f{};
  f.title = workbook_add_format(wb);
  format_set_bold(f.title);
  format_set_font_size(f.title, 14);
  format_set_align(f.title, LXW_ALIGN_VERTICAL_CENTER);
  f.heading = workbook_add_format(wb);
  format_set_bold(f.heading);
  format_set_align(f.heading, LXW_ALIGN_CENTER);
  format_set_align(f.heading, LXW_ALIGN_VERTICAL_CENTER);
  format_set_border(f.heading, LXW_BORDER_THIN);
  format_set_pattern(f.heading, LXW_PATTERN_SOLID);
  format_set_bg_color(f.heading, 0xD9D9D9);
  f.name = workbook_add_format(wb);
  format_set_bold(f.name);
  format_set_align(f.name, LXW_ALIGN_VERTICAL_TOP);
  f.text = workbook_add_format(wb);
  format_set_align(f.text, LXW_ALIGN_VERTICAL_TOP);
  f.wrapped = workbook_add_format(wb);
  format_set_align(f.wrapped, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(f.wrapped);
  return f;
}

// A4, titles repeated on every page, page numbers at the foot; `fitWidth` shrinks the columns onto one
// page width (the list grows downwards only).
void listPage(lxw_worksheet* ws, bool landscape, bool fitWidth) {
  worksheet_set_paper(ws, 9);
  if (landscape)
    worksheet_set_landscape(ws);
  else
    worksheet_set_portrait(ws);
  worksheet_set_margins(ws, 0.5, 0.5, 0.6, 0.6);
  worksheet_repeat_rows(ws, 0, 1);
  worksheet_set_footer(ws, "&C第 &P 頁，共 &N 頁");
  if (fitWidth) worksheet_fit_to_pages(ws, 1, 0);
  worksheet_set_row(ws, 0, 24, nullptr);
  worksheet_set_row(ws, 1, 20, nullptr);
}

struct ListColumn {
  const char* caption;
  double width;
  bool wrapped;
};

// A list of fixed columns: title in row 1, captions in row 2, column formats for what the print writes.
void fixedColumnList(lxw_workbook* wb, const char* sheet, const char* title, const ListColumn* columns,
                     int count, bool landscape, bool firstColumnNames) {
  const ListFormats f = listFormats(wb);
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet);
  listPage(ws, landscape, true);
  for (int c = 0; c < count; ++c) {
    lxw_format* format = columns[c].wrapped ? f.wrapped : (c == 0 && firstColumnNames ? f.name : f.text);
    worksheet_set_column(ws, c, c, columns[c].width, format);
    worksheet_write_string(ws, 1, c, columns[c].caption, f.heading);
  }
  if (title)
    worksheet_write_string(ws, 0, 0, title, f.title);
  else
    worksheet_write_blank(ws, 0, 0, f.title);  // the print writes the title here
}

// Twelve lookup lists, one per column, in the order of the lookup-list tab.
void lookupListsTemplate(lxw_workbook* wb) {
  static const ListColumn columns[] = {
      {"單位", 8, false},     {"行業別", 10, false},   {"地區性", 10, false},   {"收款方式", 14, true},
      {"付款方式", 14, true}, {"頁尾備註", 26, true},  {"工班", 10, false},     {"供應材料", 12, false},
      {"工程案名", 14, true}, {"客戶分類", 10, false}, {"廠商分類", 10, false}, {"報價單項備註", 26, true},
  };
  fixedColumnList(wb, "其他詞庫", "其他詞庫列表", columns, 12, true, false);
}

// Categories side by side: each category's name over its own column, its areas in the column to its
// right. The number of categories is open, so the columns are prepared in pairs and pages run across
// rather than shrinking the text.
void categoriesTemplate(lxw_workbook* wb) {
  const ListFormats f = listFormats(wb);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "工程類別");
  listPage(ws, true, false);
  // Row 2 stays a spacer: each category's own name ("甲：") heads its pair of columns.
  worksheet_write_string(ws, 0, 0, "工程類別與區域列表", f.title);
  for (int c = 0; c < 60; c += 2) {
    worksheet_set_column(ws, c, c, 14, f.name);
    worksheet_set_column(ws, c + 1, c + 1, 16, f.text);
  }
}

void workTypesTemplate(lxw_workbook* wb) {
  static const ListColumn columns[] = {
      {"工程種類", 18, false}, {"施工項目", 40, true}, {"單位", 8, false},
      {"成本", 12, false},     {"比例", 8, false},
  };
  fixedColumnList(wb, "工程種類", nullptr, columns, 5, false, true);
}

void subItemsTemplate(lxw_workbook* wb) {
  static const ListColumn columns[] = {
      {"工程種類", 18, false},
      {"施工項目", 30, true},
      {"細項", 36, true},
      {"加成金", 12, false},
  };
  fixedColumnList(wb, "細項加成", "細項加成列表", columns, 4, false, true);
}

// The statistics (Pother/): the print writes the headings into row 1 and a row per group below, A to F.
void statisticsTemplate(lxw_workbook* wb) {
  const ListFormats f = listFormats(wb);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "統計");
  listPage(ws, false, true);
  worksheet_repeat_rows(ws, 0, 0);
  lxw_format* amount = workbook_add_format(wb);
  format_set_num_format(amount, "#,##0");
  lxw_format* ratio = workbook_add_format(wb);
  format_set_num_format(ratio, "0.00");
  lxw_format* share = workbook_add_format(wb);
  format_set_num_format(share, "0%");
  worksheet_set_column(ws, 0, 0, 30, f.text);
  worksheet_set_column(ws, 1, 3, 14, amount);
  worksheet_set_column(ws, 4, 4, 10, ratio);
  worksheet_set_column(ws, 5, 5, 10, share);
  for (int c = 0; c < 6; ++c) worksheet_write_blank(ws, 0, c, f.heading);
}

struct Template {
  const char* path;
  void (*build)(lxw_workbook*);
};

const Template kTemplates[] = {
    {"test/測試範本.xlsx", testTemplate},         {"Pother/其他詞庫.xlsx", lookupListsTemplate},
    {"Pother/工程類別.xlsx", categoriesTemplate}, {"Pother/工程種類.xlsx", workTypesTemplate},
    {"Pother/細項加成.xlsx", subItemsTemplate},   {"Pother/統計.xlsx", statisticsTemplate},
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

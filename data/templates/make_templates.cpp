// Writes the delivered .xlsx templates into the data folder given as the only argument.
// Each template is one function below and one row of kTemplates; its path is relative to the data
// folder, in the subfolder the program folder keeps it in (Pother/, PrintQ/, ...).
#include <xlsxwriter.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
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

// The placeholder pass's own test templates. Two sheets: placeholders among empty, number, formula and
// plain-text cells, twice in one cell, split across rich-text runs, in a formula's cached value, with
// capital and full-width marks, and beside the scanned block (column F, row 4).
void placeholderTemplate(lxw_workbook* wb) {
  lxw_worksheet* cover = workbook_add_worksheet(wb, "封面");
  lxw_worksheet* detail = workbook_add_worksheet(wb, "明細");
  lxw_format* bold = workbook_add_format(wb);
  format_set_bold(bold);
  lxw_format* italic = workbook_add_format(wb);
  format_set_italic(italic);
  lxw_format* boxed = workbook_add_format(wb);
  format_set_border(boxed, LXW_BORDER_THIN);
  lxw_format* amount = workbook_add_format(wb);
  format_set_num_format(amount, "#,##0");

  worksheet_write_string(cover, 0, 0, "#客戶名稱#", bold);
  worksheet_write_string(cover, 0, 1, "#客戶名稱#／#客戶名稱#", nullptr);
  worksheet_write_string(cover, 0, 2, "#年#/#月#/#日#", boxed);
  worksheet_write_string(cover, 0, 3, "#公司EMAIL# ＃客戶名稱＃ #公司email#", nullptr);
  worksheet_write_string(cover, 0, 4, "業務:#業務#", nullptr);
  worksheet_write_string(cover, 0, 5, "#客戶名稱#", nullptr);
  worksheet_write_blank(cover, 1, 0, boxed);
  worksheet_write_number(cover, 1, 1, 1500, amount);
  worksheet_write_formula_num(cover, 1, 2, "=B2*2", amount, 3000);
  worksheet_write_string(cover, 1, 3, "報價單", bold);
  lxw_rich_string_tuple first = {bold, const_cast<char*>("客戶：#客戶")};
  lxw_rich_string_tuple second = {italic, const_cast<char*>("名稱#")};
  lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
  worksheet_write_rich_string(cover, 1, 4, runs, boxed);
  worksheet_write_formula_str(cover, 2, 0, "=\"#單號#\"", bold, "#單號#");
  worksheet_write_string(cover, 2, 1, "#單號# #工程名稱#", nullptr);
  worksheet_write_string(cover, 2, 4, "#客戶電話#/#客戶傳真#/#客戶聯絡人#", nullptr);
  worksheet_write_string(cover, 3, 0, "#客戶名稱#", nullptr);

  worksheet_write_string(detail, 0, 0, "#公司名稱#", bold);
  worksheet_write_string(detail, 0, 1, "#工程地址#", nullptr);
  worksheet_write_string(detail, 1, 0, "#公司地址#/#公司電話#/#公司傳真#/#公司統編#", nullptr);
  worksheet_write_string(detail, 2, 0, "#客戶名稱#", nullptr);
}

// One sheet for the continuous print's rows and for a pass that looks for a worksheet 2: "#單號#" in A1
// to A8 and in C1.
void placeholderSingleSheetTemplate(lxw_workbook* wb) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, "報價單");
  for (int r = 0; r < 8; ++r) worksheet_write_string(ws, r, 0, "#單號#", nullptr);
  worksheet_write_string(ws, 0, 2, "#單號#", nullptr);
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

// The record books' lists: the title in row 1; the print writes the chosen field names into row 2 (bold,
// bordered by the print itself) and the records as text below. Each column here is as wide as the field
// the book's table keeps in that place (the order the column chooser offers): the print gives every
// chosen field's column that width, whatever place the user chose for it, and makes a row as tall as its
// wrapped texts need. The captions repeat on every page, down and across.
struct FieldWidth {
  const char* field;  // the table's field at this column, for the reader
  double width;
};

void recordList(lxw_workbook* wb, const char* sheet, const char* title, const FieldWidth* fields, int count) {
  const ListFormats f = listFormats(wb);
  lxw_worksheet* ws = workbook_add_worksheet(wb, sheet);
  listPage(ws, true, true);
  worksheet_repeat_rows(ws, 1, 1);
  lxw_format* heading = workbook_add_format(wb);
  format_set_bold(heading);
  format_set_text_wrap(heading);
  format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);
  lxw_format* text = workbook_add_format(wb);
  format_set_num_format(text, "@");
  format_set_align(text, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(text);
  worksheet_set_row(ws, 1, 20, heading);
  for (int c = 0; c < count; ++c) worksheet_set_column(ws, c, c, fields[c].width, text);
  worksheet_write_string(ws, 0, 0, title, f.title);
}

// Widths shared by the customer and vendor books, whose first 33 fields agree but for two. A long name,
// address or note wraps rather than widening its column, so that the usual choice of eight or so fields
// fits a landscape page at a readable size.
constexpr double kName = 20, kCode = 10, kAddress = 28, kPhone = 13, kPerson = 10, kDate = 10, kNote = 22,
                 kMail = 20;

void customerListTemplate(lxw_workbook* wb) {
  static const FieldWidth fields[] = {
      {"客戶編號", kCode},      {"客戶名稱", kName},        {"客戶代號", kCode},
      {"統一編號", kCode},      {"公司地址", kAddress},     {"郵遞區號", 8},
      {"發票地址", kAddress},   {"施工地址", kAddress},     {"電子郵件", kMail},
      {"電話1", kPhone},        {"電話2", kPhone},          {"公司傳真", kPhone},
      {"負責人", kPerson},      {"負責人身分證號", 12},     {"負責人公司電話", kPhone},
      {"負責人大哥大", kPhone}, {"負責人住家電話", kPhone}, {"負責人職稱", kPerson},
      {"連絡人", kPerson},      {"連絡人公司電話", kPhone}, {"連絡人大哥大", kPhone},
      {"連絡人職稱", kPerson},  {"介紹人", kPerson},        {"負責業務", kPerson},
      {"會計人員", kPerson},    {"會計職稱", kPerson},      {"會計電話", kPhone},
      {"地區性", kPerson},      {"行業別", kPerson},        {"登錄日期", kDate},
      {"結帳日", kDate},        {"請款日", kDate},          {"收款方式", 14},
      {"備註", kNote},
  };
  recordList(wb, "客戶資料", "客戶資料表", fields, static_cast<int>(std::size(fields)));
}

void vendorListTemplate(lxw_workbook* wb) {
  static const FieldWidth fields[] = {
      {"廠商編號", kCode},
      {"廠商名稱", kName},
      {"廠商代號", kCode},
      {"統一編號", kCode},
      {"公司地址", kAddress},
      {"郵遞區號", 8},
      {"發票地址", kAddress},
      {"電子郵件", kMail},
      {"電話1", kPhone},
      {"電話2", kPhone},
      {"公司傳真", kPhone},
      {"負責人", kPerson},
      {"負責人身分證號", 12},
      {"負責人公司電話", kPhone},
      {"負責人大哥大", kPhone},
      {"負責人住家電話", kPhone},
      {"負責人職稱", kPerson},
      {"連絡人", kPerson},
      {"連絡人公司電話", kPhone},
      {"連絡人大哥大", kPhone},
      {"連絡人職稱", kPerson},
      {"介紹人", kPerson},
      {"負責業務", kPerson},
      {"會計人員", kPerson},
      {"會計職稱", kPerson},
      {"會計電話", kPhone},
      {"地區性", kPerson},
      {"行業別", kPerson},
      {"登錄日期", kDate},
      {"結帳日", kDate},
      {"請款日", kDate},
      {"付款方式", 14},
      {"備註", kNote},
      {"支票抬頭", kName},
      {"發票抬頭", kName},
      {"廠商性質", 8},
      {"敘述", kNote},
  };
  recordList(wb, "廠商資料", "廠商資料表", fields, static_cast<int>(std::size(fields)));
}

void staffListTemplate(lxw_workbook* wb) {
  static const FieldWidth fields[] = {
      {"員工編號", kCode},  {"中文姓名", kPerson},  {"英文姓名", 16},
      {"部門", kPerson},    {"身分字號", 12},       {"地址", kAddress},
      {"郵遞區號", 8},      {"電子郵件", kMail},    {"住家電話", kPhone},
      {"行動電話", kPhone}, {"生日", kDate},        {"僱用日期", kDate},
      {"薪水", 10},         {"緊急連絡人姓名", 12}, {"緊急連絡人電話", kPhone},
      {"備註", kNote},      {"職稱", kPerson},
  };
  recordList(wb, "員工資料", "員工資料表", fields, static_cast<int>(std::size(fields)));
}

// Mailing labels three across on A4: row 1 a spacer repeated on every page, then bands of four label
// lines and a gap row, all of one height, so that the spacer and eight bands fill the printable height
// (24.75 + 8 x 5 x 18.75 = 774.75 of 784.8 pt, less than a row to spare) and a page break never splits a
// band. Heights are whole pixels (0.75 pt), which spreadsheet programs draw without rounding. Every row
// is given its height (a program sizes rows without one to their text): 4,000 bands, 12,000 labels. The
// column width suits the spreadsheet program's fallback for the default font, whose digits are wider than
// Calibri's: a third of the printable width each there, a little less under Calibri. Left aligned: the
// labels indent with blanks. A line wraps at the label's edge and starts at the top of its row: the print
// makes a row taller where a label needs it, out of the spare height of the band, and sets a line smaller
// where the band is not tall enough.
void labelTemplate(lxw_workbook* wb) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Label");
  worksheet_set_paper(ws, 9);
  worksheet_set_portrait(ws);
  worksheet_set_margins(ws, 0.25, 0.25, 0.4, 0.4);
  worksheet_set_default_row(ws, 18.75, false);
  worksheet_set_row(ws, 0, 24.75, nullptr);
  for (lxw_row_t row = 1; row <= 20000; ++row) worksheet_set_row(ws, row, 18.75, nullptr);
  worksheet_repeat_rows(ws, 0, 0);
  lxw_format* label = workbook_add_format(wb);
  format_set_font_size(label, 12);
  format_set_align(label, LXW_ALIGN_LEFT);
  format_set_align(label, LXW_ALIGN_VERTICAL_TOP);
  format_set_text_wrap(label);
  format_set_num_format(label, "@");
  worksheet_set_column(ws, 0, 2, 25, label);
}

// ---- the quotation templates (PrintQ/, PrintS/, PrintC/, PrintNF/). The print ranges the program delivers
// fix their geometry: rows 1-7 header (placeholders in rows 1-6, column captions in row 7), rows 8-37 the
// output rows of one page, rows 38-39 the page footer; the cover over A to G, the detail over A to J with H
// to J hidden where the layout shows only A to G. Each sheet is one A4 page at its own row heights, since
// the prints set a zoom of 100. The output rows stay empty: the prints copy them as page blocks and write
// every value themselves.

constexpr int kCaptionRow = 6;                           // row 7
constexpr int kFirstOutputRow = 7, kLastOutputRow = 36;  // rows 8-37
constexpr int kFirstFooterRow = 37;                      // rows 38-39

struct QuoteColumn {
  const char* caption;
  double width;
  enum Kind { Center, Text, Quantity, Amount, Cost, Ratio } kind;
};

struct QuoteFormats {
  lxw_format* title;
  lxw_format* company;
  lxw_format* info;
  lxw_format* caption;
  lxw_format* footer;
  lxw_format* footerLine;
  lxw_format* output[6];  // by QuoteColumn::Kind
};

lxw_format* quoteFormat(lxw_workbook* wb, double size) {
  lxw_format* f = workbook_add_format(wb);
  format_set_font_name(f, "新細明體");
  format_set_font_size(f, size);
  format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  return f;
}

QuoteFormats quoteFormats(lxw_workbook* wb, double size) {
  QuoteFormats f{};
  f.title = quoteFormat(wb, 16);
  format_set_bold(f.title);
  format_set_align(f.title, LXW_ALIGN_CENTER);
  f.company = quoteFormat(wb, size);
  format_set_align(f.company, LXW_ALIGN_CENTER);
  f.info = quoteFormat(wb, size);
  f.caption = quoteFormat(wb, size);
  format_set_bold(f.caption);
  format_set_align(f.caption, LXW_ALIGN_CENTER);
  format_set_border(f.caption, LXW_BORDER_THIN);
  format_set_pattern(f.caption, LXW_PATTERN_SOLID);
  format_set_bg_color(f.caption, 0xD9D9D9);
  f.footer = quoteFormat(wb, size);
  f.footerLine = quoteFormat(wb, size);
  format_set_align(f.footerLine, LXW_ALIGN_CENTER);
  format_set_top(f.footerLine, LXW_BORDER_THIN);
  for (int kind = 0; kind < 6; ++kind) {
    lxw_format* o = quoteFormat(wb, size);
    format_set_border(o, LXW_BORDER_THIN);
    switch (kind) {
      case QuoteColumn::Center:
        format_set_align(o, LXW_ALIGN_CENTER);
        break;
      // Names and specifications longer than their column shrink into it rather than being cut: a page
      // block keeps its row heights, so a wrapped text would be cut at the bottom instead.
      case QuoteColumn::Text:
        format_set_align(o, LXW_ALIGN_LEFT);
        format_set_shrink(o);
        break;
      case QuoteColumn::Quantity:
        format_set_align(o, LXW_ALIGN_RIGHT);
        format_set_shrink(o);
        break;
      // The widths fit an amount of 999,999,999 with its grouping; a larger one shrinks rather than
      // turning into "###".
      case QuoteColumn::Amount:
        format_set_num_format(o, "#,##0");
        format_set_shrink(o);
        break;
      // Unit costs show whole NT$, as the prices beside them do.
      case QuoteColumn::Cost:
        format_set_num_format(o, "#,##0");
        format_set_shrink(o);
        break;
      case QuoteColumn::Ratio:
        format_set_num_format(o, "0.00");
        format_set_shrink(o);
        break;
    }
    f.output[kind] = o;
  }
  return f;
}

struct QuoteSheet {
  const QuoteColumn* columns;
  int count;       // columns from A
  int hiddenFrom;  // first hidden column (0-based), or `count` when none is hidden
  bool landscape;
  double headerHeight;  // rows 2-6
  double outputHeight;  // rows 8-37
  double size;          // font size of everything but the title
};

// Rows 1-6: the company, then the customer and the quotation, with the 17 placeholders as plain text in
// A1:G6 (the smallest placeholder range any quotation print scans). The left block spills over B to D,
// the right one starts in E.
void quoteHeader(lxw_worksheet* ws, const QuoteFormats& f, int lastColumn) {
  worksheet_merge_range(ws, 0, 0, 0, lastColumn, "#公司名稱#", f.title);
  worksheet_merge_range(ws, 1, 0, 1, lastColumn, "地址:#公司地址#　電話:#公司電話#　傳真:#公司傳真#",
                        f.company);
  worksheet_write_string(ws, 2, 0, "統一編號:#公司統編#", f.info);
  worksheet_write_string(ws, 2, 4, "E-mail:#公司email#", f.info);
  worksheet_write_string(ws, 3, 0, "客戶名稱:#客戶名稱#", f.info);
  worksheet_write_string(ws, 3, 4, "報價日期:#年#/#月#/#日#", f.info);
  worksheet_write_string(ws, 4, 0, "聯絡人:#客戶聯絡人#　電話:#客戶電話#　傳真:#客戶傳真#", f.info);
  worksheet_write_string(ws, 4, 4, "報價單號:#單號#", f.info);
  worksheet_write_string(ws, 5, 0, "工程名稱:#工程名稱#　工程地址:#工程地址#", f.info);
  worksheet_write_string(ws, 5, 4, "負責業務:#業務#", f.info);
}

// One sheet of a quotation template: header, captions, 30 empty output rows formatted by column, and
// the footer rows with the line `footer` when given (a single sheet keeps its footer in the page setup).
lxw_worksheet* quoteSheet(lxw_workbook* wb, const char* name, const QuoteSheet& sheet,
                          const char* footer = nullptr) {
  const QuoteFormats f = quoteFormats(wb, sheet.size);
  lxw_worksheet* ws = workbook_add_worksheet(wb, name);
  const int last = sheet.count - 1;
  lxw_row_col_options hidden = {1, 0, 0};
  for (int c = 0; c < sheet.count; ++c)
    worksheet_set_column_opt(ws, c, c, sheet.columns[c].width, nullptr,
                             c >= sheet.hiddenFrom ? &hidden : nullptr);
  const int shownLast = std::min(last, sheet.hiddenFrom - 1);

  worksheet_set_row(ws, 0, 28, nullptr);
  for (int r = 1; r < kCaptionRow; ++r) worksheet_set_row(ws, r, sheet.headerHeight, nullptr);
  quoteHeader(ws, f, shownLast);
  worksheet_set_row(ws, kCaptionRow, sheet.outputHeight + 2, nullptr);
  for (int c = 0; c < sheet.count; ++c) {
    if (sheet.columns[c].caption)
      worksheet_write_string(ws, kCaptionRow, c, sheet.columns[c].caption, f.caption);
    else
      worksheet_write_blank(ws, kCaptionRow, c, f.caption);
  }
  for (int r = kFirstOutputRow; r <= kLastOutputRow; ++r) {
    worksheet_set_row(ws, r, sheet.outputHeight, nullptr);
    for (int c = 0; c < sheet.count; ++c) worksheet_write_blank(ws, r, c, f.output[sheet.columns[c].kind]);
  }
  int lastRow = kLastOutputRow;
  if (footer) {
    lastRow = kFirstFooterRow + 1;
    worksheet_set_row(ws, kFirstFooterRow, sheet.headerHeight + 4, nullptr);
    worksheet_set_row(ws, lastRow, sheet.headerHeight, nullptr);
    worksheet_write_string(ws, kFirstFooterRow, 1, "客戶簽認:", f.footer);
    worksheet_write_string(ws, kFirstFooterRow, 4, "報價人簽章:", f.footer);
    worksheet_merge_range(ws, lastRow, 0, lastRow, shownLast, footer, f.footerLine);
  }

  worksheet_set_paper(ws, 9);  // A4
  if (sheet.landscape)
    worksheet_set_landscape(ws);
  else
    worksheet_set_portrait(ws);
  worksheet_set_margins(ws, 0.4, 0.4, 0.45, 0.45);
  worksheet_center_horizontally(ws);
  worksheet_repeat_rows(ws, 0, kCaptionRow);
  worksheet_print_area(ws, 0, 0, lastRow, last);
  return ws;
}

// Widths in characters of the workbook's default font. They leave room on the page for a spreadsheet
// program that lays the columns out with a wider substitute of that font.
// An amount column holds 999,999,999 and a unit price column 99,999,999 with their grouping.
const QuoteColumn kCoverColumns[] = {
    {"項次", 5, QuoteColumn::Center},   {"項目", 25, QuoteColumn::Text},   {"單位", 5, QuoteColumn::Center},
    {"數量", 6, QuoteColumn::Quantity}, {"金額", 13, QuoteColumn::Amount}, {nullptr, 8, QuoteColumn::Text},
    {nullptr, 9, QuoteColumn::Text},
};
const QuoteColumn kCostCoverColumns[] = {
    {"項次", 5, QuoteColumn::Center},   {"項目", 20, QuoteColumn::Text},   {"單位", 5, QuoteColumn::Center},
    {"數量", 6, QuoteColumn::Quantity}, {"金額", 12, QuoteColumn::Amount}, {"成本", 11, QuoteColumn::Amount},
    {"毛利", 11, QuoteColumn::Amount},
};
// The detail's columns H to J are where the cost layout writes 成本複計, 比例 and 備註; the other layouts
// keep them hidden.
const QuoteColumn kDetailColumns[] = {
    {"項次", 4, QuoteColumn::Center},  {"品名規格", 22, QuoteColumn::Text},
    {"單位", 5, QuoteColumn::Center},  {"數量", 6, QuoteColumn::Quantity},
    {"單價", 11, QuoteColumn::Amount}, {"金額", 12, QuoteColumn::Amount},
    {"備註", 9, QuoteColumn::Text},    {nullptr, 9, QuoteColumn::Amount},
    {nullptr, 6, QuoteColumn::Ratio},  {nullptr, 9, QuoteColumn::Text},
};
const QuoteColumn kCostDetailColumns[] = {
    {"項次", 4, QuoteColumn::Center},  {"品名規格", 22, QuoteColumn::Text},
    {"單位", 5, QuoteColumn::Center},  {"數量", 6, QuoteColumn::Quantity},
    {"單價", 10, QuoteColumn::Amount}, {"金額", 11, QuoteColumn::Amount},
    {"成本", 11, QuoteColumn::Cost},   {"成本複計", 11, QuoteColumn::Amount},
    {"比例", 10, QuoteColumn::Ratio},  {"備註", 10, QuoteColumn::Text},
};

constexpr QuoteSheet kCover = {kCoverColumns, 7, 7, false, 18, 19, 10};
constexpr QuoteSheet kCostCover = {kCostCoverColumns, 7, 7, false, 18, 19, 10};
constexpr QuoteSheet kDetail = {kDetailColumns, 10, 7, false, 18, 19, 10};
constexpr QuoteSheet kCostDetail = {kCostDetailColumns, 10, 10, true, 14, 13, 9};

// The cover's F7:G7 carry no column of their own in the estimate: one caption over both.
void estimateCoverCaption(lxw_workbook* wb, lxw_worksheet* cover) {
  const QuoteFormats f = quoteFormats(wb, kCover.size);
  worksheet_merge_range(cover, kCaptionRow, 5, kCaptionRow, 6, "備註", f.caption);
}

constexpr const char* kQuoteFooter = "本報價單有效期限三十日，經客戶簽認後即為合約之一部分";

void estimateWorkbook(lxw_workbook* wb, const char* footer) {
  estimateCoverCaption(wb, quoteSheet(wb, "首頁", kCover, footer));
  quoteSheet(wb, "明細", kDetail, footer);
}

void estimateTemplate(lxw_workbook* wb) { estimateWorkbook(wb, kQuoteFooter); }

// Printed without prices, to be priced by hand.
void blankEstimateTemplate(lxw_workbook* wb) {
  estimateWorkbook(wb, "單價及金額經雙方議定後填寫，經客戶簽認後即為合約之一部分");
}

void costAnalysisTemplate(lxw_workbook* wb) {
  quoteSheet(wb, "首頁", kCostCover, kQuoteFooter);
  quoteSheet(wb, "明細", kCostDetail, kQuoteFooter);
}

// One sheet without a cover: the continuous print inserts its rows at row 10, which take row 9's format,
// so every line row is formatted alike; nothing stands below the line rows, the page footer is in the
// page setup.
void singleSheetTemplate(lxw_workbook* wb) {
  lxw_worksheet* ws = quoteSheet(wb, "報價單", kDetail);
  worksheet_print_area(ws, 0, 0, LXW_ROW_MAX - 1, 9);
  worksheet_set_footer(ws, "&C第 &P 頁，共 &N 頁");
}

// The single sheet with a text of its own on row 38, right under the line rows, in a taller row: what
// the continuous print inserts must push it down whole, never write over it.
void singleSheetWithTextBelowTemplate(lxw_workbook* wb) {
  singleSheetTemplate(wb);
  lxw_worksheet* ws = workbook_get_worksheet_by_name(wb, "報價單");
  worksheet_set_row(ws, kLastOutputRow + 1, 30, nullptr);
  worksheet_write_string(ws, kLastOutputRow + 1, 0, "本報價單以下空白", nullptr);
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
    {"test/測試範本.xlsx", testTemplate},
    {"test/變數範本.xlsx", placeholderTemplate},
    {"test/變數單張.xlsx", placeholderSingleSheetTemplate},
    {"test/單張下有字.xlsx", singleSheetWithTextBelowTemplate},
    {"Pother/其他詞庫.xlsx", lookupListsTemplate},
    {"Pother/工程類別.xlsx", categoriesTemplate},
    {"Pother/工程種類.xlsx", workTypesTemplate},
    {"Pother/細項加成.xlsx", subItemsTemplate},
    {"Pother/客戶資料.xlsx", customerListTemplate},
    {"Pother/廠商資料.xlsx", vendorListTemplate},
    {"Pother/員工資料.xlsx", staffListTemplate},
    {"Pother/Label.xlsx", labelTemplate},
    {"PrintQ/報價單.xlsx", estimateTemplate},
    {"PrintS/空白報價單.xlsx", blankEstimateTemplate},
    {"PrintC/成本分析.xlsx", costAnalysisTemplate},
    {"PrintNF/單張報價單.xlsx", singleSheetTemplate},
    {"Pother/統計.xlsx", statisticsTemplate},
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

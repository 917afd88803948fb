/*
 * Turns the text of a report definition into a Definition, one line at a time. Each line that is
 * not blank or a comment becomes a Statement, which splits off the keyword and the name=value
 * settings. Its typed getters convert each value, check it, and mark the setting as read, and
 * finish() then rejects any setting that was never read. parseDefinition dispatches on the keyword
 * and copies the current font into each item and column that follows a font line. After the last
 * line it checks the rules that span lines, and every error is a ReportError naming the file and
 * the line.
 */
#include "platform/report/definition.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cmath>

#include "platform/report/report.h"

namespace tavo::report {
namespace {

// Table and field names: letters, digits and "_" only, so a name is never more than a name.
bool isName(const QString& s) {
  // \p{L} and \p{N} accept letters and digits of any script; the anchors and "+" require the whole
  // string to match and to be non-empty.
  static const QRegularExpression name(QStringLiteral("^[\\p{L}\\p{N}_]+$"));
  return name.match(s).hasMatch();
}

// Accepts "0" to "9999". A field written only in digits is therefore always read as a position,
// never as a name.
bool isPosition(const QString& s) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
  return digits.match(s).hasMatch();
}

// One line of the file: its keyword and its name=value settings. Every setting must be used by the
// statement; one it does not know is an error, so a misspelt setting never passes silently.
class Statement {
 public:
  Statement(QString file, int line) : file_(std::move(file)), line_(line) {}

  // Declared noreturn so a getter never returns a value after a failed check.
  [[noreturn]] void fail(const QString& why) const {
    throw ReportError(err::DefinitionError,
                      QStringLiteral("報表檔 '%1' 第 %2 行有誤：%3").arg(file_).arg(line_).arg(why));
  }

  // False for a blank line or a comment.
  bool read(const QString& text) {
    // Example: `text value="say ""hi""" x=5` gives keyword "text", value `say "hi"` and x "5".
    int i = 0;
    const int n = int(text.size());
    auto skipBlanks = [&] {
      while (i < n && text.at(i).isSpace()) ++i;
    };
    skipBlanks();
    // "#" starts a comment only as the first non-blank character; later on the line it is part of
    // a value.
    if (i == n || text.at(i) == QLatin1Char('#')) return false;
    const int start = i;
    while (i < n && !text.at(i).isSpace()) ++i;
    keyword_ = text.mid(start, i - start);
    for (skipBlanks(); i < n; skipBlanks()) {
      const int keyStart = i;
      while (i < n && !text.at(i).isSpace() && text.at(i) != QLatin1Char('=')) ++i;
      const QString key = text.mid(keyStart, i - keyStart);
      // A bare word such as `bold` with no "=" is rejected here.
      if (i == n || text.at(i) != QLatin1Char('=')) fail(QStringLiteral("'%1' 應寫成 名稱=值").arg(key));
      if (key.isEmpty()) fail(QStringLiteral("'=' 前面缺少設定名稱"));
      ++i;
      QString value;
      // Quoted values may contain blanks, and a doubled quote stands for one quote character.
      if (i < n && text.at(i) == QLatin1Char('"')) {
        bool closed = false;
        for (++i; i < n; ++i) {
          if (text.at(i) == QLatin1Char('"')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
              value += QLatin1Char('"');
              ++i;
              continue;
            }
            closed = true;
            ++i;
            break;
          }
          value += text.at(i);
        }
        if (!closed) fail(QStringLiteral("設定 '%1' 的引號沒有結束").arg(key));
        // Rejects text glued to the closing quote, such as `a="x"y`.
        if (i < n && !text.at(i).isSpace()) fail(QStringLiteral("設定 '%1' 的引號後面應有空白").arg(key));
      } else {
        // An unquoted value runs to the next blank and may be empty, as in `x=`.
        const int valueStart = i;
        while (i < n && !text.at(i).isSpace()) ++i;
        value = text.mid(valueStart, i - valueStart);
      }
      if (settings_.contains(key)) fail(QStringLiteral("設定 '%1' 重複").arg(key));
      settings_.insert(key, value);
      // QHash iteration order is unspecified, so order_ keeps the settings in line order and
      // finish() reports the first unread one as written.
      order_ << key;
    }
    return true;
  }

  const QString& keyword() const { return keyword_; }
  int line() const { return line_; }
  bool has(const QString& key) const { return settings_.contains(key); }

  // Reading a setting marks it used; this is what finish() later checks.
  QString text(const QString& key) {
    if (!settings_.contains(key)) fail(QStringLiteral("缺少設定 '%1'").arg(key));
    used_ << key;
    return settings_.value(key);
  }
  // When the key is absent the fallback is returned and nothing is marked, which is correct
  // because there is nothing to mark.
  QString text(const QString& key, const QString& fallback) { return has(key) ? text(key) : fallback; }

  double number(const QString& key) {
    const QString value = text(key);
    bool ok = false;
    const double n = value.toDouble(&ok);  // always "." as the decimal point
    if (!ok || !std::isfinite(n)) fail(QStringLiteral("設定 '%1' 的值 '%2' 不是數字").arg(key, value));
    return n;
  }
  double number(const QString& key, double fallback) { return has(key) ? number(key) : fallback; }
  double positive(const QString& key) {
    const double n = number(key);
    if (n <= 0) fail(QStringLiteral("設定 '%1' 必須大於 0").arg(key));
    return n;
  }
  double positive(const QString& key, double fallback) { return has(key) ? positive(key) : fallback; }
  // Only whole numbers from 1 to 10000 are accepted, so a page's row count is never zero.
  int count(const QString& key) {
    const QString value = text(key);
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < 1 || n > 10000)
      fail(QStringLiteral("設定 '%1' 的值 '%2' 不是 1 以上的整數").arg(key, value));
    return n;
  }

  // One of a list of words.
  int choice(const QString& key, const QStringList& words, int fallback) {
    if (!has(key)) return fallback;
    const QString value = text(key);
    const int index = int(words.indexOf(value));
    if (index < 0)
      fail(QStringLiteral("設定 '%1' 的值 '%2' 不正確，應為 %3")
               .arg(key, value, words.join(QStringLiteral("、"))));
    return index;
  }
  Align align() { return Align(choice(QStringLiteral("align"), {"left", "center", "right"}, 0)); }
  bool yesNo(const QString& key) { return choice(key, {"no", "yes"}, 0) == 1; }

  // Splits at the first dot: "order.3" gives table "order" at position 3, and "order.total" gives
  // a name. "order" alone or "a.b.c" fails.
  FieldRef field(const QString& key) {
    const QString value = text(key);
    const int dot = int(value.indexOf(QLatin1Char('.')));
    FieldRef ref;
    ref.table = value.left(dot);
    const QString field = dot < 0 ? QString() : value.mid(dot + 1);
    if (dot < 0 || !isName(ref.table) || !isName(field))
      fail(QStringLiteral("設定 '%1' 的值 '%2' 應寫成 資料表.欄位名稱 或 資料表.欄位位置").arg(key, value));
    if (isPosition(field))
      ref.position = field.toInt();
    else
      ref.name = field;
    return ref;
  }

  // Every setting given must have been read.
  void finish() const {
    // Runs only after the keyword's handler has read everything it uses.
    for (const QString& key : order_)
      if (!used_.contains(key)) fail(QStringLiteral("%1 沒有設定 '%2'").arg(keyword_, key));
  }

 private:
  QString file_;
  int line_;
  QString keyword_;
  QHash<QString, QString> settings_;
  QStringList order_;
  QSet<QString> used_;
};

// names and ids are parallel lists; B4 and B5 map to the JIS sizes, and the default is A4.
QPageSize::PageSizeId pageSize(Statement& st) {
  const QStringList names{"A4", "A3", "A5", "B4", "B5", "Letter"};
  const QPageSize::PageSizeId ids[] = {QPageSize::A4,    QPageSize::A3,    QPageSize::A5,
                                       QPageSize::JisB4, QPageSize::JisB5, QPageSize::Letter};
  return ids[st.choice(QStringLiteral("size"), names, 0)];
}

void readPlacement(Statement& st, Item& item) {
  // The fallback index 2 selects Scope::Every.
  item.scope = Scope(st.choice(QStringLiteral("on"), {"first", "later", "every", "closing"}, 2));
  item.x = st.number(QStringLiteral("x"));
  item.y = st.number(QStringLiteral("y"));
  // A point is 0.3528 mm; the line takes one and a half times the font's size.
  item.height = st.positive(QStringLiteral("height"), item.font.size * 0.3528 * 1.5);
  if (st.has(QStringLiteral("width"))) item.width = st.positive(QStringLiteral("width"));
  item.align = st.align();
  // width stays -1 unless it is given, and centring or right alignment needs a box to measure
  // against.
  if (item.align != Align::Left && item.width < 0) st.fail(QStringLiteral("置中或靠右對齊需要設定 'width'"));
}

}  // namespace

Definition parseDefinition(const QString& text, const QString& fileName) {
  Definition def;
  // The font in force; each font line replaces all of it, so bold falls back to no when omitted.
  ReportFont font;
  bool pageSeen = false;
  // Only the first such line is kept, for the error raised after the loop.
  int closingUse = 0;  // first line that draws in the closing block
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int index = 0; index < lines.size(); ++index) {
    QString line = lines.at(index);
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A byte-order mark can only appear at the start of the text.
    if (index == 0 && line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
    Statement st(fileName, index + 1);
    // The line number stays index + 1 even for skipped lines, so errors match the file's lines.
    if (!st.read(line)) continue;
    const QString& keyword = st.keyword();
    if (keyword == QLatin1String("page")) {
      if (pageSeen) st.fail(QStringLiteral("page 只能有一行"));
      pageSeen = true;
      def.page.size = pageSize(st);
      def.page.orientation = st.choice(QStringLiteral("orientation"), {"portrait", "landscape"}, 0) == 1
                                 ? QPageLayout::Landscape
                                 : QPageLayout::Portrait;
      // Each margin defaults to 10 mm.
      def.margins =
          QMarginsF(st.number(QStringLiteral("left"), 10), st.number(QStringLiteral("top"), 10),
                    st.number(QStringLiteral("right"), 10), st.number(QStringLiteral("bottom"), 10));
      if (def.margins.left() < 0 || def.margins.top() < 0 || def.margins.right() < 0 ||
          def.margins.bottom() < 0)
        st.fail(QStringLiteral("邊界不可小於 0"));
    } else if (keyword == QLatin1String("font")) {
      font.family = st.text(QStringLiteral("family"));
      // A family made only of blanks counts as empty.
      if (font.family.trimmed().isEmpty()) st.fail(QStringLiteral("字型名稱是空的"));
      font.size = st.positive(QStringLiteral("size"));
      font.bold = st.yesNo(QStringLiteral("bold"));
    } else if (keyword == QLatin1String("text") || keyword == QLatin1String("field") ||
               keyword == QLatin1String("pages")) {
      Item item;
      item.line = st.line();
      item.font = font;
      readPlacement(st, item);
      if (keyword == QLatin1String("text")) {
        item.kind = Item::Text;
        item.text = st.text(QStringLiteral("value"));
      } else if (keyword == QLatin1String("field")) {
        item.kind = Item::Field;
        item.field = st.field(QStringLiteral("field"));
      } else {
        item.kind = Item::Pages;
        item.text = st.text(QStringLiteral("value"), QStringLiteral("第 {page} 頁 / 共 {pages} 頁"));
        // The closing block is drawn only once, on one page, so a page counter has no meaning
        // there.
        if (item.scope == Scope::Closing) st.fail(QStringLiteral("頁碼不能放在 closing 區"));
      }
      if (item.scope == Scope::Closing && !closingUse) closingUse = st.line();
      def.items.push_back(item);
    } else if (keyword == QLatin1String("line") || keyword == QLatin1String("box")) {
      Item item;
      item.line = st.line();
      item.font = font;
      // Line and box do not use readPlacement, so they take no height, width or align settings of
      // that kind.
      item.scope = Scope(st.choice(QStringLiteral("on"), {"first", "later", "every", "closing"}, 2));
      if (keyword == QLatin1String("line")) {
        item.kind = Item::Line;
        item.x = st.number(QStringLiteral("x1"));
        item.y = st.number(QStringLiteral("y1"));
        item.x2 = st.number(QStringLiteral("x2"));
        item.y2 = st.number(QStringLiteral("y2"));
      } else {
        item.kind = Item::Box;
        item.x = st.number(QStringLiteral("x"));
        item.y = st.number(QStringLiteral("y"));
        item.width = st.positive(QStringLiteral("width"));
        item.height = st.positive(QStringLiteral("height"));
      }
      if (item.scope == Scope::Closing && !closingUse) closingUse = st.line();
      def.items.push_back(item);
    } else if (keyword == QLatin1String("band")) {
      if (def.band) st.fail(QStringLiteral("只能有一個 band"));
      Band band;
      band.line = st.line();
      band.table = st.text(QStringLiteral("table"));
      if (!isName(band.table)) st.fail(QStringLiteral("資料表名稱 '%1' 不正確").arg(band.table));
      band.rowHeight = st.positive(QStringLiteral("height"));
      // A title height of 0 means the band has no title row.
      band.titleHeight = st.number(QStringLiteral("title-height"), 0);
      if (band.titleHeight < 0) st.fail(QStringLiteral("設定 'title-height' 不可小於 0"));
      band.firstTop = st.number(QStringLiteral("first-top"));
      band.firstRows = st.count(QStringLiteral("first-rows"));
      // Later pages reuse the first page's top and row count unless they are given.
      band.laterTop = st.number(QStringLiteral("later-top"), band.firstTop);
      band.laterRows =
          st.has(QStringLiteral("later-rows")) ? st.count(QStringLiteral("later-rows")) : band.firstRows;
      band.grid = st.yesNo(QStringLiteral("grid"));
      def.band = band;
    } else if (keyword == QLatin1String("column")) {
      // Columns always belong to the single band, so they name only a field and no table.
      if (!def.band) st.fail(QStringLiteral("column 必須寫在 band 之後"));
      Column column;
      column.line = st.line();
      column.font = font;
      column.x = st.number(QStringLiteral("x"));
      column.width = st.positive(QStringLiteral("width"));
      column.align = st.align();
      const QString field = st.text(QStringLiteral("field"));
      if (isPosition(field))
        column.position = field.toInt();
      else if (isName(field))
        column.fieldName = field;
      else
        st.fail(QStringLiteral("欄位 '%1' 應為欄位名稱或位置").arg(field));
      column.title = st.text(QStringLiteral("title"), QString());
      // Tab stops fall every 10 mm unless tab is set.
      column.tab = st.positive(QStringLiteral("tab"), 10);
      def.band->columns.push_back(column);
    } else if (keyword == QLatin1String("closing")) {
      if (def.closing) st.fail(QStringLiteral("只能有一個 closing"));
      Closing closing;
      closing.line = st.line();
      closing.gap = st.number(QStringLiteral("gap"), 0);
      closing.height = st.positive(QStringLiteral("height"));
      def.closing = closing;
    } else {
      st.fail(QStringLiteral("不認得的敘述 '%1'").arg(keyword));
    }
    // Runs for every statement, after its handler has read what it needs.
    st.finish();
  }
  // Errors found after the loop use a fresh Statement, so they carry the line that was recorded.
  auto failAt = [&](int line, const QString& why) { Statement(fileName, line).fail(why); };
  // Reported at the band's line, because a band without columns has nothing to draw.
  if (def.band && def.band->columns.empty()) failAt(def.band->line, QStringLiteral("band 沒有任何 column"));
  // Reported at the first line that uses on=closing.
  if (closingUse && !def.closing) failAt(closingUse, QStringLiteral("on=closing 需要一行 closing"));
  if (def.closing && !def.band) failAt(def.closing->line, QStringLiteral("closing 需要一個 band"));
  return def;
}

}  // namespace tavo::report

// 全文搜尋: the search over a delivered main database, its patterns, skipped fields and name order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "db_helpers.h"
#include "platform/db/db.h"
#include "records/core/fullTextSearch.h"
#include "records/core/radixOrder.h"
#include "recordsfixture.h"
#include "shell/core/passwordHash.h"

using namespace tavo;
using namespace tavo::records;

namespace {

const QString kInjection = QStringLiteral("' union select 中文姓名, pass from 員工 where 'a' like '");

class SearchEngine : public ::testing::Test {
 protected:
  test::RecordsDb files;
  void SetUp() override {
    auto row = [&](const QString& table, const QStringList& fields, const QVariantList& values) {
      QStringList marks;
      for (qsizetype i = 0; i < fields.size(); ++i) marks << "?";
      files.db->execute(
          QStringLiteral("insert into %1 (%2) values (%3)").arg(table, fields.join(", "), marks.join(", ")),
          values);
    };
    // Stored in this order; every field not named stays Null.
    row("客戶", {"客戶編號", "客戶名稱", "客戶代號", "公司地址", "備註"},
        {"A004", "Acme", "ZZtop A", QStringLiteral("臺北市;中山路7號"), "call zztop"});
    row("客戶", {"客戶編號", "客戶名稱", "客戶代號", "介紹人", "電子郵件"},
        {"04001", QStringLiteral("丙"), "ZZTOP", "zztop", "a_b@x"});
    row("客戶", {"客戶編號", "客戶名稱", "連絡人"}, {"B001", "10", "O'Brien"});
    row("客戶", {"客戶編號", "客戶名稱", "連絡人"}, {"B002", "9", "[x"});
    row("客戶", {"客戶編號", "客戶名稱", "連絡人", "備註"}, {"B003", "Zed", "Zbd", kInjection});
    row("員工", {"員工編號", "中文姓名", "英文姓名", "pass", "權限"},
        {"01001", QStringLiteral("丁"), "ding", shell::hashPassword("secret"), 4095});
    row("員工", {"員工編號", "中文姓名", "薪水"}, {"05001", QStringLiteral("戊"), QStringLiteral("4095元")});
  }
};

TEST_F(SearchEngine, FindsEachFieldOfEachRecordByPatternInNameOrder) {
  const QString cust = QStringLiteral("客戶"), staff = QStringLiteral("員工");
  const struct {
    QString table;
    QString answer;
    std::vector<SearchHit> hits;
  } cases[] = {
      // Two fields of one record stay together in field order, though the fields are searched in turn.
      {cust,
       "zztop",
       {{"Acme", "客戶代號", "ZZtop A"},
        {"Acme", "備註", "call zztop"},
        {"丙", "客戶代號", "ZZTOP"},
        {"丙", "介紹人", "zztop"}}},
      {cust, "04", {{"Acme", "客戶編號", "A004"}, {"丙", "客戶編號", "04001"}}},
      {cust, "中山", {{"Acme", "公司地址", "臺北市;中山路7號"}}},
      // Names that are numbers first, by value.
      {cust, "B00#", {{"9", "客戶編號", "B002"}, {"10", "客戶編號", "B001"}, {"Zed", "客戶編號", "B003"}}},
      {cust, "a?b", {{"丙", "電子郵件", "a_b@x"}}},
      {cust, "Z[a-c]d", {{"Zed", "連絡人", "Zbd"}}},
      {cust, "Z[!a-c]d", {{"Zed", "客戶名稱", "Zed"}}},
      // Quotes, the text of an injection and an unclosed "[" find only what they spell.
      {cust, "O'Brien", {{"10", "連絡人", "O'Brien"}}},
      {cust, kInjection, {{"Zed", "備註", kInjection}}},
      {cust, "[", {{"9", "連絡人", "[x"}}},
      {cust, "nowhere", {}},
      // Null fields are never a hit, not even for "*"; rights and password hashes are not searched.
      {staff,
       "*",
       {{"丁", "員工編號", "01001"},
        {"丁", "中文姓名", "丁"},
        {"丁", "英文姓名", "ding"},
        {"戊", "員工編號", "05001"},
        {"戊", "中文姓名", "戊"},
        {"戊", "薪水", "4095元"}}},
      {staff, "4095", {{"戊", "薪水", "4095元"}}},
      {staff, "argon2", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.toStdString());
    const Book book = c.table == staff ? Book::Staff : Book::Customers;
    const SearchHits hits =
        searchAllFields(*files.db, c.table, bookSpec(book).keyField, searchSkippedFields(book), c.answer);
    QStringList got, want;
    for (const auto& h : hits) got << h.name + "|" + h.field + "|" + h.text;
    for (const auto& h : c.hits) want << h.name + "|" + h.field + "|" + h.text;
    EXPECT_EQ(got, want);
  }
  // Without the skip list the same staff search would find the rights and the hash.
  EXPECT_EQ(searchAllFields(*files.db, staff, QStringLiteral("中文姓名"), {}, "4095").size(), 2u);
  EXPECT_EQ(searchAllFields(*files.db, staff, QStringLiteral("中文姓名"), {}, "argon2").size(), 1u);
}

// The search as it read before: every field of every row through a snapshot, each matched with likeMatch,
// by field then by stored row, sorted stably by name.
SearchHits searchOneByOne(db::Database& db, const QString& table, const QString& keyField,
                          const QString& answer) {
  const QStringList fields = db.fieldNames(table);
  const QString pattern = u'*' + answer + u'*';
  SearchHits hits;
  for (const QString& field : fields)
    for (auto rs =
             db.openRecordset(QStringLiteral("select \"%1\", \"%2\" from \"%3\"").arg(keyField, field, table),
                              {}, db::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
      if (!rs.value(1).isNull() && db::likeMatch(rs.text(1), pattern))
        hits.push_back({rs.text(0), field, rs.text(1)});
  std::stable_sort(hits.begin(), hits.end(),
                   [](const SearchHit& a, const SearchHit& b) { return searchNameLess(a.name, b.name); });
  return hits;
}

// Many customers whose fields hold the answer in every way a text can: as stored bytes (Chinese), with
// other case or width, around characters outside the BMP, in Null and empty fields, under names that are
// numbers (some of equal value, zero with a sign) and names that share their first characters; the fast
// search finds what the field-by-field reading found, in the same order, for every kind of pattern.
TEST_F(SearchEngine, ManyHitsComeOutAsTheFieldByFieldReadingGaveThem) {
  const QString cust = QStringLiteral("客戶");
  const QStringList fields = files.db->fieldNames(cust);
  const QString pieces[] = {
      QStringLiteral("報價單"), QStringLiteral("報 價"), QStringLiteral("ABC報價"), QStringLiteral("ａｂｃ"),
      QStringLiteral("x😀報價"), QStringLiteral("價報"),  QStringLiteral("12號"),    QString(),
      QStringLiteral("報")};
  QStringList marks;
  for (qsizetype i = 0; i < fields.size(); ++i) marks << "?";
  const QString insert =
      QStringLiteral("insert into %1 (%2) values (%3)").arg(cust, fields.join(", "), marks.join(", "));
  for (int i = 0; i < 60; ++i) {
    QVariantList values;
    for (qsizetype f = 0; f < fields.size(); ++f) {
      const QString& piece = pieces[(i * 7 + f * 3) % std::size(pieces)];
      values << (piece.isEmpty() && f % 2 ? QVariant() : QVariant(QStringLiteral("%1%2").arg(f).arg(piece)));
    }
    values[0] = QStringLiteral("Z%1").arg(i, 3, 10, QChar(u'0'));
    // Names that are numbers, half of them the value of an earlier name written with a leading zero, so
    // that two records sort alike and their hits interleave by field.
    const QString number = i < 30 ? QString::number(200 - i) : u'0' + QString::number(230 - i);
    values[1] = i % 3 == 0   ? number
                : i % 3 == 1 ? QStringLiteral("報價%1號樓層%2").arg(i % 4).arg(59 - i)
                             : QStringLiteral("Name%1").arg(i);
    if (i == 0) values[1] = QStringLiteral("0.0");
    if (i == 3) values[1] = QStringLiteral("-0");
    if (i == 6) values[1] = QStringLiteral("-1.5");
    files.db->execute(insert, values);
  }
  for (const char* answer :
       {"報價", "報價單", "abc",    "ＡＢＣ", "AbC", "😀報",   "報?",    "?價",  "[報]價", "[!報]價", "[a-c]",
        "1#",   "#號",    "１２號", "價報",   "*",   "報*單", "號樓層", "name", "0",      "",        "無"}) {
    SCOPED_TRACE(answer);
    const QString text = QString::fromUtf8(answer);
    const SearchHits hits = searchAllFields(*files.db, cust, QStringLiteral("客戶名稱"), {}, text);
    EXPECT_EQ(hits, searchOneByOne(*files.db, cust, QStringLiteral("客戶名稱"), text));
    if (text == QStringLiteral("報價")) {
      EXPECT_GT(hits.size(), 100u);
    }
  }
}

// Thousands of hits, past where the names are put in order by the bytes of their heads: names that are
// numbers of every sign and size (some of equal value), names that share all but their last characters,
// names that differ only past their third character, Latin of either case; the order is the one the
// field-by-field reading gives.
TEST_F(SearchEngine, ThousandsOfHitsComeOutInTheOrderOfTheFieldByFieldReading) {
  const QString cust = QStringLiteral("客戶");
  const QString insert =
      QStringLiteral("insert into 客戶 (客戶編號, 客戶名稱, 公司地址, 備註) values (?, ?, ?, ?)");
  db::Transaction tx(*files.db);
  for (int i = 0; i < 6000; ++i) {
    const int k = (i * 7919) % 6000;  // stored out of every order
    QString name;
    switch (k % 6) {
      case 0:
        name = QString::number((k - 3000) * 37);
        break;
      case 1:
        name = QStringLiteral("0") + QString::number(k * 11);
        break;  // the value of another
      case 2:
        name = QStringLiteral("%1.%2").arg(k % 97).arg(k);
        break;
      case 3:
        name = QStringLiteral("和平新城林宅第%1期").arg(k);
        break;
      case 4:
        name = QStringLiteral("和平%1").arg(k % 10) + QStringLiteral("新城").repeated(k % 3 + 1) +
               QString::number(k);
        break;
      default:
        name = (k % 2 ? QStringLiteral("Name") : QStringLiteral("name")) + QString::number(k);
        break;
    }
    files.db->execute(insert, {QStringLiteral("C%1").arg(k), name,
                               k % 5 ? QVariant(QStringLiteral("臺北市報價路%1號").arg(k)) : QVariant(),
                               k % 3 ? QVariant(QStringLiteral("報價單%1").arg(k % 13)) : QVariant()});
  }
  tx.commit();
  for (const char* answer : {"*", "報價", "號", "1"}) {
    SCOPED_TRACE(answer);
    const QString text = QString::fromUtf8(answer);
    const SearchHits hits = searchAllFields(*files.db, cust, QStringLiteral("客戶名稱"), {}, text);
    EXPECT_GT(hits.size(), 2500u);
    EXPECT_EQ(hits, searchOneByOne(*files.db, cust, QStringLiteral("客戶名稱"), text));
  }
}

// The reader of the test below: the book's list is read as the file is cut short; the search follows in
// the same reading.
const test::ChildRole cutShortSearch(
    "cut-short-search", test::cutShortReader([](const QString& file, const std::function<void()>& cut) {
      try {
        auto db = db::Database::open(file);
        db::RowReader list(*db, QStringLiteral("select 客戶名稱 from 客戶"));
        if (!list.next()) return 202;
        cut();
        searchAllFields(*db, QStringLiteral("客戶"), QStringLiteral("客戶名稱"), {}, QStringLiteral("註"));
      } catch (const db::DbError& e) {
        return e.number() - 3000;
      } catch (...) {
        return 201;
      }
      return 200;  // found as if nothing had happened
    }));

// 全文搜尋 while another program puts a smaller copy over the main database: the search ends with the
// error of a damaged file, and the program goes on to show it; it never ends with a signal.
TEST_F(SearchEngine, ASearchWhileTheFileIsCutShortGivesAnErrorNotASignal) {
  const QString cust = QStringLiteral("客戶");
  {
    db::Transaction tx(*files.db);
    for (int i = 0; i < 2000; ++i)
      files.db->execute("insert into 客戶 (客戶編號, 客戶名稱, 備註) values (?, ?, ?)",
                        {QStringLiteral("C%1").arg(i), QStringLiteral("客戶%1").arg(i),
                         QString(600, QChar(u'註')) + QString::number(i)});
    tx.commit();
  }
  const QString path = files.db->path();
  files.db.reset();
  const auto end = test::readWhileCutShort("cut-short-search", path, 8192);
  EXPECT_FALSE(end.signalled) << "signal " << end.signal;
  EXPECT_EQ(end.exitCode + 3000, db::err::Damaged);
}

TEST_F(SearchEngine, NameOrderIsNumbersByValueThenBig5) {
  QStringList names{QStringLiteral("乙"), "b", "10", "-2", "1.5", "A", QStringLiteral("丁"), "2x", "007"};
  std::stable_sort(names.begin(), names.end(), searchNameLess);
  EXPECT_EQ(names, QStringList({"-2", "1.5", "007", "10", "2x", "A", "b", QStringLiteral("乙"),
                                QStringLiteral("丁")}));
}

// The radix order against a stable sort of the same items: keys that differ only in a high digit, only
// in a low one, in every digit, keys that all agree, and runs too short for the passes; equal keys must
// keep the order they came in.
TEST(RadixOrder, GivesWhatAStableSortGives) {
  struct Item {
    std::uint64_t key = 0;
    int arrival = 0;
    bool operator==(const Item&) const = default;
  };
  const struct {
    const char* what;
    size_t count;
    std::uint64_t mask;  // the bits a key may hold
  } cases[] = {
      {"the top digit only", 5000, 0xFFFFull << 48},
      {"the lowest digit only, many alike", 5000, 0x3ull},
      {"every digit", 20000, ~0ull},
      {"a digit in the middle and the top bit", 3000, 0x00FF'0000'0000ull | 1ull << 63},
      {"all alike", 4000, 0},
      {"fewer than the passes pay for", 100, ~0ull},
  };
  std::mt19937_64 random(86);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Item> items(c.count);
    for (size_t i = 0; i < items.size(); ++i) items[i] = {random() & c.mask, int(i)};
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Item& a, const Item& b) { return a.key < b.key; });
    std::vector<Item> scratch;
    radixOrder(std::span<Item>(items), scratch, [](const Item& i) { return i.key; });
    EXPECT_TRUE(items == expected);
  }
}

}  // namespace

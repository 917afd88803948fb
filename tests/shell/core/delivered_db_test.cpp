/*
 * Builds each delivered database (main, statistics, print) in a temporary folder through the
 * DeliveredDb fixture, reopens it, and checks it against expectations written out in this file.
 * Static maps give every table and stored query with its fields in physical order, schemaObjects
 * lists what sqlite_master actually holds, and rows flattens query results to "|"-joined text. The
 * tests cover structure and file mode, the rows shipped in the main database, key uniqueness
 * rules, and the results of the library, type-filter and statistics stored queries on hand-made
 * data.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

#include "db_helpers.h"
#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "shell/core/firstStartDatabases.h"
#include "shell/core/passwordHash.h"
#include "shell/core/startup.h"
#include "test_support.h"

using tavo::db::Database;
using tavo::db::DbError;
using tavo::shell::createDeliveredDatabase;
using tavo::shell::DeliveredDatabase;

namespace {

const QStringList kLookup = {"u",    "行業", "地區", "收款", "付款", "ps", "工班",
                             "材料", "案",   "Ctp",  "Ptp",  "Qps",  "sc"};

// Every table and stored query of the three databases with its fields in physical order.
const std::map<QString, QStringList>& mainStructure() {
  // Function-local static, built on first call, so the address the first test keeps in its cases
  // array stays valid; std::map iterates by name, which is why the test sorts before comparing.
  static const std::map<QString, QStringList> s = {
      {"super", {"super_id", "super_pass"}},
      {"company", {"co_name", "co_add", "co_tel", "co_fax", "co_no", "co_email"}},
      {"客戶", {"客戶編號",     "客戶名稱",       "客戶代號",   "統一編號",       "公司地址",
                "郵遞區號",     "發票地址",       "施工地址",   "電子郵件",       "電話1",
                "電話2",        "公司傳真",       "負責人",     "負責人身分證號", "負責人公司電話",
                "負責人大哥大", "負責人住家電話", "負責人職稱", "連絡人",         "連絡人公司電話",
                "連絡人大哥大", "連絡人職稱",     "介紹人",     "負責業務",       "會計人員",
                "會計職稱",     "會計電話",       "地區性",     "行業別",         "登錄日期",
                "結帳日",       "請款日",         "收款方式",   "備註",           "type"}},
      {"廠商", {"廠商編號",       "廠商名稱",
                "廠商代號",       "統一編號",
                "公司地址",       "郵遞區號",
                "發票地址",       "電子郵件",
                "電話1",          "電話2",
                "公司傳真",       "負責人",
                "負責人身分證號", "負責人公司電話",
                "負責人大哥大",   "負責人住家電話",
                "負責人職稱",     "連絡人",
                "連絡人公司電話", "連絡人大哥大",
                "連絡人職稱",     "介紹人",
                "負責業務",       "會計人員",
                "會計職稱",       "會計電話",
                "地區性",         "行業別",
                "登錄日期",       "結帳日",
                "請款日",         "付款方式",
                "備註",           "支票抬頭",
                "發票抬頭",       "廠商性質",
                "敘述",           "type"}},
      {"員工",
       {"員工編號", "中文姓名", "英文姓名", "部門", "身分字號", "地址", "郵遞區號", "電子郵件", "住家電話",
        "行動電話", "生日", "僱用日期", "薪水", "緊急連絡人姓名", "緊急連絡人電話", "備註", "權限", "pass",
        "職稱"}},
      {"商vs工", {"廠商名稱", "工"}},
      {"商vs料", {"廠商名稱", "料"}},
      {"縣市", {"cy_id", "縣市", "區碼"}},
      {"別", {"k_id", "k"}},
      {"種", {"t_id", "t"}},
      {"k2a", {"k", "a", "sort"}},
      {"t2w", {"t", "w", "sort", "u", "c", "s"}},
      {"w2d", {"w", "d", "c", "sort"}},
      {"u", {"sort", "u"}},
      {"行業", {"sort", "行"}},
      {"地區", {"sort", "地"}},
      {"收款", {"sort", "收"}},
      {"付款", {"sort", "付"}},
      {"ps", {"sort", "ps"}},
      {"工班", {"w_id", "工班"}},
      {"材料", {"p_id", "材料"}},
      {"案", {"sort", "案"}},
      {"Ctp", {"tp_id", "tp"}},
      {"Ptp", {"tp_id", "tp"}},
      {"Qps", {"sort", "ps"}},
      {"sc", {"sort", "sc"}},
      {"Tp4C", {"type"}},
      {"Tp4P", {"type"}},
      {"Pk2a", {"k", "a"}},
      {"Pt2w", {"t", "w", "u", "c", "s"}},
      {"Pt2w2d", {"t", "w", "d", "c"}},
  };
  return s;
}

// Shared by 統計 and AlbyP because AlbyP returns whole 統計 rows, so both expose the same fields.
const QStringList kStatisticsFields = {"tre", "Des", "Siz", "Uni", "Qua", "Unp", "Top", "Unc",
                                       "Toc", "Rat", "Rem", "AoT", "T",   "sn",  "sot"};

const std::map<QString, QStringList>& statisticsStructure() {
  static const std::map<QString, QStringList> s = {
      {"統計", kStatisticsFields},
      {"TOTAL", {"SumTop", "SumToc", "Profit", "AvgRat"}},
      {"Aot", {"AoT", "SumTop", "SumToc", "Profit", "AvgRat"}},
      {"T", {"T", "SumTop", "SumToc", "Profit", "AvgRat"}},
      {"AotS", {"AoT", "SumTop", "Ct"}},
      {"SAoT", {"Ct", "AoT", "Tre"}},
      {"ST", {"Ct", "T", "Tre"}},
      {"AlbyP", kStatisticsFields},
      {"LC", {"Tre", "Ct"}},
  };
  return s;
}

const std::map<QString, QStringList>& printStructure() {
  static const std::map<QString, QStringList> s = {
      {"phead", {"con", "coa", "cot", "cof", "cono", "coe", "cn", "ct", "cf", "en", "ea", "dy", "qno", "sl"}},
      {"pfp", {"pno", "pitem", "punit", "pqty", "pamt"}},
      {"ps0", {"note"}},
      {"ps1", {"note"}},
      {"ps2", {"note"}},
      {"ps3", {"note"}},
      {"ps4", {"note"}},
      {"pbody", {"bno", "bitem", "bunit", "bqty", "bprice", "bamt", "bnote"}},
  };
  return s;
}

// Stored queries show up in sqlite_master as views, so tables and views together are every
// delivered object; sorting makes the comparison independent of creation order.
QStringList schemaObjects(Database& db) {
  QStringList names;
  for (auto rs = db.openRecordset("select name from sqlite_master where type in ('table', 'view')");
       !rs.eof(); rs.moveNext())
    names << rs.text(0);
  names.sort();
  return names;
}

// Rows of a stored query or statement, each row's fields as text joined by "|".
QStringList rows(Database& db, const QString& source, const QVariantList& params = {}) {
  // Null prints as "<null>", so an empty text is told apart from a missing value; for example the
  // "0|" expected for a new staff member means pass holds empty text, not null.
  return tavo::test::rows(db, source, params, QStringLiteral("<null>"));
}

class DeliveredDb : public ::testing::Test {
 protected:
  // The file gets the database's standard file name inside the fixture's temporary folder, which
  // is removed with the fixture, and is opened only after createDeliveredDatabase has finished.
  std::shared_ptr<Database> make(DeliveredDatabase which) {
    const QString path = dir.path() + "/" + tavo::shell::databaseFileName(which);
    createDeliveredDatabase(which, path);
    return Database::open(path);
  }
  QTemporaryDir dir;
};

}  // namespace

// For each database, every expected object must have exactly its listed fields, and no extra table
// or view may exist; the final file count of three proves that building left no temporary or
// journal file in the folder.
TEST_F(DeliveredDb, EveryTableAndStoredQueryHasItsFieldsInOrder) {
  struct Case {
    DeliveredDatabase which;
    const std::map<QString, QStringList>* expected;
  } cases[] = {{DeliveredDatabase::Main, &mainStructure()},
               {DeliveredDatabase::Statistics, &statisticsStructure()},
               {DeliveredDatabase::Print, &printStructure()}};
  for (const auto& c : cases) {
    auto db = make(c.which);
    QStringList expectedNames;
    for (const auto& [name, fields] : *c.expected) {
      expectedNames << name;
      EXPECT_EQ(db->fieldNames(name), fields) << name.toStdString();
    }
    expectedNames.sort();
    EXPECT_EQ(schemaObjects(*db), expectedNames) << "no table or query beyond the delivered ones";
    const QFileDevice::Permissions perms = QFileInfo(db->path()).permissions();
    // 0x77 masks the group and other read, write and execute bits of Qt's permission flags, so
    // only the owner may have any access.
    EXPECT_EQ(int(perms & 0x77), 0) << db->path().toStdString();
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3) << "no building file left behind";
}

// Every other table must be empty; the names skipped are the ones with shipped rows and the names
// starting with "P" or "Tp4", which include the stored queries.
TEST_F(DeliveredDb, MainDatabaseShipsOnlyTheSuperUserCompanyAndCities) {
  auto db = make(DeliveredDatabase::Main);
  for (const auto& [name, fields] : mainStructure()) {
    if (name == "super" || name == "company" || name == "縣市" || name.startsWith("P") ||
        name.startsWith("Tp4"))
      continue;
    EXPECT_EQ(rows(*db, name).size(), 0) << name.toStdString();
  }
  // One company row whose six fields are all empty text: five separators and no "<null>".
  EXPECT_EQ(rows(*db, "company"), QStringList{"|||||"});

  // The super table holds exactly one account, and its password matches the first line of
  // db/initial-super.ini only through an argon2id hash, never in clear and never with the letter
  // case changed.
  auto super = db->openRecordset("super");
  ASSERT_EQ(super.recordCount(), 1);
  EXPECT_EQ(super.text("super_id"), "kexo");
  const QString initial = tavo::text::settingsLine(
      tavo::text::readSettingsLines(tavo::text::findDataFile("db/initial-super.ini")), 0);
  ASSERT_FALSE(initial.isEmpty());
  EXPECT_NE(super.text("super_pass"), initial) << "stored in clear";
  EXPECT_TRUE(super.text("super_pass").startsWith("$argon2id$"));
  EXPECT_TRUE(tavo::shell::verifyPassword(super.text("super_pass"), initial));
  EXPECT_FALSE(tavo::shell::verifyPassword(super.text("super_pass"), initial.toUpper()));

  // The city table must hold 22 distinct rows, each a name ending in 市 or 縣 and an area code that
  // starts with 0 and is a positive number; section('|', 1) takes everything after the first
  // separator as the code.
  const QStringList cities = rows(*db, "select 縣市, 區碼 from 縣市");
  EXPECT_EQ(cities.size(), 22);
  EXPECT_EQ(QSet<QString>(cities.begin(), cities.end()).size(), 22);
  for (const QString& row : cities) {
    const QString city = row.section('|', 0, 0), code = row.section('|', 1);
    EXPECT_TRUE(city.endsWith("市") || city.endsWith("縣")) << row.toStdString();
    EXPECT_TRUE(code.startsWith('0') && code.toInt() > 0) << row.toStdString();
  }
  EXPECT_TRUE(cities.contains("臺北市|02"));
  EXPECT_TRUE(cities.contains("高雄市|07"));
  EXPECT_TRUE(cities.contains("連江縣|0836"));
}

// Each row is filled field by field through a recordset, with the name at position 1 and empty
// text elsewhere; for 員工, positions 16 and 17 are 權限 and pass, and for 廠商, position 35 is 廠商性質,
// which gets the number 3.
TEST_F(DeliveredDb, RecordKeysRefuseDuplicatesWithoutCaseAndNewStaffHasNoRightsOrPassword) {
  auto db = make(DeliveredDatabase::Main);
  struct Case {
    QString table;
    int fields;
  } cases[] = {{"客戶", 35}, {"廠商", 38}, {"員工", 19}};
  for (const auto& c : cases) {
    auto add = [&](const QString& name) {
      auto rs = db->openRecordset(c.table);
      rs.addNew();
      for (int i = 0; i < c.fields; ++i) {
        if (c.table == "員工" && (i == 16 || i == 17)) continue;  // never written by the book
        if (c.table == "廠商" && i == 35) {
          rs.setValue(i, 3);
          continue;
        }
        rs.setValue(i, i == 1 ? name : QString());
      }
      rs.update();
    };
    add("O'Brien Co");
    add("甲");
    try {
      // This name differs from the first one only in letter case, so the insert must fail with
      // error 3022, and the table still holds just the first two names.
      add("o'brien co");
      ADD_FAILURE() << c.table.toStdString();
    } catch (const DbError& e) {
      EXPECT_EQ(e.number(), 3022) << c.table.toStdString();
    }
    // The field at position 1 is looked up by name, so one query reads the name column of each of
    // the three tables.
    EXPECT_EQ(rows(*db, QString("select %1 from %2").arg(db->fieldNames(c.table).at(1), c.table)),
              (QStringList{"O'Brien Co", "甲"}));
  }
  // The staff row was added without 權限 and pass, so they come back as 0 and empty text.
  EXPECT_EQ(rows(*db, "select 權限, pass from 員工 where 中文姓名 = ?", {"甲"}), QStringList{"0|"});
  // Numbers are not unique.
  EXPECT_NO_THROW(db->execute("insert into 客戶 (客戶編號, 客戶名稱) values (?, ?)", {"A001", "x"}));
  EXPECT_NO_THROW(db->execute("insert into 客戶 (客戶編號, 客戶名稱) values (?, ?)", {"A001", "y"}));
  // A login name is unique where not empty, letter case ignored.
  db->execute("insert into 員工 (中文姓名, 英文姓名) values (?, ?)", {"乙", "Amy"});
  EXPECT_THROW(db->execute("insert into 員工 (中文姓名, 英文姓名) values (?, ?)", {"丙", "amy"}), DbError);
}

// Pk2a orders rows by the 別 id of their k, then by sort; 孤兒 has no 別 row, yet it is still listed,
// last. Pt2w does the same with 種 ids and drops the sort column: 水電 (id 1) gives 配線 (sort 2)
// before 插座 (sort 3).
TEST_F(DeliveredDb, LibraryPrintQueriesGroupAndOrderAsTheLibraryDoes) {
  auto db = make(DeliveredDatabase::Main);
  auto exec = [&](const QString& sql, const QVariantList& p) { db->execute(sql, p); };
  exec("insert into 別 values (?, ?)", {1, "浴室"});
  exec("insert into 別 values (?, ?)", {2, "客廳"});
  for (const QVariantList& r :
       {QVariantList{"客廳", "電視牆", 2}, QVariantList{"浴室", "洗手台", 1}, QVariantList{"孤兒", "x", 1},
        QVariantList{"客廳", "天花板", 1}, QVariantList{"浴室", "地板", 2}})
    exec("insert into k2a values (?, ?, ?)", r);
  EXPECT_EQ(rows(*db, "Pk2a"),
            (QStringList{"浴室|洗手台", "浴室|地板", "客廳|天花板", "客廳|電視牆", "孤兒|x"}));

  exec("insert into 種 values (?, ?)", {1, "水電"});
  exec("insert into 種 values (?, ?)", {2, "木作"});
  for (const QVariantList& r :
       {QVariantList{"木作", "櫃子", 3, "尺", 1000, 1.2}, QVariantList{"水電", "配線", 2, "式", 500, 1.5},
        QVariantList{"木作", "門", 2, "樘", "3000", "1.3"}, QVariantList{"水電", "插座", 3, "個", 200.5, 1.5},
        QVariantList{"木作", "插座", 4, "個", 0, 0}})
    exec("insert into t2w values (?, ?, ?, ?, ?, ?)", r);
  EXPECT_EQ(rows(*db, "Pt2w"),
            (QStringList{"水電|配線|式|500|1.5", "水電|插座|個|200.5|1.5", "木作|門|樘|3000|1.3",
                         "木作|櫃子|尺|1000|1.2", "木作|插座|個|0|0"}));

  // 不存在 names no work, so its sub-item never appears. Within 插座, 一般 (sort 2) comes before 防水蓋
  // (sort 3).
  for (const QVariantList& r : {QVariantList{"插座", "防水蓋", 50, 3}, QVariantList{"插座", "一般", 0, 2},
                                QVariantList{"門", "鎖", 300, 2}, QVariantList{"不存在", "x", 1, 2}})
    exec("insert into w2d values (?, ?, ?, ?)", r);
  // A work name's sub-items belong to every work type that has a work of that name.
  EXPECT_EQ(rows(*db, "Pt2w2d"), (QStringList{"水電|插座|一般|0", "水電|插座|防水蓋|50", "木作|門|鎖|300",
                                              "木作|插座|一般|0", "木作|插座|防水蓋|50"}));
}

// Six stored values, with 一般 twice, VIP and vip, a null and an empty text, must come out as three
// entries. Null and empty merge into one "" entry. Only one of VIP and vip is kept, and which one
// is not fixed, so it is compared in lower case. Latin sorts before the CJK 一般.
TEST_F(DeliveredDb, TypeFiltersOfferEveryStoredTypeOnce) {
  auto db = make(DeliveredDatabase::Main);
  const QVariantList types = {"一般", "VIP", "vip", QVariant(), "", "一般"};
  for (int i = 0; i < types.size(); ++i) {
    db->execute("insert into 客戶 (客戶名稱, type) values (?, ?)", {QString("c%1").arg(i), types[i]});
    db->execute("insert into 廠商 (廠商名稱, type) values (?, ?)", {QString("p%1").arg(i), types[i]});
  }
  for (const char* query : {"Tp4C", "Tp4P"}) {
    const QStringList offered = rows(*db, query);
    ASSERT_EQ(offered.size(), 3) << query;
    EXPECT_EQ(offered[0], "");
    EXPECT_EQ(offered[1].toLower(), "vip");
    EXPECT_EQ(offered[2], "一般");
  }
}

// A single all-zero line gives TOTAL one row with AvgRat 1, while Aot and T give no rows and LC
// gives one.
TEST_F(DeliveredDb, StatisticsQueriesReturnWhatTheirReadersTake) {
  auto db = make(DeliveredDatabase::Statistics);
  // An empty quotation: one row of empty texts and zeros.
  db->execute("insert into 統計 values ('', '', '', '', 0, 0, 0, 0, 0, 0, '', null, null, 0, 1)");
  EXPECT_EQ(rows(*db, "TOTAL"), QStringList{"0|0|0|1"});
  EXPECT_TRUE(rows(*db, "Aot").isEmpty());
  EXPECT_TRUE(rows(*db, "T").isEmpty());
  EXPECT_EQ(rows(*db, "LC").size(), 1);
  db->execute("delete from 統計");

  // Areas Zone and Area (Zone first, against the alphabet), work types wire and carp, lines of an area
  // itself and of the root, which group under the empty name. Numbers go in as text.
  auto rs = db->openRecordset("統計");
  const QVariantList lines[] = {
      {"Ｑ‧Zone‧wire", "100", "80", "Zone", "wire", 1, 1},
      {"Ｑ‧Zone‧wire", "50", "30", "Zone", "wire", 1, 2},
      {"Ｑ‧Zone‧carp", "200", "100", "Zone", "carp", 2, 3},
      {"Ｑ‧Area‧wire", "10", "0", "Area", "wire", 3, 4},
      {"Ｑ‧Area", "5", "5", "Area", QVariant(), 4, 5},
      {"Ｑ", "1", "1", QVariant(), QVariant(), 5, 6},
  };
  for (const QVariantList& l : lines) {
    rs.addNew();
    rs.setValue(0, l[0]);
    // Positions 1 to 10 are Des through Rem; Qua, Unp, Top, Unc, Toc and Rat (4 to 9) get 0 and
    // the rest empty text, and Top and Toc are then overwritten with the line's text numbers.
    for (int k = 1; k <= 10; ++k) rs.setValue(k, (k >= 4 && k <= 9) ? QVariant(0) : QVariant(""));
    rs.setValue("Top", l[1]);
    rs.setValue("Toc", l[2]);
    if (!l[3].isNull()) rs.setValue("AoT", l[3]);
    if (!l[4].isNull()) rs.setValue("T", l[4]);
    rs.setValue("sn", l[5]);
    rs.setValue("sot", l[6]);
    rs.update();
  }
  // Formats the ratio to 15 significant digits to match the text the query result turns into; for
  // example, 366/216 gives 1.69444444444444.
  auto ratio = [](double top, double toc) { return QString::number(top / toc, 'g', 15); };
  // Totals over all six lines: Top 100+50+200+10+5+1 = 366, Toc 80+30+100+0+5+1 = 216, profit 150.
  EXPECT_EQ(rows(*db, "TOTAL"), QStringList{"366|216|150|" + ratio(366, 216)});
  EXPECT_EQ(rows(*db, "Aot"),
            (QStringList{"Zone|350|210|140|" + ratio(350, 210), "Area|15|5|10|3", "|1|1|0|1"}));
  // Stored query names are matched without regard to letter case.
  EXPECT_EQ(rows(*db, "aot"), rows(*db, "AoT"));
  EXPECT_EQ(rows(*db, "T"),
            (QStringList{"wire|160|110|50|" + ratio(160, 110), "carp|200|100|100|2", "|6|6|0|1"}));
  // AotS counts lines per area: Zone 3, Area 2, and 1 for the root line with no area.
  EXPECT_EQ(rows(*db, "AotS"), (QStringList{"Zone|350|3", "Area|15|2", "|1|1"}));
  EXPECT_EQ(rows(*db, "SAoT"), (QStringList{"2|Zone|Ｑ‧Zone‧wire", "1|Zone|Ｑ‧Zone‧carp",
                                            "1|Area|Ｑ‧Area‧wire", "1|Area|Ｑ‧Area", "1||Ｑ"}));
  // The lookup value "area" still finds the Area rows, so this comparison ignores letter case.
  EXPECT_EQ(rows(*db, "select AoT, Tre from SAoT where AoT = ?", {"area"}),
            (QStringList{"Area|Ｑ‧Area‧wire", "Area|Ｑ‧Area"}));
  EXPECT_EQ(rows(*db, "ST"), (QStringList{"2|wire|Ｑ‧Zone‧wire", "1|carp|Ｑ‧Zone‧carp", "1|wire|Ｑ‧Area‧wire",
                                          "1||Ｑ‧Area", "1||Ｑ"}));
  // LC gives one row per distinct tre: five here.
  EXPECT_EQ(rows(*db, "LC").size(), 5);

  // Numbering by work type, then the plain line list in group order; the unnamed group matches no row,
  // so those rows keep their block number.
  const QStringList groups = rows(*db, "T");
  // Group order from T is wire, carp, then the empty name, so wire lines get sn 1 and carp gets sn
  // 2. The "" group matches no row, because those rows have a null T, so the Area and root lines
  // keep sn 4 and 5. Sorting by sn, then the first sot of the tre, then sot, puts sot 1 and 2
  // (Zone‧wire, first sot 1) before sot 4 (Area‧wire, first sot 4), giving 1,2,4,3,5,6.
  for (int d = 0; d < groups.size(); ++d)
    db->execute("Update 統計 Set sn = ? where T = ?", {d + 1, groups[d].section('|', 0, 0)});
  QStringList order;
  for (auto list = db->openRecordset("AlbyP"); !list.eof(); list.moveNext()) order << list.text("sot");
  EXPECT_EQ(order, (QStringList{"1", "2", "4", "3", "5", "6"}));
  // Top was stored as text, yet the sum is numeric: 100 + 50 = 150.
  EXPECT_EQ(rows(*db, "select sum(Top) from 統計 where tre = ?", {"Ｑ‧Zone‧wire"}), QStringList{"150"});
}

// The windowed reference query is run on each case's table, and AlbyP must return the same rows in
// the same order. COLLATE BINARY keeps letter-case and width variants as separate paths.
TEST_F(DeliveredDb, TheLineListKeepsTheOrderOfItsWindowedDefinition) {
  // The definition AlbyP had before it worked on narrow keys: it still orders every table the same way.
  const QString windowed =
      "SELECT * FROM 統計 ORDER BY sn, min(sot) OVER (PARTITION BY tre COLLATE BINARY), sot";
  struct Row {
    QVariant tre, sn, sot;
  };
  const QVariant none;
  struct Case {
    const char* name;
    std::vector<Row> rows;  // stored in this order
  } cases[] = {
      {"a path split by another path",
       {{"Ｑ‧甲", 1, 1}, {"Ｑ‧乙", 1, 2}, {"Ｑ‧甲", 1, 3}, {"Ｑ‧乙", 1, 4}, {"Ｑ‧丙", 1, 5}}},
      {"letter case and width variants are paths of their own",
       {{"Ｑ‧Wire", 1, 1}, {"Ｑ‧wire", 1, 2}, {"Ｑ‧Ｗire", 1, 3}, {"Ｑ‧Wire", 1, 4}, {"Ｑ‧wire ", 1, 5}}},
      {"no path and the empty path",
       {{none, 1, 1}, {"Ｑ‧甲", 1, 2}, {"", 1, 3}, {none, 1, 4}, {"", 1, 5}, {"Ｑ‧甲", 1, 6}}},
      {"several group numbers, one path in two of them",
       {{"Ｑ‧甲", 2, 1},
        {"Ｑ‧乙", 1, 2},
        {"Ｑ‧甲", 1, 3},
        {"Ｑ‧丙", none, 4},
        {"Ｑ‧乙", 2, 5},
        {"Ｑ‧甲", 1, 6}}},
      {"lines stored out of line order, one without its place",
       {{"Ｑ‧乙", 1, 9},
        {"Ｑ‧甲", 1, 3},
        {"Ｑ‧乙", 1, 1},
        {"Ｑ‧甲", 1, none},
        {"Ｑ‧丙", 3, 2},
        {"Ｑ‧甲", 3, 7}}},
      {"rows that tie on group number, first place and place",
       {{"Ｑ‧乙", 1, 2},
        {"Ｑ‧甲", 1, 2},
        {none, 1, 2},
        {"Ｑ‧乙", 1, 2},
        {"", 1, 2},
        {"Ｑ‧甲", 1, 2},
        {"Ｑ‧Ａ", 1, 2},
        {"Ｑ‧ａ", 1, 2},
        {"Ｑ‧甲", none, none},
        {"Ｑ‧乙", none, none}}},
  };
  auto db = make(DeliveredDatabase::Statistics);
  for (const Case& c : cases) {
    db->execute("delete from 統計");
    int i = 0;
    for (const Row& r : c.rows)
      db->execute("insert into 統計 (tre, Des, Top, sn, sot) values (?, ?, ?, ?, ?)",
                  {r.tre, QString("r%1").arg(++i), i * 10, r.sn, r.sot});
    const QStringList expected = rows(*db, windowed);
    // Guards that the reference query returned every stored row, so an equal but short result
    // cannot pass.
    ASSERT_EQ(expected.size(), int(c.rows.size())) << c.name;
    EXPECT_EQ(rows(*db, "AlbyP"), expected) << c.name;
  }
}

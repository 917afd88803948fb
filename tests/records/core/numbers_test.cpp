/*
 * Tests the record-numbering rules: which prefix a name yields, which number follows those already
 * stored under a prefix, and how the store looks up stored numbers by prefix. An empty name yields
 * no prefix. A Latin first letter yields that letter in upper case. Any other first character
 * yields a two-digit class. The next number is one above the highest numeric tail found under the
 * prefix, padded to three digits and allowed to grow past them.
 */
#include <gtest/gtest.h>

#include "records/core/recordnumbers.h"
#include "records/core/recordstore.h"
#include "recordsfixture.h"
#include "test_support.h"

using namespace tavo;
using namespace tavo::records;

namespace {

// Only the first character counts, so an apostrophe after it changes nothing, and a lower-case
// letter gives its upper-case prefix.
TEST(RecordNumbers, PrefixOfTheNamesFirstCharacter) {
  const struct {
    QString name;
    std::optional<QString> prefix;
  } cases[] = {
      {"", std::nullopt},
      {"abc", "A"},
      {"Apple", "A"},
      {"O'Brien", "O"},
      {"zed", "Z"},
      {QStringLiteral("王小明"), "04"},
      {QStringLiteral("乙"), "01"},
      {QStringLiteral("鸞"), "30"},
      {QStringLiteral("十全工程"), "02"},
      {QStringLiteral("卅一"), "04"},
  };
  // The name is streamed after the check so that a failure shows which case broke.
  for (const auto& c : cases) EXPECT_EQ(numberPrefix(c.name), c.prefix) << c.name.toStdString();
  // A full-width letter, a digit and a blank are not letters A to Z: their stroke classes.
  for (const QString& name : {QStringLiteral("Ａ公司"), QStringLiteral("1號"), QStringLiteral(" x")}) {
    // These cases check only the shape of the result, two digits, and not which class is given.
    const std::optional<QString> p = numberPrefix(name);
    ASSERT_TRUE(p) << name.toStdString();
    EXPECT_EQ(p->size(), 2) << name.toStdString();
    EXPECT_TRUE(p->at(0).isDigit() && p->at(1).isDigit()) << p->toStdString();
  }
}

// Tails are compared as numbers, not as text: from A999 and A1000 the next is A1001 in either
// stored order, although A999 sorts after A1000 as text.
TEST(RecordNumbers, TheNextNumberFollowsTheHighestStoredOne) {
  const struct {
    QString prefix;
    QStringList stored;
    QString next;
  } cases[] = {
      {"A", {}, "A001"},
      {"A", {"A041", "A007"}, "A042"},
      {"A", {"A009"}, "A010"},
      {"04", {"04009"}, "04010"},
      {"04", {"04099", "04001"}, "04100"},
      {"05", {"05099"}, "05100"},
      {"A", {"A998"}, "A999"},
      {"A", {"A999"}, "A1000"},
      {"A", {"A999", "A1000"}, "A1001"},
      {"A", {"A1000", "A999"}, "A1001"},
      {"A", {"a012"}, "A013"},
      {"A", {"A12B", "A", QStringLiteral("A") + QString(30, u'9')}, "A001"},
      {"A", {"A12B", "A005"}, "A006"},
      {"04", {"040", "04x01"}, "04001"},
  };
  // The table also shows that a lower-case stored prefix such as a012 counts for A, and that tails
  // holding a letter, an empty tail and a tail of thirty nines leave the result at the first
  // number, 001.
  for (const auto& c : cases)
    EXPECT_EQ(nextNumber(c.prefix, c.stored), c.next)
        << c.prefix.toStdString() << " " << c.stored.join(",").toStdString();
}

// 1A04 holds A04 but not at its start, so it belongs to neither prefix, while a012 is found under
// A and 040 under 04.
TEST(RecordNumbers, TheStoreGivesTheNumbersOfOnePrefixOnly) {
  test::RecordsDb files;
  files.customers({{"A001", "a"}, {"a012", "b"}, {"B001", "c"}, {"04001", "d"}, {"040", "e"}, {"1A04", "f"}});
  RecordStore store(files.db, Book::Customers);
  // The order of the returned numbers is not fixed, so each list is sorted before it is compared.
  QStringList a = store.numbersWithPrefix("A");
  a.sort();
  EXPECT_EQ(a, QStringList({"A001", "a012"}));
  QStringList s = store.numbersWithPrefix("04");
  s.sort();
  EXPECT_EQ(s, QStringList({"040", "04001"}));
  EXPECT_TRUE(store.numbersWithPrefix("Q").isEmpty());
}

}  // namespace

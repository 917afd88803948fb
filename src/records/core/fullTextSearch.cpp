#include "records/core/fullTextSearch.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/db/like.h"
#include "platform/text/big5order.h"
#include "platform/text/text.h"
#include "records/core/radixOrder.h"

namespace tavo::records {
namespace {

// Table and field names come from the database's own definition; quoted all the same.
QString identifier(const QString& name) {
  return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The value of a name that is a number and nothing else: digits with at most one ".", an optional sign.
std::optional<double> wholeNumber(const QString& text) {
  qsizetype i = 0;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9')
      digits = true;
    else if (c == u'.' && !point)
      point = true;
    else
      return std::nullopt;
  }
  if (!digits) return std::nullopt;
  // QString::toDouble reads "." whatever the locale.
  return text.toDouble();
}

}  // namespace

bool searchNameLess(const QString& a, const QString& b) {
  const std::optional<double> x = wholeNumber(a), y = wholeNumber(b);
  if (x && y) return *x < *y;
  if (x || y) return bool(x);
  return text::compareBig5(a, b) < 0;
}

QStringList searchSkippedFields(Book book) {
  if (book == Book::Staff) return {QStringLiteral("權限"), QStringLiteral("Pass")};
  return {};
}

namespace {

// What the gather step keeps of the rows that hold the text. Rows, hits and keys are kept in pieces of a
// few hundred KB, which the heap gives again search after search; one block of a large book's size would
// come fresh from the system, page by page, every time.
struct Row {
  QString name;
  double number = 0;  // the name read as a number, once
  bool isNumber = false;
  std::uint32_t keyPiece = 0, keyAt = 0, keyLength = 0;  // else its Big5 order in `keys`, once
  std::uint32_t firstCell = 0, cellCount = 0;            // its hits in `cells`, in field order
};
struct Cell {
  qsizetype field = 0;
  QString text;
};
struct Gathered {
  std::deque<Row> rows;  // in stored order
  std::deque<Cell> cells;
  std::vector<std::u32string> keys;
  std::u32string_view keyOf(const Row& r) const {
    return std::u32string_view(keys[r.keyPiece]).substr(r.keyAt, r.keyLength);
  }
};

// The rows of the table that hold the pattern in one of `fields`, in one pass over the whole table: each
// field of each row matched once, on its stored bytes, and a hit decoded once. SQL's like gives no row
// for a Null field, while likeMatch("", "***") is true: a Null is skipped.
Gathered gather(db::Database& db, const QString& table, const QString& keyField, const QStringList& fields,
                const QString& pattern) {
  Gathered g;
  QStringList texts;
  for (const QString& field : fields) texts << identifier(field);
  const db::LikePattern compiled(pattern);
  constexpr size_t kKeyPiece = 32768;
  const qsizetype n = fields.size();
  // Where the key field is searched too, a row it holds the text in takes its name from that hit: the
  // same text, decoded once and held once.
  qsizetype keyColumn = -1;
  for (qsizetype j = 0; j < n && keyColumn < 0; ++j)
    if (fields[j].compare(keyField, Qt::CaseInsensitive) == 0) keyColumn = j;
  db::RowReader rows(
      db,
      QStringLiteral("SELECT %1, %2 FROM %3").arg(identifier(keyField), texts.join(u','), identifier(table)));
  while (rows.next()) {
    const auto firstCell = std::uint32_t(g.cells.size());
    const QString* keyHit = nullptr;  // in `cells`, whose elements stay where they are as it grows
    for (qsizetype j = 0; j < n; ++j) {
      const int column = int(1 + j);
      if (const std::optional<QByteArrayView> utf8 = rows.storedUtf8(column)) {
        QString decoded;  // the text, when matching it needed it decoded
        if (!compiled.matchesUtf8(*utf8, &decoded)) continue;
        g.cells.push_back({j, decoded.isNull() ? rows.text(column) : std::move(decoded)});
      } else {
        if (rows.isNull(column)) continue;
        QString text = rows.text(column);  // a number's plain decimal text
        if (!compiled.matches(text)) continue;
        g.cells.push_back({j, std::move(text)});
      }
      if (j == keyColumn) keyHit = &g.cells.back().text;
    }
    if (g.cells.size() == firstCell) continue;
    Row& row = g.rows.emplace_back();
    row.firstCell = firstCell;
    row.cellCount = std::uint32_t(g.cells.size()) - firstCell;
    row.name = keyHit ? *keyHit : rows.text(0);
    const std::optional<double> number = wholeNumber(row.name);
    row.isNumber = number.has_value();
    if (number) {
      row.number = *number;
    } else {
      if (g.keys.empty() || g.keys.back().size() + size_t(row.name.size()) > g.keys.back().capacity()) {
        g.keys.emplace_back();
        g.keys.back().reserve(std::max(kKeyPiece, size_t(row.name.size())));
      }
      std::u32string& piece = g.keys.back();
      row.keyPiece = std::uint32_t(g.keys.size() - 1);
      row.keyAt = std::uint32_t(piece.size());
      text::appendBig5SortKey(row.name, piece);
      row.keyLength = std::uint32_t(piece.size()) - row.keyAt;
    }
  }
  return g;
}

// A row's place in the order: a 64-bit head and the rest of its key beside it, so that the sort reads
// nothing else.
struct Entry {
  std::uint64_t head = 0;
  std::u32string_view rest;
  std::uint32_t row = 0;
  bool number = false;
};

bool alike(const Entry& a, const Entry& b) {
  return a.number == b.number && a.head == b.head && a.rest == b.rest;
}

// The gathered rows in the order of their names (searchNameLess), alike names in stored order, as a stable
// sort would leave them. The head is a number's value (numbers first); else the keys of three units of
// its name past those that every name shares. The heads are put in order by radixOrder; only names that
// share a head are then compared on the rest of their keys, a few at a time.
std::vector<Entry> order(const Gathered& g) {
  size_t shared = 0;  // units every name that is no number begins with
  const Row* firstName = nullptr;
  for (const Row& row : g.rows) {
    if (row.isNumber) continue;
    if (!firstName) {
      firstName = &row;
      shared = row.keyLength;
      continue;
    }
    const std::u32string_view a = g.keyOf(*firstName).substr(0, shared), b = g.keyOf(row);
    shared = size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  }
  std::vector<Entry> entries(g.rows.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Row& row = g.rows[i];
    Entry& e = entries[i];
    e.row = std::uint32_t(i);
    e.number = row.isNumber;
    if (row.isNumber) {
      // The bits of a double in an order that follows its value: a sign flips them.
      const auto bits = std::bit_cast<std::uint64_t>(row.number == 0 ? 0.0 : row.number);
      e.head = bits >> 63 ? ~bits : bits | 1ull << 63;
    } else {
      const std::u32string_view key = g.keyOf(row);
      for (size_t u = 0; u < 3; ++u)  // a key is below 2^18; 0 marks the end of a shorter name
        e.head |= std::uint64_t(shared + u < key.size() ? key[shared + u] + 1 : 0) << (38 - 19 * u);
      if (key.size() > shared + 3) e.rest = key.substr(shared + 3);
    }
  }
  const auto names =
      std::stable_partition(entries.begin(), entries.end(), [](const Entry& e) { return e.number; });
  std::vector<Entry> scratch;
  const auto head = [](const Entry& e) { return e.head; };
  radixOrder(std::span<Entry>(entries.begin(), names), scratch, head);
  radixOrder(std::span<Entry>(names, entries.end()), scratch, head);
  for (auto from = names; from != entries.end();) {
    auto to = from + 1;
    while (to != entries.end() && to->head == from->head) ++to;
    if (to - from > 1)
      std::stable_sort(from, to, [](const Entry& a, const Entry& b) { return a.rest < b.rest; });
    from = to;
  }
  return entries;
}

// The hits in their final order: each row's in field order; for a run of rows whose names sort alike, by
// field, then by stored row, which is what one statement per field followed by a stable sort of the hits
// by name would give. The cells' texts are moved into the hits.
SearchHits write(Gathered& g, const std::vector<Entry>& entries, const QStringList& fields) {
  SearchHits hits;
  auto addHit = [&](const Row& row, Cell& cell) {
    hits.push_back({row.name, fields[cell.field], std::move(cell.text)});
  };
  for (size_t from = 0; from < entries.size();) {
    size_t to = from + 1;
    while (to < entries.size() && alike(entries[to - 1], entries[to])) ++to;
    if (to == from + 1) {
      const Row& row = g.rows[entries[from].row];
      for (std::uint32_t c = 0; c < row.cellCount; ++c) addHit(row, g.cells[row.firstCell + c]);
    } else {
      std::vector<std::uint32_t> next(to - from, 0);
      for (qsizetype j = 0; j < fields.size(); ++j) {
        for (size_t r = from; r < to; ++r) {
          const Row& row = g.rows[entries[r].row];
          std::uint32_t& k = next[r - from];
          if (k < row.cellCount && g.cells[row.firstCell + k].field == j)
            addHit(row, g.cells[row.firstCell + k++]);
        }
      }
    }
    from = to;
  }
  return hits;
}

}  // namespace

SearchHits searchAllFields(db::Database& db, const QString& table, const QStringList& tableFields,
                           const QString& keyField, const QStringList& skipped, const QString& answer) {
  QStringList fields;
  for (const QString& field : tableFields)
    if (!skipped.contains(field, Qt::CaseInsensitive)) fields << field;
  if (fields.isEmpty()) return {};
  Gathered found = gather(db, table, keyField, fields, u'*' + answer + u'*');
  return write(found, order(found), fields);
}

SearchHits searchAllFields(db::Database& db, const QString& table, const QString& keyField,
                           const QStringList& skipped, const QString& answer) {
  return searchAllFields(db, table, db.fieldNames(table), keyField, skipped, answer);
}

}  // namespace tavo::records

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

SearchHits searchAllFields(db::Database& db, const QString& table, const QString& keyField,
                           const QStringList& skipped, const QString& answer) {
  QStringList fields;
  for (const QString& field : db.fieldNames(table))
    if (!skipped.contains(field, Qt::CaseInsensitive)) fields << field;
  if (fields.isEmpty()) return {};
  // One pass over the whole table, each field of each row matched once here, on its stored bytes, and a
  // hit decoded once. SQL's like gives no row for a Null field, while likeMatch("", "***") is true: a Null
  // is skipped.
  QStringList texts;
  for (const QString& field : fields) texts << identifier(field);
  const QString pattern = u'*' + answer + u'*';
  const db::LikePattern compiled(pattern);
  // The hits are gathered row by row into one list, the rows sorted by name, and the hits built once in
  // their final order: for each run of rows whose names sort alike, by field, then by stored row, which is
  // what one statement per field followed by a stable sort of the hits by name would give.
  // Rows, hits and keys are kept in pieces of a few hundred KB, which the heap gives again search after
  // search; one block of a large book's size would come fresh from the system, page by page, every time.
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
  std::deque<Row> found;
  std::deque<Cell> cells;
  constexpr size_t kKeyPiece = 32768;
  std::vector<std::u32string> keys;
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
    const auto firstCell = std::uint32_t(cells.size());
    const QString* keyHit = nullptr;  // in `cells`, whose elements stay where they are as it grows
    for (qsizetype j = 0; j < n; ++j) {
      const int column = int(1 + j);
      if (const std::optional<QByteArrayView> utf8 = rows.storedUtf8(column)) {
        QString decoded;  // the text, when matching it needed it decoded
        if (!compiled.matchesUtf8(*utf8, &decoded)) continue;
        cells.push_back({j, decoded.isNull() ? rows.text(column) : std::move(decoded)});
      } else {
        if (rows.isNull(column)) continue;
        QString text = rows.text(column);  // a number's plain decimal text
        if (!compiled.matches(text)) continue;
        cells.push_back({j, std::move(text)});
      }
      if (j == keyColumn) keyHit = &cells.back().text;
    }
    if (cells.size() == firstCell) continue;
    Row& row = found.emplace_back();
    row.firstCell = firstCell;
    row.cellCount = std::uint32_t(cells.size()) - firstCell;
    row.name = keyHit ? *keyHit : rows.text(0);
    const std::optional<double> number = wholeNumber(row.name);
    row.isNumber = number.has_value();
    if (number) {
      row.number = *number;
    } else {
      if (keys.empty() || keys.back().size() + size_t(row.name.size()) > keys.back().capacity()) {
        keys.emplace_back();
        keys.back().reserve(std::max(kKeyPiece, size_t(row.name.size())));
      }
      std::u32string& piece = keys.back();
      row.keyPiece = std::uint32_t(keys.size() - 1);
      row.keyAt = std::uint32_t(piece.size());
      text::appendBig5SortKey(row.name, piece);
      row.keyLength = std::uint32_t(piece.size()) - row.keyAt;
    }
  }

  auto keyOf = [&](const Row& r) {
    return std::u32string_view(keys[r.keyPiece]).substr(r.keyAt, r.keyLength);
  };
  // Each row's place as a 64-bit head and the rest of its key beside it, so that the sort reads nothing
  // else: a number's value (numbers first); else the keys of three units of its name past those that
  // every name shares, then the keys after them.
  size_t shared = 0;  // units every name that is no number begins with
  const Row* firstName = nullptr;
  for (const Row& row : found) {
    if (row.isNumber) continue;
    if (!firstName) {
      firstName = &row;
      shared = row.keyLength;
      continue;
    }
    const std::u32string_view a = keyOf(*firstName).substr(0, shared), b = keyOf(row);
    shared = size_t(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
  }
  struct Entry {
    std::uint64_t head = 0;
    std::u32string_view rest;
    std::uint32_t row = 0;
    bool number = false;
  };
  std::vector<Entry> order(found.size());
  for (size_t i = 0; i < order.size(); ++i) {
    const Row& row = found[i];
    Entry& e = order[i];
    e.row = std::uint32_t(i);
    e.number = row.isNumber;
    if (row.isNumber) {
      // The bits of a double in an order that follows its value: a sign flips them.
      const auto bits = std::bit_cast<std::uint64_t>(row.number == 0 ? 0.0 : row.number);
      e.head = bits >> 63 ? ~bits : bits | 1ull << 63;
    } else {
      const std::u32string_view key = keyOf(row);
      for (size_t u = 0; u < 3; ++u)  // a key is below 2^18; 0 marks the end of a shorter name
        e.head |= std::uint64_t(shared + u < key.size() ? key[shared + u] + 1 : 0) << (38 - 19 * u);
      if (key.size() > shared + 3) e.rest = key.substr(shared + 3);
    }
  }
  auto alike = [](const Entry& a, const Entry& b) {
    return a.number == b.number && a.head == b.head && a.rest == b.rest;
  };
  // Alike names keep their stored order, as a stable sort would keep them. The heads are put in order by
  // their bytes, each pass stable, so the work grows with the hits and not with their logarithm too; only
  // names that share a head are then compared on the rest of their keys, a few at a time.
  const auto names =
      std::stable_partition(order.begin(), order.end(), [](const Entry& e) { return e.number; });
  std::vector<Entry> scratch(order.size());
  auto byHead = [&](std::vector<Entry>::iterator first, std::vector<Entry>::iterator last) {
    const size_t n = size_t(last - first);
    if (n < 2048) {  // too few for the passes to pay
      std::stable_sort(first, last, [](const Entry& a, const Entry& b) { return a.head < b.head; });
      return;
    }
    std::uint64_t differing = 0;  // the bits in which any head differs from the first
    for (auto it = first; it != last; ++it) differing |= it->head ^ first->head;
    Entry* from = &*first;
    Entry* to = scratch.data();
    bool inScratch = false;
    for (int shift = 0; shift < 64; shift += 16) {
      if (((differing >> shift) & 0xFFFF) == 0) continue;  // a digit every head shares moves nothing
      std::vector<std::uint32_t> counts(65537, 0);
      for (size_t i = 0; i < n; ++i) ++counts[((from[i].head >> shift) & 0xFFFF) + 1];
      for (size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
      for (size_t i = 0; i < n; ++i) to[counts[(from[i].head >> shift) & 0xFFFF]++] = std::move(from[i]);
      std::swap(from, to);
      inScratch = !inScratch;
    }
    if (inScratch) std::move(from, from + n, first);
  };
  byHead(order.begin(), names);
  byHead(names, order.end());
  for (auto from = names; from != order.end();) {
    auto to = from + 1;
    while (to != order.end() && to->head == from->head) ++to;
    if (to - from > 1)
      std::stable_sort(from, to, [](const Entry& a, const Entry& b) { return a.rest < b.rest; });
    from = to;
  }

  SearchHits hits;
  auto addHit = [&](const Row& row, Cell& cell) {
    hits.push_back({row.name, fields[cell.field], std::move(cell.text)});
  };
  for (size_t from = 0; from < order.size();) {
    size_t to = from + 1;
    while (to < order.size() && alike(order[to - 1], order[to])) ++to;
    if (to == from + 1) {
      const Row& row = found[order[from].row];
      for (std::uint32_t c = 0; c < row.cellCount; ++c) addHit(row, cells[row.firstCell + c]);
    } else {
      // Rows whose names sort alike: their hits by field, then by stored row (the order the sort kept).
      std::vector<std::uint32_t> next(to - from, 0);
      for (qsizetype j = 0; j < n; ++j) {
        for (size_t r = from; r < to; ++r) {
          const Row& row = found[order[r].row];
          std::uint32_t& k = next[r - from];
          if (k < row.cellCount && cells[row.firstCell + k].field == j)
            addHit(row, cells[row.firstCell + k++]);
        }
      }
    }
    from = to;
  }
  return hits;
}

}  // namespace tavo::records

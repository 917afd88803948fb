/*
 * Holds one book's listing as rows read from its RecordStore, and filters it through proxies that
 * read column 0's KeyRole, TypeRole or NumberRole. reload swaps all rows at once, and each proxy
 * setter re-runs its filter right away. walkPrefixes drives a PrefixFilterProxy with nextPrefix
 * until some record lists.
 */
#include "records/core/bookmodels.h"

#include "platform/text/text.h"
#include "shell/core/helpers.h"

namespace tavo::records {

BookModel::BookModel(const RecordStore* store, QObject* parent)
    : QAbstractTableModel(parent), store_(store) {}

void BookModel::reload() {
  // The read comes before beginResetModel, so a thrown DbError leaves rows_ unchanged and the
  // views get no reset.
  std::vector<ListedRecord> rows = store_->list();
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int BookModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int BookModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(store_->spec().listedFields.size());
}

QVariant BookModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const ListedRecord& r = rows_[size_t(index.row())];
  switch (role) {
    case Qt::DisplayRole: {
      const QString& text = r.fields.at(index.column());
      // Columns 2 to 4 hold the stored pairs, with their ";" shown as a blank.
      return index.column() >= 2 && index.column() <= 4 ? shell::PairForDisplay(text) : text;
    }
    case KeyRole:
      return r.key();
    case NumberRole:
      return r.number();
    case TypeRole:
      return r.type;
    default:
      return {};
  }
}

QVariant BookModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Other roles, the vertical header and out-of-range sections fall back to the base class.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  return store_->spec().listedFields.at(section);
}

void PrefixFilterProxy::setPrefix(const QString& prefix) {
  prefix_ = prefix;
  invalidateRowsFilter();
}

bool PrefixFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (prefix_.isEmpty()) return true;
  const QString number =
      sourceModel()->index(sourceRow, 0, sourceParent).data(BookModel::NumberRole).toString();
  // A number shorter than the prefix never matches. With prefix "05", the number "0512003" gives
  // left(2) "05", which compares equal.
  return number.size() >= prefix_.size() && text::compareBig5(number.left(prefix_.size()), prefix_) == 0;
}

void TypeFilterProxy::setType(const QString& type) {
  type_ = type;
  invalidateRowsFilter();
}

bool TypeFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const QString type = sourceModel()->index(sourceRow, 0, sourceParent).data(BookModel::TypeRole).toString();
  // There is no special case for empty, so an empty type_ takes rows whose type reads as an empty
  // string.
  return text::compareBig5(type, type_) == 0;
}

void KeyFilterProxy::setKeys(const QStringList& keys) {
  // Duplicate keys collapse into one entry.
  keys_ = QSet<QString>(keys.begin(), keys.end());
  invalidateRowsFilter();
}

bool KeyFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  return keys_.contains(sourceModel()->index(sourceRow, 0, sourceParent).data(BookModel::KeyRole).toString());
}

std::optional<QString> nextPrefix(const QString& prefix) {
  if (prefix.isEmpty()) return std::nullopt;
  const QChar first = prefix.front();
  // The "<" leaves out Z and z, which then fail the digit test and end the walk. For example, "Y"
  // gives "Z".
  if ((first >= u'A' && first < u'Z') || (first >= u'a' && first < u'z'))
    return QString(QChar(first.unicode() + 1));
  if (first < u'0' || first > u'9') return std::nullopt;
  int digits = 0;
  while (digits < prefix.size() && prefix[digits] >= u'0' && prefix[digits] <= u'9') ++digits;
  // More digits than a stroke class holds still read past 33.
  const int n = digits > 3 ? 99 : prefix.left(digits).toInt();
  // "33" and "123" give "A", "12" gives "13", and "5A" reads n = 5, giving "06".
  if (n >= 33) return QStringLiteral("A");
  if (n >= 9) return QString::number(n + 1);
  return QStringLiteral("0") + QString::number(n + 1);
}

QStringList walkPrefixes(PrefixFilterProxy& proxy, const QString& start) {
  QStringList tried;
  std::optional<QString> p = start;
  while (p) {
    tried << *p;
    proxy.setPrefix(*p);
    // The walk stops on the first prefix that lists rows, and the proxy keeps that prefix.
    if (proxy.rowCount() > 0) break;
    p = nextPrefix(*p);
  }
  return tried;
}

QString prefixOfNumber(const QString& number) {
  // "A0512" drops its last three characters and gives "A0". "123" is too short and gives "編號".
  return number.size() < 4 ? QStringLiteral("編號") : number.left(number.size() - 3);
}

}  // namespace tavo::records

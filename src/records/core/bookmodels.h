#pragma once
// A book's listing as an item model, and the filters of its list as proxy models over it: the number
// prefix and the type. Both compare as the database does (compareBig5: Latin case and width ignored) and
// keep the listing's order (by number, then name).
#include <QAbstractTableModel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <optional>
#include <vector>

#include "records/core/recordstore.h"

namespace tavo::records {

class BookModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Role { KeyRole = Qt::UserRole + 1, TypeRole, NumberRole };

  explicit BookModel(const RecordStore* store, QObject* parent = nullptr);

  // Reads the listing again. The rows are read first and the model reset after, so a failed read
  // (DbError, thrown on) keeps the rows and emits nothing.
  void reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // Column c is listed field c; the address, telephone and contact columns show ";" as a blank.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  const ListedRecord& record(int row) const { return rows_.at(size_t(row)); }

 private:
  const RecordStore* store_;
  std::vector<ListedRecord> rows_;
};

// Records whose number begins with the prefix; the empty prefix takes every record.
class PrefixFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  const QString& prefix() const { return prefix_; }
  void setPrefix(const QString& prefix);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString prefix_;
};

// Records whose type equals the type; the empty type takes those whose type is empty or missing.
class TypeFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  const QString& type() const { return type_; }
  void setType(const QString& type);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QString type_;
};

// Records whose key is one of the names, compared exactly: the names come from the book's own rows (the
// vendors linked to a crew or a material).
class KeyFilterProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setKeys(const QStringList& keys);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  QSet<QString> keys_;
};

// The walk's next prefix after one that listed nothing: from a letter the next letter ("A0" gives "B"),
// from leading digits n the next stroke class ("09" gives "10", "5A" gives "06") and "A" after "33".
// Nothing when the walk stops: at the empty prefix, at "Z" (or "z"), and at a prefix that begins neither
// with an ASCII digit nor with a Latin letter, which lists itself alone.
std::optional<QString> nextPrefix(const QString& prefix);

// Sets the proxy's prefix to `start`, then steps with nextPrefix while it lists nothing. Returns every
// prefix tried, in order; the proxy ends on the last one.
QStringList walkPrefixes(PrefixFilterProxy& proxy, const QString& start);

// What the prefix box shows for the first listed number: the number without its three-digit sequence,
// or "編號" when the number is too short to hold a prefix.
QString prefixOfNumber(const QString& number);

}  // namespace tavo::records

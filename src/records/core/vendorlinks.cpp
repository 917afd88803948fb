/*
 * Maps each link kind to its table, text field and library lookup list, and reads and writes a
 * vendor's link rows through those names only, binding every vendor name and text as a parameter.
 * Reads return a vendor's texts by rowid, or the distinct vendors that 廠商 still holds for a text.
 * rewriteVendorLinks deletes the vendor's rows and inserts the kept texts, then the added ones, in
 * one transaction, so that insert order becomes the order later reads return.
 */
#include "records/core/vendorlinks.h"

#include "library/data/librarydata.h"
#include "platform/db/db.h"

namespace tavo::records {

const LinkKindDef& linkKindDef(LinkKind kind) {
  static const LinkKindDef defs[] = {
      {QStringLiteral("w"), QStringLiteral("商vs工"), QStringLiteral("工"), 6},
      {QStringLiteral("p"), QStringLiteral("商vs料"), QStringLiteral("料"), 7},
  };
  // Indexed by the enum's value (Crews 0, Materials 1), so the array's rows must stay in the
  // enum's order.
  return defs[int(kind)];
}

std::optional<LinkKind> linkKindFromMode(const QString& mode) {
  // Any mode other than "w" or "p", the empty one included, finds no kind and yields nothing.
  for (LinkKind k : {LinkKind::Crews, LinkKind::Materials})
    if (linkKindDef(k).mode == mode) return k;
  return std::nullopt;
}

QStringList readMasterList(db::Database& db, LinkKind kind) {
  return library::readLookupList(db, linkKindDef(kind).masterList);
}

// Table and field names come from linkKindDef, never from input.
QStringList readVendorLinks(db::Database& db, LinkKind kind, const QString& vendor) {
  const LinkKindDef& d = linkKindDef(kind);
  QStringList texts;
  // Rows come back by rowid, the order rewriteVendorLinks inserted them in.
  for (auto rs = db.openRecordset(
           QStringLiteral("SELECT %1 FROM %2 WHERE 廠商名稱 = ? ORDER BY rowid").arg(d.textField, d.table),
           {vendor}, db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    texts << rs.text(0);
  return texts;
}

QStringList readVendorsLinkedTo(db::Database& db, LinkKind kind, const QString& text) {
  const LinkKindDef& d = linkKindDef(kind);
  QStringList names;
  // The inner join drops links whose vendor name is not in 廠商, and DISTINCT gives a vendor linked
  // twice to the same text only once.
  for (auto rs = db.openRecordset(QStringLiteral("SELECT DISTINCT 廠商.廠商名稱 FROM 廠商 INNER JOIN %1 ON "
                                                 "廠商.廠商名稱 = %1.廠商名稱 WHERE %1.%2 = ?")
                                      .arg(d.table, d.textField),
                                  {text}, db::RecordsetType::Snapshot);
       !rs.eof(); rs.moveNext())
    names << rs.text(0);
  return names;
}

int removeVendorLinks(db::Database& db, LinkKind kind, const QString& vendor) {
  return db.execute(QStringLiteral("DELETE FROM %1 WHERE 廠商名稱 = ?").arg(linkKindDef(kind).table),
                    {vendor});
}

void rewriteVendorLinks(db::Database& db, LinkKind kind, const QString& vendor, const QStringList& kept,
                        const QStringList& added) {
  const LinkKindDef& d = linkKindDef(kind);
  // The delete and the inserts share this transaction, which is committed only at its end; a throw
  // on the way never reaches the commit.
  db::Transaction tx(db);
  removeVendorLinks(db, kind, vendor);
  // With both lists empty no recordset is opened, and the vendor is simply left without links of
  // this kind.
  if (!kept.isEmpty() || !added.isEmpty()) {
    auto rs = db.openRecordset(d.table);
    // Kept first, then added: kept {A, B} and added {C} are written as A, B, C.
    for (const QStringList* list : {&kept, &added})
      for (const QString& text : *list) {
        rs.addNew();
        // Field 0 takes the vendor name and field 1 the text.
        rs.setValue(0, vendor);
        rs.setValue(1, text);
        rs.update();
      }
  }
  tx.commit();
}

}  // namespace tavo::records

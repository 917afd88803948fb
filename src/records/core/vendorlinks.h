#pragma once
// Which crews (工班) a vendor provides and which materials (材料) it supplies: the rows of 商vs工 and
// 商vs料, (vendor name, copied text), read and written here and nowhere else. A vendor's rows of one
// table carry no order field: they read back in the order they were written, which the chooser sets by
// rewriting them whole. Every value is bound; every function throws tavo::db::DbError.
#include <QString>
#include <QStringList>
#include <optional>

namespace tavo::db {
class Database;
}

namespace tavo::records {

enum class LinkKind { Crews, Materials };

struct LinkKindDef {
  QString mode;       // RecordsWorkspace::LinkMode: "w" crews, "p" materials
  QString table;      // 商vs工, 商vs料
  QString textField;  // 工, 料
  int masterList;     // the library's lookup list of the texts (librarydata.h): 工班, 材料
};
const LinkKindDef& linkKindDef(LinkKind kind);
// "w" or "p"; nothing for any other mode.
std::optional<LinkKind> linkKindFromMode(const QString& mode);

// Every crew or material of the library, in display order.
QStringList readMasterList(db::Database& db, LinkKind kind);
// The vendor's link texts in the order they were written.
QStringList readVendorLinks(db::Database& db, LinkKind kind, const QString& vendor);
// The names of the stored vendors linked to the text, each once, as 廠商 holds them.
QStringList readVendorsLinkedTo(db::Database& db, LinkKind kind, const QString& text);
// Deletes every link of that kind of the vendor; the number of rows deleted.
int removeVendorLinks(db::Database& db, LinkKind kind, const QString& vendor);
// Replaces the vendor's links of that kind by `kept` followed by `added`, in that order, all or nothing:
// on failure the old rows stay.
void rewriteVendorLinks(db::Database& db, LinkKind kind, const QString& vendor, const QStringList& kept,
                        const QStringList& added);

}  // namespace tavo::records

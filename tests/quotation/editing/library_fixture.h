#pragma once
// A small engineering library for the editing tests: the delivered structure of the main database with
// a few categories, areas, work types, works and sub-items, names with quotes among them.
#include <QFile>
#include <QUuid>
#include <memory>

#include "platform/db/db.h"
#include "test_support.h"

namespace tavo::quotation::test {

inline std::shared_ptr<db::Database> makeLibrary() {
  const QString path =
      tavo::test::programFolder() + "/lib-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".mdb";
  auto db = db::Database::create(path);
  QFile structure(tavo::test::dataSourcePath(u"/db/tavo3.sql"));
  structure.open(QIODevice::ReadOnly);
  db->executeScript(QString::fromUtf8(structure.readAll()));
  const QVariantList categories[] = {{1, "住宅"}, {2, "O'Brien \"店\""}};
  for (const auto& row : categories) db->execute("insert into 別 (k_id, k) values (?, ?)", row);
  const QVariantList areas[] = {{"住宅", "客廳", 1},
                                {"住宅", "主臥室", 2},
                                {"住宅", "廚房", 3},
                                {"住宅", "客廳", 4},  // the library may list a name twice
                                {"O'Brien \"店\"", "門口", 1}};
  for (const auto& row : areas) db->execute("insert into k2a (k, a, sort) values (?, ?, ?)", row);
  const QVariantList types[] = {{1, "木作"}, {2, "油漆"}, {3, "水電"}, {4, "拆除"}};
  for (const auto& row : types) db->execute("insert into 種 (t_id, t) values (?, ?)", row);
  const QVariantList works[] = {
      {"木作", "天花板", 2, "坪", 1000, 1.3}, {"木作", "櫃\"子\"", 3, "尺", 2500, 1.4},
      {"木作", "門's", 4, "樘", 800, 1.5},    {"油漆", "天花板", 2, "坪", 300, 1.2},
      {"油漆", "牆面", 3, "坪", 400, 1.25},   {"木作", "Shelf", 6, "座", 100, 2},
  };
  for (const auto& row : works)
    db->execute("insert into t2w (t, w, sort, u, c, s) values (?, ?, ?, ?, ?, ?)", row);
  const QVariantList subItems[] = {
      {"天花板", "平頂", 50, 2}, {"天花板", "造型", 200, 3}, {"櫃\"子\"", "烤漆", 30, 2}};
  for (const auto& row : subItems) db->execute("insert into w2d (w, d, c, sort) values (?, ?, ?, ?)", row);
  return db;
}

}  // namespace tavo::quotation::test

#pragma once
// A report test over a print database of its own: pt.mdb of the delivered structure in a folder of the
// test's, filled by the test, with 新細明體 mapped as the program maps it at start.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include "platform/db/db.h"
#include "report_fixture.h"

namespace tavo::test {

class PrintDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    installReportFonts();
    dataPath = dir.path() + "/pt.mdb";
    fill(*createPrintDatabase(dataPath));
  }
  // Writes the test's rows; the database is closed again before any report reads it.
  virtual void fill(db::Database& db) = 0;

  QTemporaryDir dir;
  QString dataPath;
};

}  // namespace tavo::test

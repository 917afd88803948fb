/*
 * Gives each record-print test a fresh RecordsDb as the session's main database with rights 4095,
 * a PATH holding only a temporary folder whose soffice script records every start in a marker
 * file, and an emptied output folder. SetUpTestSuite prepares the program folder once per suite.
 * SetUp then hashes the four templates, and TearDown restores PATH and fails the test if any hash
 * changed or the marker exists. The static helpers build paths under the program folder and read
 * saved workbooks back, and insert adds the rows that tests print.
 */
#pragma once
// The record prints over a delivered main database: the templates in the program folder, a fake
// spreadsheet program on the PATH, full rights, scripted dialogs and an empty output/ folder. After each
// test the templates must be as delivered and no spreadsheet program may have been started.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/recordsfixture.h"
#include "platform/text/paths.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/workbook/workbook.h"
#include "records/printCommand.h"
#include "shell/core/session.h"
#include "shell/core/startup.h"
#include "test_support.h"

namespace tavo::test {

class RecordPrintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QString error;
    ASSERT_TRUE(shell::prepareProgramFolder(&error)) << error.toStdString();
  }
  void SetUp() override {
    // Kept so that TearDown can restore PATH, which SetUp replaces and some tests replace again.
    originalPath_ = qgetenv("PATH");
    const QString bin = bin_.path();
    marker_ = bin_.path() + "/launched.txt";
    // The fake only appends its arguments to marker_, so the marker file exists once anything has
    // started it.
    const QString fake =
        writeFile(bin + "/soffice", QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(marker_).toUtf8());
    QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // PATH holds only the fake's folder, so a lookup finds the fake and never a real spreadsheet
    // program.
    qputenv("PATH", bin.toUtf8());
    qputenv("TAVO3_NO_OPEN", "1");
    session_->mainDatabase = files.db;
    // 4095 has the low twelve bits set, and a test clears single bits from it to take a right
    // away.
    session_->user.rights = 4095;
    // Both a folder and a plain file named output are removed, because a test may leave output
    // behind as a file.
    QDir(output()).removeRecursively();
    QFile::remove(output());
    // Taken before the test body runs and compared in the same order in TearDown.
    for (const QString& t : templates()) hashes_ << hashOf(t);
  }
  void TearDown() override {
    qputenv("PATH", originalPath_);
    QStringList now;
    for (const QString& t : templates()) now << hashOf(t);
    EXPECT_EQ(now, hashes_) << "a template changed";
    EXPECT_FALSE(QFileInfo::exists(marker_)) << "a spreadsheet program was started";
  }

  static QString output() { return text::programFolder() + "/output"; }
  static QStringList outputFiles() { return QDir(output()).entryList(QDir::Files | QDir::Hidden); }
  static QString path(const QString& relative) { return text::programFolder() + "/" + relative; }
  static QStringList templates() {
    return {path(records::listTemplate(records::Book::Customers)),
            path(records::listTemplate(records::Book::Vendors)),
            path(records::listTemplate(records::Book::Staff)), path(records::labelTemplate())};
  }
  static QString hashOf(const QString& file) {
    return QString::fromLatin1(QCryptographicHash::hash(readFile(file), QCryptographicHash::Sha256).toHex());
  }
  // Rows 1.. of the first sheet as texts.
  static QList<QStringList> grid(const QString& file, int rows, int columns) {
    workbook::Workbook wb = workbook::Workbook::open(file);
    auto& ws = wb.worksheet(1);
    QList<QStringList> out;
    for (int r = 1; r <= rows; ++r) {
      QStringList row;
      for (int c = 1; c <= columns; ++c) row << ws.cell(r, c).text();
      out << row;
    }
    return out;
  }
  // The table and field names go into the SQL text; only the values are bound, one "?" for each
  // field.
  void insert(const QString& table, const QStringList& fields, const QVariantList& values) {
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    files.db->execute(
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, fields.join(','), marks.join(',')),
        values);
  }

  RecordsDb files;
  shell::SessionGuard session_;
  ui::ScopedScriptedDialogs dialogs;
  // Removed with the fixture, taking the fake script and its marker with it.
  QTemporaryDir bin_;
  QByteArray originalPath_;
  QString marker_;
  QStringList hashes_;
};

}  // namespace tavo::test

#pragma once
// The stand-in spreadsheet program of the print tests: a script named soffice, which the test puts alone on
// its PATH, writing the arguments of every start into a marker file, one a line.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

#include "test_support.h"

namespace tavo::test {

// Writes the program as `<binFolder>/soffice`, recording into `marker`; returns its path.
inline QString writeFakeSpreadsheetProgram(const QString& binFolder, const QString& marker) {
  const QString program =
      writeFile(binFolder + "/soffice",
                QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(marker).toUtf8());
  QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return program;
}

// Waits for the program's start (ten seconds at the most), then expects it to have been handed `saved`
// last, after the options the opener gives LibreOffice.
inline void expectOpenedInSpreadsheet(const QString& marker, const QString& saved) {
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(marker) && timer.elapsed() < 10000) QThread::msleep(20);
  QThread::msleep(100);
  const QStringList arguments = QString::fromUtf8(readFile(marker)).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(arguments.value(0), "--calc");
  EXPECT_EQ(arguments.value(arguments.size() - 1), saved);
}

}  // namespace tavo::test

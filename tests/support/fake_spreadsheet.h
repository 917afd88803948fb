#pragma once
// The stand-in spreadsheet program of the print tests: a script named soffice, which the test puts alone on
// its PATH, writing the arguments of every start into a marker file, one a line.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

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

// The same program, which also writes its /proc stat line into `moment`: the kernel's record of when the
// process was made, which no delay of the script itself moves (startedAtNs reads it).
inline QString writeTimedFakeSpreadsheetProgram(const QString& binFolder, const QString& marker,
                                                const QString& moment) {
  const QString program =
      writeFile(binFolder + "/soffice",
                QStringLiteral("#!/bin/sh\nread -r stat < /proc/$$/stat\necho \"$stat\" > '%2'\n"
                               "printf '%s\\n' \"$@\" >> '%1'\n")
                    .arg(marker, moment)
                    .toUtf8());
  QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return program;
}

// Now on the clock the kernel dates processes by (time since boot), in ns.
inline qint64 bootTimeNs() {
  timespec ts{};
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// When a timed program's process was made, on bootTimeNs()'s clock, to the kernel's tick (10 ms at most);
// -1 when it did not start within ten seconds.
inline qint64 startedAtNs(const QString& moment) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const QByteArray text = QFileInfo::exists(moment) ? readFile(moment).trimmed() : QByteArray();
    const qsizetype name = text.lastIndexOf(')');
    if (name >= 0) {
      // The fields after the name start with the third; the 22nd is the start in clock ticks.
      const QList<QByteArray> fields = text.mid(name + 2).split(' ');
      if (fields.size() > 19) return fields[19].toLongLong() * (1000000000 / sysconf(_SC_CLK_TCK));
    }
    if (timer.elapsed() > 10000) return -1;
    QThread::msleep(10);
  }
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

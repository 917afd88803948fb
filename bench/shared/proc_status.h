#pragma once
// A line of /proc/self/status in MB ("VmHWM", "VmRSS"): the memory benchmarks' measure; -1 when unread.
#include <QByteArray>
#include <QFile>
#include <cstring>

inline double statusMb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key))
      return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').first().toDouble() / 1024;
  return -1;
}

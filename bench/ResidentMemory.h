// What a benchmark reads of its own memory: the resident set now, from
// /proc/self/status (0 where it cannot be read).
#pragma once

#include <QByteArray>
#include <QFile>

inline long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

/*
 * Reads Linux's /proc to find a process's live children by name and to tell whether a process
 * still runs; both questions go through one parser of the stat file.
 */
#include "ProcessTable.h"

#include <QDir>
#include <QFile>
#include <optional>
#include <unistd.h>

namespace TestSupport {

namespace {

struct ProcessStat {
  QByteArray name;
  char state = '?';
  pid_t parent = 0;
};

// /proc/PID/stat: "pid (comm) state ppid ...", where comm may hold spaces and
// parentheses.
std::optional<ProcessStat> readStat(pid_t pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = file.readAll();
  // The name ends at the last closing parenthesis, not the first: "42 (a) b) S 7" gives the name
  // "a) b", state S and parent 7.
  const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
  if (open < 0 || close < open) return std::nullopt;
  const QList<QByteArray> rest = line.mid(close + 2).split(' ');
  if (rest.size() < 2 || rest[0].isEmpty()) return std::nullopt;
  return ProcessStat{line.mid(open + 1, close - open - 1), rest[0].at(0), static_cast<pid_t>(rest[1].toInt())};
}

}  // namespace

QList<pid_t> childrenNamed(pid_t parent, const QByteArray& name) {
  QList<pid_t> found;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    const auto pid = static_cast<pid_t>(entry.toInt(&ok));
    // Entries of /proc that are not numbers are not processes.
    if (!ok) continue;
    const std::optional<ProcessStat> stat = readStat(pid);
    // A process may end between the listing and the read; it then has no stat and is passed over.
    if (stat && stat->parent == parent && stat->name == name && stat->state != 'Z') found << pid;
  }
  return found;
}

QList<pid_t> ownEngines() { return childrenNamed(getpid(), QByteArrayLiteral("vexlora-engine")); }

bool isRunning(pid_t pid) {
  const std::optional<ProcessStat> stat = readStat(pid);
  return stat && stat->state != 'Z' && stat->state != 'X';
}

}  // namespace TestSupport

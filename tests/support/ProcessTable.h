// What /proc says about processes: which children a process has, and whether
// a process is still running.
#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>

namespace TestSupport {

// The running (not zombie) children of parent whose command name is name.
QList<pid_t> childrenNamed(pid_t parent, const QByteArray& name);
// The vexlora-engine processes this process started.
QList<pid_t> ownEngines();
// True while pid exists and is not a zombie.
bool isRunning(pid_t pid);

}  // namespace TestSupport

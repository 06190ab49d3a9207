#include "InterruptCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace Vexlora {
namespace {

// Fixed slots, so the signal handler reads plain memory without locks or
// allocation. A slot's path is complete before it is marked in use.
constexpr int kSlots = 16;
struct Slot {
  std::atomic<int> state{0};  // 0 free, 1 being filled, 2 in use
  char path[PATH_MAX];
};
Slot fileSlots[kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removeAndDie(int signal) {
  for (Slot& slot : fileSlots) {
    if (slot.state.load(std::memory_order_acquire) == 2) ::unlink(slot.path);
  }
  // Then end as the signal would have ended the program without us.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void InterruptCleanup::installSignalHandlers() {
  for (const int signal : kSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeAndDie;
    sigemptyset(&action.sa_mask);
    for (const int other : kSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(signal, &action, nullptr);
  }
}

int InterruptCleanup::remember(const QByteArray& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!fileSlots[i].state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) continue;
    std::memcpy(fileSlots[i].path, path.constData(), size_t(path.size()) + 1);
    fileSlots[i].state.store(2, std::memory_order_release);
    return i;
  }
  return -1;
}

void InterruptCleanup::forget(int ticket) {
  if (ticket >= 0 && ticket < kSlots) fileSlots[ticket].state.store(0, std::memory_order_release);
}

}  // namespace Vexlora

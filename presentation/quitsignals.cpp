#include "presentation/quitsignals.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace {
// Written by the handler, which may run between any two instructions of the
// main thread: a lock-free atomic is safe to touch there.
std::atomic<int> requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "the quit request must be safe to set in a signal handler");

const int quit_signals[] = {SIGTERM, SIGINT, SIGHUP};
// Allegro's X driver answers these by shutting itself down from inside the
// handler, which waits on the display's lock the interrupted thread may
// hold: a crash would hang instead of ending.
const int crash_signals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGFPE, SIGILL};

extern "C" void on_quit_signal(int) { requested.store(1, std::memory_order_relaxed); }

sigset_t quit_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : quit_signals) sigaddset(&set, s);
  return set;
}

void set_handler() {
  struct sigaction sa = {};
  sa.sa_handler = on_quit_signal;
  sa.sa_mask = quit_set();
  // A read or write the signal comes into goes on where it was rather than
  // fail with EINTR: a file being written when the request comes is
  // finished whole.  The waits that must see the request poll for it.
  sa.sa_flags = SA_RESTART;
  for (int s : quit_signals) sigaction(s, &sa, nullptr);
}
}  // namespace

void hold_quit_signals() {
  const sigset_t set = quit_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  set_handler();
}

void take_quit_signals() {
  set_handler();
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int s : crash_signals) sigaction(s, &dfl, nullptr);
  const sigset_t set = quit_set();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool quit_requested() { return requested.load(std::memory_order_relaxed) != 0; }

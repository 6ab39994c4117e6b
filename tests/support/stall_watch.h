// A watch on a long test's progress: the test's loop pats it with how far it
// has come (a tick count), and a thread of its own looks every so often.
// When the count has not moved for the whole stall limit it raises the
// alarm, naming what stalled and the last count seen; by default the alarm
// prints that and aborts the process, so that a loop stuck on a busy machine
// ends with a reason long before the test's outer time-out, while a slow one
// that still moves is left to go on.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class stall_watch {
 public:
  using alarm = std::function<void(const std::string&)>;

  static void abort_on_stall(const std::string& message) {
    std::fprintf(stderr, "FAIL: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
  }

  // Watches `what` (as the alarm names it), whose progress counts in `unit`s
  // ("tick"); the alarm goes off once `limit` passes without a pat that
  // moved the count, and at most once.
  stall_watch(std::string what, std::string unit, std::chrono::milliseconds limit, alarm on_stall = abort_on_stall)
      : what_(std::move(what)), unit_(std::move(unit)), limit_(limit), on_stall_(std::move(on_stall)),
        thread_([this] { run(); }) {}

  ~stall_watch() {
    {
      std::lock_guard<std::mutex> l(m_);
      stopping_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  stall_watch(const stall_watch&) = delete;
  stall_watch& operator=(const stall_watch&) = delete;

  // The loop has come to `progress`; cheap enough for every tick.
  void pat(long progress) {
    progress_.store(progress, std::memory_order_relaxed);
    patted_.store(true, std::memory_order_relaxed);
  }

  // How many times the watch has looked at the count so far.
  long looks() const {
    std::lock_guard<std::mutex> l(m_);
    return looks_;
  }
  // Whether the alarm has gone off (it looks no more after that).
  bool rang() const {
    std::lock_guard<std::mutex> l(m_);
    return rang_;
  }
  // Waits up to `timeout` for the watch to have looked `n` times in all, or
  // to have rung; false when the time ran out first.
  bool wait_for_looks(long n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> l(m_);
    return looked_.wait_for(l, timeout, [&] { return looks_ >= n || rang_; });
  }
  // How long the watch sleeps between looks: an eighth of the limit, so
  // the alarm comes at most that late.
  std::chrono::milliseconds slice() const { return std::max(limit_ / 8, std::chrono::milliseconds(1)); }

 private:
  void run() {
    using clock = std::chrono::steady_clock;
    bool seen_any = false;
    long seen = 0;
    clock::time_point moved = clock::now();
    std::unique_lock<std::mutex> l(m_);
    while (!cv_.wait_for(l, slice(), [&] { return stopping_; })) {
      const bool any = patted_.load(std::memory_order_relaxed);
      const long now = progress_.load(std::memory_order_relaxed);
      const clock::time_point at = clock::now();
      bool fire = false;
      if (any != seen_any || now != seen) {
        seen_any = any;
        seen = now;
        moved = at;
      } else if (at - moved >= limit_) {
        fire = true;
      }
      looks_++;
      rang_ = fire;
      looked_.notify_all();
      if (fire) {
        const long secs = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(limit_).count());
        const std::string after =
            seen_any ? unit_ + " " + std::to_string(seen) : "the start, before its first " + unit_;
        const std::string message = what_ + ": no progress for " +
                                    (secs > 0 ? std::to_string(secs) + " s"
                                              : std::to_string(limit_.count()) + " ms") +
                                    " after " + after;
        l.unlock();
        on_stall_(message);
        return;
      }
    }
  }

  const std::string what_, unit_;
  const std::chrono::milliseconds limit_;
  const alarm on_stall_;
  std::atomic<long> progress_{0};
  std::atomic<bool> patted_{false};
  mutable std::mutex m_;
  std::condition_variable cv_;
  mutable std::condition_variable looked_;
  bool stopping_ = false;
  bool rang_ = false;
  long looks_ = 0;
  std::thread thread_;
};

}  // namespace testsupport

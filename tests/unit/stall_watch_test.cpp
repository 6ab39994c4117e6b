// The watch that ends a long test whose loop stops making progress
// (support/stall_watch.h), with stall limits of a second: its alarm goes
// off when the count stands still, whether or not it is patted, and names
// the last count; it stays quiet for many limits' worth of looks while the
// count moves.  Every wait is on the watch's own looks or alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "support/stall_watch.h"

namespace {
using namespace std::chrono_literals;
using testsupport::stall_watch;

// Generous: a busy machine may be slow to run the watch's thread at all.
constexpr auto PATIENCE = 120s;

struct alarm_seen {
  std::promise<std::string> told;
  std::future<std::string> message = told.get_future();
  bool rang = false;
  stall_watch::alarm alarm() {
    return [this](const std::string& m) {
      rang = true;
      told.set_value(m);
    };
  }
};

TEST(StallWatch, RingsWhenTheCountStandsStillAndNamesTheLastCount) {
  struct stall_case {
    const char* name;
    long pats;        // pats with counts 1..pats before the count stands still
    bool keep_patting;  // the loop goes on patting the count it stopped at
    const char* after;
  };
  const stall_case cases[] = {
      {"never patted", 0, false, "after the start, before its first tick"},
      {"patted, then silent", 5, false, "after tick 5"},
      {"patted with the same count", 5, true, "after tick 5"},
  };
  for (const stall_case& c : cases) {
    SCOPED_TRACE(c.name);
    alarm_seen seen;
    stall_watch watch("the game on duel", "tick", 1000ms, seen.alarm());
    for (long i = 1; i <= c.pats; i++) watch.pat(i);
    if (c.keep_patting) {
      for (long k = 0; !watch.rang() && k < PATIENCE / watch.slice(); k++) {
        watch.pat(c.pats);
        const long n = watch.looks();
        ASSERT_TRUE(watch.wait_for_looks(n + 1, PATIENCE)) << "the watch stopped looking after " << n << " looks";
      }
    }
    ASSERT_EQ(seen.message.wait_for(PATIENCE), std::future_status::ready) << "the alarm never rang";
    EXPECT_EQ(seen.message.get(), std::string("the game on duel: no progress for 1 s ") + c.after);
  }
}

TEST(StallWatch, StaysQuietForManyLimitsWhileTheCountMoves) {
  alarm_seen seen;
  auto watch = std::make_unique<stall_watch>("the game on duel", "tick", 1000ms, seen.alarm());
  // A new count every other look (a quarter of the limit apart), for three
  // limits' worth of looks, so that some looks find the count as it was: a
  // watch that went by the time since it started, not since the count last
  // moved, would ring here.
  const long looks = 3 * (1000ms / watch->slice());
  // The longest the count really stood still: a machine busy enough to keep
  // this thread from patting for a whole limit makes the alarm right.
  auto last = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longest{0};
  for (long i = 1; watch->looks() < looks && !watch->rang(); i++) {
    const auto now = std::chrono::steady_clock::now();
    longest = std::max(longest, now - last);
    last = now;
    watch->pat(i);
    const long n = watch->looks();
    ASSERT_TRUE(watch->wait_for_looks(n + 2, PATIENCE)) << "the watch stopped looking after " << n << " looks";
  }
  watch.reset();
  EXPECT_FALSE(seen.rang && longest < 1000ms) << seen.message.get();
}

// A watch let go before its limit ends at once and never rings: a test that
// passes does not wait out the watch's sleep.
TEST(StallWatch, EndsWithItsOwnerWithoutWaitingOutItsLimit) {
  alarm_seen seen;
  { stall_watch watch("the game on duel", "tick", std::chrono::hours(1), seen.alarm()); }
  EXPECT_FALSE(seen.rang);
}

}  // namespace

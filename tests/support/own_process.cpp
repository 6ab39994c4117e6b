/*
 * Runs the calling gtest case again, alone, in a fresh child of the same executable, filtered to
 * that one test. The child is recognised by an environment variable holding the test's name, and
 * there the function returns true so the case goes on. In the parent, everything the child prints
 * is gathered through one pipe, and the child is killed once the time limit passes. The case fails
 * unless the child exited with 0 and printed gtest's one-test pass line with no skip.
 */
#include "support/own_process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

namespace {
// Names the one test the new process runs on its own.
constexpr const char* kOwnTest = "DORVANE_OWN_PROCESS_TEST";
// Far beyond what the case takes even on a crowded machine: only a hang
// gets here.
constexpr int kLimitSeconds = 600;
}  // namespace

bool in_own_process() {
  const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!t) {
    ADD_FAILURE() << "in_own_process() outside a test";
    return false;
  }
  const std::string name = std::string(t->test_suite_name()) + "." + t->name();
  // A match means this is the child started for this very test; without this check the child would
  // start another child of its own, and so on.
  const char* mine = std::getenv(kOwnTest);
  if (mine && name == mine) return true;

  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "no pipe for the test's own process: errno " << errno;
    return false;
  }
  const std::string filter = "--gtest_filter=" + name;
  const pid_t child = fork();
  if (child < 0) {
    ADD_FAILURE() << "could not start the test's own process: errno " << errno;
    close(out[0]);
    close(out[1]);
    return false;
  }
  if (child == 0) {
    // Both stdout and stderr go into the one pipe, so a failure can show everything the child
    // printed.
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    setenv(kOwnTest, name.c_str(), 1);
    // The order this process was given means nothing to a process of one test.
    unsetenv("GTEST_SHUFFLE");
    unsetenv("GTEST_REPEAT");
    execl("/proc/self/exe", "own-process", filter.c_str(), "--gtest_color=no", (char*)nullptr);
    // Reached only if exec fails; _exit skips the atexit handlers and stdio buffers copied from
    // the parent, and 127 makes exited_clean false.
    _exit(127);
  }
  // The parent's write end must be closed, or read would never see end of file while the parent
  // holds it open.
  close(out[1]);
  std::string said;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
  bool hung = false;
  for (;;) {
    if (std::chrono::steady_clock::now() > until) {
      hung = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    // Waits one second at a time, so the deadline is checked even while the child prints nothing.
    const int r = poll(&p, 1, 1000);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    said.append(buf, (size_t)n);
  }
  close(out[0]);
  if (hung) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const bool exited_clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  // A skipped case also exits with 0, so the output must show the single pass and no skip.
  const bool passed = said.find("[  PASSED  ] 1 test.") != std::string::npos &&
                      said.find("[  SKIPPED ]") == std::string::npos;
  EXPECT_FALSE(hung) << name << " did not end in its own process within " << kLimitSeconds << " s";
  EXPECT_TRUE(exited_clean && passed) << name << " in its own process "
                                      << (WIFSIGNALED(status) ? "died of signal " + std::to_string(WTERMSIG(status))
                                                              : "ended with " + std::to_string(WEXITSTATUS(status)))
                                      << ":\n"
                                      << said;
  // The parent always returns false, whatever the outcome, so the caller returns instead of
  // running the case a second time.
  return false;
}

}  // namespace testsupport

// Faults put into the commit's seam (presentation/commit.h): one call of one
// kind fails, as a full disk or a refusing folder makes it fail, or the
// program is killed at one call.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "presentation/commit.h"

namespace faulttest {

struct step_kind {
  commit_step step;
  const char* name;
};
constexpr step_kind every_kind[] = {{CS_OPEN, "open"},     {CS_WRITE, "write"}, {CS_FLUSH, "flush"},
                                    {CS_FSYNC, "fsync"},   {CS_CLOSE, "close"}, {CS_RENAME, "rename"},
                                    {CS_REMOVE, "remove"}, {CS_LINK, "link"}};

struct fault_plan {
  commit_step kind = CS_OPEN;
  int at = 0;     // the call (from 1) that fails, or is killed
  int calls = 0;  // calls of the kind (of every kind, for a kill) seen so far
};
inline fault_plan& plan() {
  static fault_plan p;
  return p;
}

// A file system without hard links (a FAT memory stick) refuses every
// link, as the system does, with EPERM, while this is set.
inline bool& links_refused() {
  static bool refused = false;
  return refused;
}
inline int refusing_links(commit_step step) { return step == CS_LINK && links_refused() ? EPERM : 0; }

// A full disk fails writing; a refusing folder fails the rest.
inline int fail_once(commit_step step, const std::string&) {
  if (step != plan().kind) return refusing_links(step);
  if (++plan().calls != plan().at) return refusing_links(step);
  return step == CS_WRITE || step == CS_FLUSH || step == CS_CLOSE ? ENOSPC : EACCES;
}
inline int kill_once(commit_step step, const std::string&) {
  if (++plan().calls == plan().at) raise(SIGKILL);
  return refusing_links(step);
}

// write run on a file system without links, under whatever fault or kill
// is planned.
template <class Write>
int without_links(Write write) {
  links_refused() = true;
  int (*const planned)(commit_step, const std::string&) = commit_fault;
  if (!planned) commit_fault = [](commit_step step, const std::string&) { return refusing_links(step); };
  const int result = write();
  commit_fault = planned;
  links_refused() = false;
  return result;
}

// Call `at` of `kind` fails, once.
inline void fail_call(commit_step kind, int at) {
  plan() = fault_plan{kind, at, 0};
  commit_fault = fail_once;
}
// The program is killed at call `at`, whatever its kind.
inline void kill_at_call(int at) {
  plan() = fault_plan{CS_OPEN, at, 0};
  commit_fault = kill_once;
}
// Whether the planned call was reached.
inline bool fault_met() { return plan().calls >= plan().at; }

// write run in a child process killed at its first rename: what a power
// cut leaves just after a commit's record is on disk.  True when it was
// killed there.
template <class Write>
bool killed_after_its_record(Write write) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    commit_fault = [](commit_step step, const std::string&) {
      if (step == CS_RENAME) raise(SIGKILL);
      return 0;
    };
    write();
    _exit(0);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace faulttest

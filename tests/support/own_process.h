// A test case that needs what only a new process has (no window opened yet,
// no keyboard installed) runs, alone, in a new process of the test program,
// whatever ran before it in this one.
#pragma once

namespace testsupport {
// True in the new process, where the calling test goes on with its case.
// Here it starts that process with the calling test alone, expects the case
// to pass there (not skipped, not failed, not hung), and returns false: the
// caller then returns at once.
//
//   if (!testsupport::in_own_process()) return;
bool in_own_process();
}  // namespace testsupport

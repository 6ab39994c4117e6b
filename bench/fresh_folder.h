// A folder of a benchmark's own, made new inside `parent` (the system's
// temporary folder when none is given): what is there already, an earlier
// run's files among it, is neither read nor removed.  Exits with a reason
// when it cannot be made.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

inline std::filesystem::path fresh_bench_folder(const std::string& what, std::filesystem::path parent = {}) {
  if (parent.empty()) parent = std::filesystem::temp_directory_path();
  std::string name = (parent / ("dorvane-" + what + "-XXXXXX")).string();
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    std::perror(("no folder of its own in " + parent.string()).c_str());
    std::exit(1);
  }
  return std::filesystem::absolute(buf.data());
}

// The floors check (scripts/check-floors.sh) on small trees made for it:
// each case is one file with one include, and whether the check must refuse it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/testdir.h"

namespace {
// One test tree: the single file written into it, the include line it carries, and whether the
// check must refuse it.
struct floor_case {
  const char* file;
  const char* include;
  bool refused;
};

// Runs the script on one tree and returns std::system's status; nonzero counts as a refusal. Its
// output goes to check.txt in the tree's parent folder, and each call overwrites it.
int check(const std::string& tree) {
  const std::string cmd = std::string("bash ") + DORVANE_SOURCE_DIR + "/scripts/check-floors.sh " + tree +
                          " >" + tree + "/../check.txt 2>&1";
  return std::system(cmd.c_str());
}
}  // namespace

TEST(Floors, RefusesAnUpwardIncludeAndOpenGlOutsideTheKit) {
  const floor_case cases[] = {
      {"core/a.cpp", "#include \"frontend/b.h\"", true},
      {"core/a.h", "#include \"program/modes.h\"", true},
      {"presentation/a.cpp", "#include \"core/map.h\"", true},
      {"kit/a.cpp", "#include \"presentation/draw.h\"", true},
      {"opponent/a.cpp", "  #  include \"editors/b.h\"", true},
      // A relative path counts by the folder it leads to.
      {"core/sub/a.cpp", "#include \"../../editors/b.h\"", true},
      {"core/a.cpp", "#include <GL/gl.h>", true},
      {"presentation/a.cpp", "#include <alleggl.h>", true},
      {"tests/gl/a.cpp", "#include <GL/glu.h>", true},
      {"main.cpp", "#include <allegrogl/alleggl.h>", true},
      {"frontend/a.cpp", "#include \"core/map.h\"", false},
      {"editors/a.cpp", "#include \"opponent/ai.h\"", false},
      {"program/a.cpp", "#include \"editors/mapedit.h\"", false},
      {"core/a.cpp", "#include \"core/map.h\"", false},
      {"kit/a.cpp", "#include <alleggl.h>", false},
      {"kit/a.cpp", "#include <GL/glu.h>", false},
      {"tests/unit/a.cpp", "#include \"editors/mapedit.h\"", false},
      {"core/a.cpp", "#include \"world_support.h\"", false},
      {"core/a.cpp", "// #include \"editors/b.h\" once lived here", false},
  };
  // Each case gets its own tree below this folder, so no file from one case is seen by another.
  const std::string base = testsupport::enter_empty_dir();
  int n = 0;
  for (const floor_case& c : cases) {
    // Trees are named tree0, tree1 and so on, one per case in order.
    const std::string tree = base + "/tree" + std::to_string(n++);
    std::filesystem::create_directories(std::filesystem::path(tree + "/" + c.file).parent_path());
    testsupport::write_file(tree + "/" + c.file, std::string("// a file\n") + c.include + "\n");
    // A failure to run bash also returns nonzero, so it shows up as a wrong result on every case
    // expected to pass.
    const int rc = check(tree);
    EXPECT_EQ(rc != 0, c.refused) << c.file << ": " << c.include << "\n" << testsupport::read_file(base + "/check.txt");
    // A refusal names the file and the line.
    if (c.refused)
      EXPECT_NE(testsupport::read_file(base + "/check.txt").find(std::string(c.file) + ":2:"), std::string::npos)
          << testsupport::read_file(base + "/check.txt");
  }
}

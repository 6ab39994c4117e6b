// The file chooser with Allegro's real system driver, which knows where the
// program lives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/ol.h"
#include "presentation/fileselect.h"

TEST(FileSelectGl, StartsInTheProgramsOwnFolder) {
  ASSERT_TRUE(ol::Setup::SetupProgram(true, true, true));
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  _fileselect f;
  f.init("Pick", "");
  EXPECT_EQ(std::string(f.path), exe);
  bool found = false;
  for (int i = 0; i < f.files.count; ++i)
    if (std::string(f.files.items[i]) == "gl_tests") found = true;
  EXPECT_TRUE(found) << "the program itself is listed";
  f.clear();
}

// The mission list and the list box that shows its titles.
#include <sstream>

#include "frontend/mission.h"
#include "presentation/listbox.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setup();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  _listbox box;
  box.init(50, 55, 200, 350);
  for (const std::string& t : read_mission_titles(in)) box.additem(t.c_str());
  box.clear();
  return 0;
}

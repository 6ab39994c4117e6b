// The judge of a tune's form, over a file's bytes: it reads only within the
// file and no more than its cap in all (small here, so that inputs reach
// it), and either names a form the mixer may have or says why not.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "presentation/musicform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t cap = 4096;
  uint64_t taken = 0;
  const music_judgement j = judge_music(
      [&](uint64_t at, void* to, size_t n) -> size_t {
        if (at > size) std::abort();  // a read past the end of the file
        const size_t got = (size_t)std::min<uint64_t>(n, size - at);
        std::memcpy(to, data + at, got);
        taken += got;
        return got;
      },
      size, cap);
  if (taken > cap) std::abort();
  if (j.why.empty() && (j.form == MF_NONE || size == 0)) std::abort();
  if (j.why.empty() && !form_streams(j.form) && size > cap) std::abort();
  return 0;
}

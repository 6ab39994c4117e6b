// Checks the structure of an unpacked Allegro datafile before Allegro reads
// it: Allegro's own loader trusts every count and size in the file and can
// read past the end of a damaged one.
#pragma once

#include <string>

// "" when the file is a whole, well-formed unpacked datafile; otherwise what is wrong.
std::string check_datafile(const char* path);

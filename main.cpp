#include <allegro.h>

#include "core/dorvane.h"

int main() { return dorvane_main(); }
END_OF_MAIN()

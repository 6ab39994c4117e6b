#!/usr/bin/env bash
# The game's folders are floors, each built on the ones below it:
#   kit < presentation < core < opponent < frontend < editors < program
# A file includes headers from its own floor or lower ones only; a lower
# floor that must call up gets a hook the higher one registers.  And only
# kit/ speaks to OpenGL and AllegroGL.  This check reads every source file
# under the tree given (the project by default) and names each include that
# breaks either rule; it fails when there is one.
#
#   check-floors.sh [TREE]
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

find . \( -name build -o -name '.git' -o -name 'build-*' \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' -o -name '*.cc' -o -name '*.inc' \) -print0 |
  xargs -0 -r awk '
    BEGIN {
      n = split("kit presentation core opponent frontend editors program", names, " ")
      for (i = 1; i <= n; i++) floor[names[i]] = i
      broken = 0
    }
    # The folder a path starts in, after any "./".
    function top(path) {
      sub(/^\.\//, "", path)
      return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : ""
    }
    # A path relative to the including file counts by where it leads.
    function resolve(file, name,    dir, parts, out, k, m, i) {
      dir = file
      sub(/\/[^\/]*$/, "", dir)
      m = split(dir "/" name, parts, "/")
      k = 0
      for (i = 1; i <= m; i++) {
        if (parts[i] == "." || parts[i] == "") continue
        if (parts[i] == "..") { if (k > 0) k--; continue }
        out[++k] = parts[i]
      }
      name = ""
      for (i = 1; i <= k; i++) name = name (i > 1 ? "/" : "") out[i]
      return name
    }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
      name = $0
      sub(/^[^#]*#[ \t]*include[ \t]*[<"]/, "", name)
      sub(/[">].*$/, "", name)
      here = top(FILENAME)
      where = substr(FILENAME, 3) ":" FNR
      if (name ~ /^(GL|GLES[0-9]*|EGL|allegrogl)\// || name ~ /(^|\/)alleggl\.h$/ || name == "glext.h") {
        if (here != "kit") {
          print where ": includes <" name ">: only kit/ may speak to OpenGL or AllegroGL"
          broken = 1
        }
        next
      }
      if (!(here in floor)) next
      if (name ~ /^\.\.\//) name = resolve(FILENAME, name)
      there = top("./" name)
      if ((there in floor) && floor[there] > floor[here]) {
        print where ": includes \"" name "\": " there "/ is a higher floor than " here "/"
        broken = 1
      }
    }
    END { exit broken }
  ' || {
  echo "check-floors: includes that break the floors (see above)" >&2
  exit 1
}
echo "check-floors: every include keeps to its floor"

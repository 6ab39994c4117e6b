/*
 * Runs a file chooser in two list boxes, sub-folders and accepted files, both filled from the
 * folder held in path. init starts it in the executable's folder and splits the filter into the
 * extension list. changedir moves path and refills both lists through add_to_listbox, which files
 * each entry by its attributes and the extension list. check queues the frame and widgets for one
 * tick and enters a folder as soon as one is chosen. It reports a file only when OK is clicked.
 */
#include "presentation/fileselect.h"

#include <allegro.h>

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "presentation/draw.h"
#include "presentation/settings.h"

// The size of path. changedir keeps a new folder only if it fits here together with its trailing
// separator.
static const int path_size = 300;

void _fileselect::init(const char* t, const char* filter) {
  // A chooser reused without clear would otherwise leak the earlier title
  // and extension list.
  clear();

  char exe[path_size];
  get_executable_name(exe, sizeof(exe));
  replace_filename(path, exe, "", sizeof(path));
  // The separator is added only while one more character still fits.
  if (strlen(path) < sizeof(path) - 1) put_backslash(path);

  dirs.init(40, 100, 275, 295);
  files.init(325, 100, 275, 295);
  ok.init(500, 410, 100, 20, "OK", 0);
  cancel.init(40, 410, 100, 20, "Cancel", 0);

  title = strdup(t ? t : "");
  // Centres the title on x 320.
  titlex = (int16_t)(320 - normal.Width(title ? title : "") / 2);

  if (filter) {
    const char* p = filter;
    while (*p) {
      const char* end = strchr(p, ';');
      size_t n = end ? (size_t)(end - p) : strlen(p);
      // Empty pieces are skipped, so "jpg;;png" gives two extensions. A failed allocation drops
      // only that piece.
      if (n > 0 && extcount < INT16_MAX) {
        char** grown = (char**)realloc(exts, sizeof(char*) * (extcount + 1));
        if (grown) {
          exts = grown;
          char* e = strndup(p, n);
          if (e) exts[extcount++] = e;
        }
      }
      p += n;
      if (*p == ';') p++;
    }
  }

  changedir("");
}

void _fileselect::clear() {
  free(title);
  title = nullptr;
  for (int i = 0; i < extcount; ++i) free(exts[i]);
  free(exts);
  exts = nullptr;
  extcount = 0;
}

static bool accepted(const _fileselect& fs, const char* name) {
  if (fs.extcount == 0) return true;
  const char* ext = get_extension(name);
  // With a filter set, a name without an extension is never accepted. The comparison ignores case,
  // so "PNG" matches "png".
  if (!*ext) return false;
  for (int i = 0; i < fs.extcount; ++i)
    if (strcasecmp(ext, fs.exts[i]) == 0) return true;
  return false;
}

int add_to_listbox(const char* filename, int attrib, void* param) {
  _fileselect* fs = (_fileselect*)param;
  // Hidden entries are left out here as well as by the listing's own attribute mask.
  if (attrib & FA_HIDDEN) return 0;
  const char* name = get_filename(filename);
  if (attrib & FA_DIREC)
    fs->dirs.additem(name);
  else if (accepted(*fs, name))
    fs->files.additem(name);
  return 0;
}

void _fileselect::changedir(const char* relative) {
  char next[path_size * 2];
  const char* rel = relative ? relative : "";
  // A path cut at a buffer's end would name some other folder: whatever
  // does not fit leaves the chooser where it is.
  bool fits = strlen(path) + strlen(rel) + 2 < sizeof(next);
  size_t n = 0;
  if (fits) {
    if (is_relative_filename(rel))
      make_absolute_filename(next, path, rel, sizeof(next));
    else
      canonicalize_filename(next, rel, sizeof(next));
    n = strlen(next);
    // Makes the result end with '/', so the "*" pattern and file names can be joined straight on.
    if (n == 0 || next[n - 1] != '/') {
      next[n++] = '/';
      next[n] = 0;
    }
  }
  // n must fit path with its terminator, so at most 299 characters.
  if (!fits || n > (size_t)path_size - 1) {
    dordebug("  folder path too long, staying in " + std::string(path));
  } else {
    memcpy(path, next, n + 1);
  }

  dirs.clear();
  files.clear();

  // The folder part of the pattern is taken literally; only the final "*"
  // is a wildcard, so odd characters in folder names cannot widen the match.
  char pattern[path_size + 2];
  snprintf(pattern, sizeof(pattern), "%s*", path);
  // The masks 0 and FA_HIDDEN list every entry that is not hidden; add_to_listbox files each one
  // into dirs or files.
  for_each_file_ex(pattern, 0, FA_HIDDEN, add_to_listbox, this);

  dirs.sort();
  files.sort();
}

std::string _fileselect::check() {
  int grey64 = makecol(64, 64, 64);
  int grey192 = makecol(192, 192, 192);
  buffer_rectfill(30, 55, 610, 440, grey64, 1.0f);
  buffer_rect(30, 55, 610, 440, grey192, 1.0f);
  buffer_textout_ex(normal, title ? title : "", titlex, 60, makecol(255, 255, 255), 1.0f);
  clipped_textout_ex(normal, path, 50, 77, 550, grey192, 1.0f);

  dirs.check();
  files.check();
  ok.check();
  cancel.check();

  // Choosing a folder enters it at once. changedir empties both lists, so no selection carries
  // over into the new folder.
  if (dirs.selected()) {
    std::string into = std::string(dirs.selected()) + "/";
    changedir(into.c_str());
  }

  // OK returns a file only while one is selected. path already ends with a separator, so the name
  // joins straight on.
  if (files.selected() && ok.clicked()) return std::string(path) + files.selected();
  if (cancel.clicked()) return "/CANCEL/";
  return "/NOTHING YET/";
}

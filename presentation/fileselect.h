// The full-screen chooser for one file anywhere on disk: the sub-folders of
// the current folder on the left, its accepted files on the right.
// Immediate-mode: its screen calls check once per tick and acts on the text.
#pragma once

#include <cstdint>
#include <string>

#include "presentation/button.h"
#include "presentation/listbox.h"

struct _fileselect {
  _listbox dirs;
  _listbox files;
  _button ok;
  _button cancel;
  char path[300] = {0};  // absolute, ending with a separator
  char** exts = nullptr;  // accepted extensions without dots; none accepts every file
  char* title = nullptr;
  int16_t titlex = 0;
  int16_t extcount = 0;

  _fileselect() = default;
  ~_fileselect() { clear(); }
  _fileselect(const _fileselect&) = delete;
  _fileselect& operator=(const _fileselect&) = delete;

  // Starts in the program's own folder; filter is extensions separated by
  // ";" ("jpg;png"), empty for every file.
  void init(const char* title, const char* filter);
  void clear();
  // Moves relative to the current folder (or to an absolute path) and lists it.
  void changedir(const char* relative);
  // The full path of the chosen file, "/CANCEL/", or "/NOTHING YET/".
  std::string check();
};

// The listing's callback; param is the _fileselect being filled.  Always
// asks the listing to go on.
int add_to_listbox(const char* filename, int attrib, void* param);

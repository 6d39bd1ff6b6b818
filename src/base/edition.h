// The settings that set one built program apart from the other editions:
// titles, version, notebook mode, grey mode, pixel format and plug-in library
// names. Each kv7 links exactly one definition of edition() (src/editions);
// nothing reads or writes them from a file, a switch or a user action, so the
// record is the same from start to exit.
#pragma once

namespace paint {

struct c_edition_settings {
  const char* english_title;   // captions of windows and boxes, in both languages
  const char* japanese_title;  // the About box under the Japanese interface
  const char* version;         // the About box
  // The sketch-notebook behaviour: the notebook opens at start-up, the page
  // commands replace new/open/close/save, opened files stay out of the recent
  // files, views share the existing main window and the page panel exists.
  bool notebook_mode;
  // The grey-and-alpha edition's interface differences.
  bool grey_mode;
  // Host function 27's answer: 1 = 4 bytes B, G, R, A; 2 = grey, alpha.
  int pixel_format;
  const char* plus_library;  // the panel plug-in's base file name
  const char* ex_library;    // the second plug-in kind's base file name
};

// The running program's edition.
const c_edition_settings& edition();

}  // namespace paint

// Message boxes, open and save dialogs and the shell's "open". Tests answer
// every box and dialog through the test hooks (platform/core/test_hooks.h)
// and read a log of what was asked, so no test ever blocks on a dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/test_hooks.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/vcl/classes.h"

enum : UINT {
  MB_OK = 0x00, MB_OKCANCEL = 0x01, MB_YESNOCANCEL = 0x03, MB_YESNO = 0x04,
  MB_ICONERROR = 0x10, MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);
// Opens a file or address with the desktop's handler ("open" only); the
// result is always a success value (> 32).
HINSTANCE ShellExecuteA(HWND owner, const char* operation, const char* file, const char* params, const char* dir,
                        int show);

enum : unsigned {
  ofOverwritePrompt = 0x0002, ofHideReadOnly = 0x0004, ofNoChangeDir = 0x0008, ofAllowMultiSelect = 0x0200,
  ofPathMustExist = 0x0800, ofFileMustExist = 0x1000,
};

class TOpenDialog : public TComponent {
public:
  explicit TOpenDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // "description|*.a;*.b|description|*.c": pairs of a shown text and patterns.
  std::string Filter;
  int FilterIndex = 1;  // 1-based
  // With this set, a chosen name without an extension takes the extension
  // of the chosen filter entry ("*.kvi" gives "kvi"), or this one (without
  // its ".") when the entry names none.
  std::string DefaultExt;
  std::string InitialDir;
  std::string FileName;
  std::string Title;
  unsigned Options = ofHideReadOnly;
  // Shows the dialog; true when a file was chosen (FileName, FilterIndex set).
  // Its list of a folder is drawn from the entries' names alone: no file is
  // opened to guess its type or icon.
  virtual bool Execute();

protected:
  virtual bool IsSave() const { return false; }
};

class TSaveDialog : public TOpenDialog {
public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

protected:
  bool IsSave() const override { return true; }
};

namespace paint::vcl {

// The box behind MessageBoxA and TApplication::MessageBox. Without a hook on a
// platform with no screen (offscreen) nothing is shown and the answer is the
// box's cancel-like one (IDOK for MB_OK).
int message_box(const std::string& text, const std::string& caption, UINT flags);

// Qt name filters of a filter text in the class library's syntax.
std::vector<std::string> qt_name_filters(const std::string& vcl_filter);
// The extension named by the first pattern of the filter's entry index
// (1-based) when it is one plain "*.ext"; empty for "*.*", "*", a pattern
// with wildcards in its extension, or no such entry.
std::string filter_extension(const std::string& vcl_filter, int index);
// The name with ".ext" appended when it has no extension and ext is not empty.
std::string with_default_ext(const std::string& name, const std::string& ext);

}  // namespace paint::vcl

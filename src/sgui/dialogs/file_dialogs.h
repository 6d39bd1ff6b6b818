// The program's open and save dialogs: thin wrappers around the class
// library's dialogs that remember, per kind of dialog, the folder of the last
// file chosen (the main settings key "<kind>.dir"; the program folder until
// one was chosen). Each runs inside the modal guard. A remembered folder that
// no longer exists is passed on as it is: the dialog then opens where the
// system puts it.
#pragma once

#include <string>

class TOpenDialog;
class TSaveDialog;

namespace paint {

class c_kv_save_dialog {
public:
  explicit c_kv_save_dialog(const std::string& kind);
  virtual ~c_kv_save_dialog();
  c_kv_save_dialog(const c_kv_save_dialog&) = delete;
  c_kv_save_dialog& operator=(const c_kv_save_dialog&) = delete;

  // "text|*.a;*.b|text|*.c" pairs, as the class library takes them.
  void set_filter(const std::string& filter);
  // Without the dot. A chosen name that has no extension takes the
  // extension of the type chosen in the dialog, or this one when that type
  // names none.
  void set_default_ext(const std::string& ext);
  // Pre-fills the default name without its last extension, unless it is no
  // plain file name (a path, or a name with a character no file name takes),
  // and asks before overwriting. True on OK, which also remembers the folder.
  bool execute(const std::string& default_name);
  // The chosen file's full path.
  std::string get_file_name() const;

  std::string kind;
  TSaveDialog* dialog;  // owned
};

class c_kv_open_dialog {
public:
  explicit c_kv_open_dialog(const std::string& kind);
  virtual ~c_kv_open_dialog();
  c_kv_open_dialog(const c_kv_open_dialog&) = delete;
  c_kv_open_dialog& operator=(const c_kv_open_dialog&) = delete;

  void set_filter(const std::string& filter);
  // True on OK, which also remembers the folder.
  bool execute();
  std::string get_file_name() const;

  std::string kind;
  TOpenDialog* dialog;  // owned
};

// The name before its last "." (the whole name when it has none). In UTF-8
// no byte of a multi-byte character is a ".", so a plain scan is exact.
std::string strip_extension(const std::string& name);
// False when the text holds any of \ / : , ; * ? " < > |.
bool is_valid_file_name(const std::string& text);

}  // namespace paint

/*
 * Wraps the save and open dialogs so that each kind of file remembers its own folder. Before
 * showing, execute takes the starting folder from the configuration under a key made from the
 * kind; after a confirmed choice it stores the chosen file's folder there. Dialogs made with the
 * same kind therefore share one folder. The file name is read from the dialog afterwards.
 */
#include "sgui/dialogs/file_dialogs.h"

#include "base/settings/config_file.h"
#include "base/settings/tool_params.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/dialogs.h"
#include "sgui/modal_guard.h"

namespace paint {

namespace {

// The kind "image" gives the key "image.dir".
std::string dir_key(const std::string& kind) { return kind + ".dir"; }

// Falls back to the program folder when there is no configuration or it has no entry for the kind.
std::string remembered_folder(const std::string& kind) {
  const c_config_file* main = get_config_file();
  return main ? main->get_string(dir_key(kind), get_kv_dir()) : get_kv_dir();
}

void remember_folder(const std::string& kind, const std::string& file_name) {
  if (c_config_file* main = get_config_file()) main->set_string(dir_key(kind), ExtractFileDir(file_name));
}

}  // namespace

c_kv_save_dialog::c_kv_save_dialog(const std::string& kind_) : kind(kind_), dialog(new TSaveDialog(nullptr)) {}

c_kv_save_dialog::~c_kv_save_dialog() { delete dialog; }

void c_kv_save_dialog::set_filter(const std::string& filter) { dialog->Filter = filter; }

void c_kv_save_dialog::set_default_ext(const std::string& ext) { dialog->DefaultExt = ext; }

bool c_kv_save_dialog::execute(const std::string& default_name) {
  // Lives until execute returns, so it covers the whole time the dialog is shown.
  c_modal_topmost modal;
  dialog->InitialDir = remembered_folder(kind);
  // A default name with a character that is_valid_file_name refuses is dropped whole, and the
  // field starts empty.
  dialog->FileName = is_valid_file_name(default_name) ? strip_extension(default_name) : std::string();
  dialog->Options |= ofOverwritePrompt | ofHideReadOnly;
  // Cancelling returns before the folder is remembered, so the stored one stays.
  if (!dialog->Execute()) return false;
  remember_folder(kind, dialog->FileName);
  return true;
}

std::string c_kv_save_dialog::get_file_name() const { return dialog->FileName; }

c_kv_open_dialog::c_kv_open_dialog(const std::string& kind_) : kind(kind_), dialog(new TOpenDialog(nullptr)) {}

c_kv_open_dialog::~c_kv_open_dialog() { delete dialog; }

void c_kv_open_dialog::set_filter(const std::string& filter) { dialog->Filter = filter; }

bool c_kv_open_dialog::execute() {
  c_modal_topmost modal;
  dialog->InitialDir = remembered_folder(kind);
  dialog->Options |= ofHideReadOnly;
  if (!dialog->Execute()) return false;
  remember_folder(kind, dialog->FileName);
  return true;
}

std::string c_kv_open_dialog::get_file_name() const { return dialog->FileName; }

std::string strip_extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  // Cuts at the last dot only: "a.b.png" gives "a.b", and ".png" gives "". The search does not
  // stop at a folder separator, so pass a bare name: "a.b/c" would give "a".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// An empty text passes, as it holds none of these characters.
bool is_valid_file_name(const std::string& text) { return text.find_first_of("\\/:,;*?\"<>|") == std::string::npos; }

}  // namespace paint

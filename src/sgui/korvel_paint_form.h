// The main document window, as far as the window framework needs it: its
// window number, its page area, whether it is open, and its placement keys in
// the layout settings.
//
// Two key families, both in the layout settings, the number in decimal:
//  - "kvform[N]" + ".left" / ".top" / ".width" / ".height": read when the window
//    is made (LoadLayout) and written after it moved (SaveLayout);
//  - "main_form[N]" + ".form_left" / ".form_top" / ".form_width" /
//    ".form_height": written at close query and destruction (SavePlacement) and
//    read when a saved layout is loaded (LoadConfig).
// Each reader uses the window's current value as the default of each key.
//
// The rest of the window (its title, keys, dropped files, pasted images, the
// recorder messages) belongs to the application shell, which completes this
// class.
#pragma once

#include "platform/gui/vcl/forms.h"

namespace paint {
class c_config_file;
}

namespace sgui {

class TKVPages;

class TKorvelPaintForm : public TForm {
public:
  explicit TKorvelPaintForm(TComponent* owner);

  int window_index = 0;      // the number the UI manager gives it
  TKVPages* pages = nullptr;  // the tabbed page area filling the client area
  bool is_open = true;        // cleared when the UI manager closes it for deletion
  // Placement is read and written once the window is set up.
  bool placement_enabled = true;

  // The "kvform[N]" keys from the layout settings; nothing without them.
  void LoadLayout();
  // The "kvform[N]" keys into the layout settings, while placement is enabled.
  void SaveLayout();
  // The "main_form[N]" keys into the store, while placement is enabled.
  void SavePlacement(paint::c_config_file* settings);
  // The "main_form[N]" keys from the store.
  void LoadConfig(paint::c_config_file* settings);
};

}  // namespace sgui

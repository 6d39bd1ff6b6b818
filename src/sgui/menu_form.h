// The menu window (when the canvas is not in the main window), as far as the
// window framework needs it: its placement under "main_form.form_left",
// ".form_top", ".form_width" and ".form_height" in the layout settings, each
// read with the window's current value as the default. The application shell
// completes it with its menu, keys and title.
#pragma once

#include "platform/gui/vcl/forms.h"

namespace paint {
class c_config_file;
}

namespace sgui {

class TMenuForm : public TForm {
public:
  explicit TMenuForm(TComponent* owner);

  // The full main menu, from the services' menu maker (none without it).
  void CreateMenu();
  // From the layout settings when the window is made; nothing without them.
  void RestorePlacement();
  // Into the layout settings after the window moved.
  void StorePlacement();
  // Into, resp. from, the given store (close query, layout load).
  void SavePlacement(paint::c_config_file* settings);
  void LoadPlacement(paint::c_config_file* settings);
};

}  // namespace sgui

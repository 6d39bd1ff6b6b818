// The plug-in's panels in the application's plug-in windows.
//
// The plug-in host sits above the application: it lends the panels of the
// first loaded plug-in through this service, which it adds to the services
// once its manager exists. Without the service (or with no plug-in loaded)
// the plug-in windows open with an empty tab control.
// Filled in the program by c_plugin_panel_link (plugin_host/plugin_manager.cpp).
#pragma once

class TWinControl;

namespace paint {

class c_plugin_panel_maker {
public:
  virtual ~c_plugin_panel_maker() = default;
  // Whether a plug-in that draws panels is loaded.
  virtual bool has_panels() = 0;
  // A new control, without parent, that shows the plug-in's panel of the
  // index (0 layer mask, 1 layer, 2 colour); the window it is placed in owns it.
  virtual TWinControl* make_panel(int index) = 0;
};

// The service, or null.
c_plugin_panel_maker* get_plugin_panel_maker();

}  // namespace paint

// What a panel window holds: a panel controller, a picker or a view, seen by
// the window only through the little it asks of each (its control, its
// settings, the notices meant for it).
//
// The contents live above the application (the panels library); they reach
// the windows through a c_panel_content_maker service. A kind the maker does
// not build, or every kind while there is no maker, gets a placeholder panel
// of the content's usual size, so that the windows, their tabs and their
// placement work before every panel exists.
//
// Filled in the program by c_panel_contents (panels/contents/panel_contents.h),
// added by the entry's start-up.
#pragma once

#include <memory>
#include <string>

#include "platform/core/win_types.h"

class TControl;
class TWinControl;

namespace paint {

class c_config_file;

enum class panel_content {
  layer,           // the layer panel
  channel,         // the channel panel
  color,           // the colour panel
  brush,           // the brush panel
  brush_set,       // the brush-set panel
  keys,            // the key panel
  page,            // the notebook's page panel
  text,            // the text panel
  ruler,           // the ruler panel
  navi_panel,      // the navigator's buttons, at the bottom of a navigator
  navi_view,       // the navigator's view of the active picture
  brush_bitmap,    // the brush image picker
  texture_bitmap,  // the texture picker
  simple_panel,    // the all-in-one panel of panel window 1
  layer_view,      // the layer view
  color_box,       // the tool box's foreground/background colour box; it
                   // arranges its boxes for its present size at layout()
};

class c_panel_content {
public:
  virtual ~c_panel_content() = default;
  // The control the content placed in its parent; the window system owns it.
  virtual TControl* control() = 0;
  // The content's own settings, in the store the window saves to.
  virtual void save_config(c_config_file* /*store*/) {}
  virtual void load_config(c_config_file* /*store*/) {}
  // A notice the window routed here by its name; the pointer is the notice's.
  virtual void receive_notice(const std::string& /*name*/, void* /*data*/) {}
  // Lays the content out once its window has its final size.
  virtual void layout() {}
  // Refreshes the enabled states of the content's controls from the program;
  // the idle step asks the layer window's panel and the navigators' buttons.
  // Contents without such states have nothing to do.
  virtual void update_state() {}
  // The least client area that shows the content whole at its present
  // settings (the colour picker's size, the layer thumbnails'): below it a
  // picker, a row or a slider is cut. 0 for a side the content sizes itself
  // or that any size shows.
  virtual SIZE needed_size() { return SIZE{0, 0}; }
};

// The service that makes the contents. name is the window's settings name
// (contents that keep settings of their own key them by it); in_tab says the
// content sits in a tab and must never resize its window.
class c_panel_content_maker {
public:
  virtual ~c_panel_content_maker() = default;
  // Null for a kind it does not make.
  virtual std::unique_ptr<c_panel_content> make(panel_content kind, TWinControl* parent, const std::string& name,
                                                bool in_tab) = 0;
};

// The maker's content, or a placeholder panel of the kind's usual size (its
// name as caption) when there is no maker or it makes nothing for the kind.
std::unique_ptr<c_panel_content> make_panel_content(panel_content kind, TWinControl* parent,
                                                    const std::string& name, bool in_tab);

// The client size a window gives a content of that kind.
void panel_content_size(panel_content kind, int& width, int& height);

}  // namespace paint

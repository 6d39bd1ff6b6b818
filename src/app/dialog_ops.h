// The application's operations behind dialogs, and the other operations whose
// owners have not joined the application yet. Each is declared with the
// contract its callers rely on; until its owner fills it in, it does nothing
// and reports "cancelled" or "not done" where it has a result, so no caller
// mistakes it for success.
#pragma once

#include <string>

#include "app/pictures.h"

namespace paint {

class AlphaChannel;
class CPicture;
class Filter;
class Layer;
class Pic;
class c_brush;
class c_brush_set;

// Preferences: loads the settings into the dialog and runs it under a modal
// guard.
void show_option_dialog();
// Layer name dialog; on OK renames the layer with undo (command
// cmd::layer_rename).
void show_layer_option_dialog(Layer* layer);
// Channel name dialog; on OK renames the channel (command
// cmd::select_rename_channel).
void show_channel_option_dialog(Pic* picture, AlphaChannel* channel);
// Brush set dialog: 1 on OK, else 2.
int show_brush_set_dialog(c_brush_set* set);
// Custom brush dialog with a default name: 1 on OK, else 2.
int show_custom_brush_dialog(c_brush* brush, const std::string& default_name);
// Makes the filter the application's active filter (the one the idle step
// previews) while it lives; nothing without an application.
class c_set_active_filter {
public:
  explicit c_set_active_filter(Filter* filter);
  virtual ~c_set_active_filter();
  c_set_active_filter(const c_set_active_filter&) = delete;
  c_set_active_filter& operator=(const c_set_active_filter&) = delete;
};

// The About box: the title of the interface's language, the version, two
// line breaks and a notice line, and " mt" where the thread pool runs (more
// than one processor); shown with the information icon under a modal guard.
std::string about_text();
void show_about();

// Opens a view on the object when it is a picture; nothing otherwise.
void open_view_of(CPicture* object);

// (The application's own dialog operations, create_custom_panel,
// new_with_dialog, canvas_size_dialog, tone_curve, tone_curve_hsv,
// select_expand, select_contract and save_for_web, are members of the
// application object: paint_app.h.)

// (new_canvas is in pictures.h.)

}  // namespace paint

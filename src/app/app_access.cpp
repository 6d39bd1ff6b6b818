/*
 * Stateless shortcuts to the application's state: the lookups ask the application object or
 * another accessor afresh on each call and pass its null on, while the rest adjust the tool box or
 * a setting, or do nothing.
 */
#include "app/app_access.h"

#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "base/settings/config_file.h"
#include "base/settings/tool_params.h"
#include "brush/ports/color_mgr.h"
#include "picture/pic.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/dialogs.h"

namespace paint {

CPicture* active_view_picture() { return get_active_picture(); }

Pic* active_pic() { return get_active_pic(); }

Layer* get_pic_current_layer(Pic* picture) { return picture ? picture->get_current_layer() : nullptr; }

// The application object keeps ownership of the list; callers only borrow the pointer.
c_string_list* get_zoom_list() {
  c_paint_app* app = get_app();
  return app ? app->zoom_list.get() : nullptr;
}

c_string_list* get_brush_size_list() {
  c_paint_app* app = get_app();
  return app ? app->brush_sizes.get() : nullptr;
}

// The manager is tested first, so get_select_color() is not called without one.
Rgb get_select_color_or_black() { return get_color_mgr() ? get_select_color() : Rgb(0, 0, 0); }

// Relative to the present width, so calls add up: from 200, dw = -30 asks for 170, then 140.
void resize_tool_box(int dw) {
  c_paint_app* app = get_app();
  if (!app || !app->tool_box_form) return;
  TToolBoxForm* box = app->tool_box_form;
  box->SetWidth(box->Width() + dw);
}

void choose_temp_dir() {
  TOpenDialog dialog(nullptr);
  dialog.Filter = "すべてのﾌｧｲﾙ|*.*;";
  if (!dialog.Execute()) return;
  // The chosen file only points to its folder: picking /tmp/a/b.png stores /tmp/a.
  if (c_config_file* main = get_config_file()) main->set_string("temp_dir", ExtractFileDir(dialog.FileName));
}

void null_trace_text(const std::string&) {}
void help_menu_noop() {}
void on_app_message_9001() {}

}  // namespace paint

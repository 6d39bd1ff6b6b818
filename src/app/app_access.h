// How the rest of the program reaches the application's current state. Each
// accessor answers null while the thing does not exist.
#pragma once

#include <string>

#include "base/math/color.h"

namespace paint {

class CPicture;
class Layer;
class Pic;
class PicView;
class c_string_list;

// The canvas view (PicView) of the active view.
PicView* get_active_pic_view();
// The active view's picture.
CPicture* get_active_picture();
// The same as a Pic (null when it is no Pic).
Pic* get_active_pic();
// The same two under their other names.
CPicture* active_view_picture();
Pic* active_pic();
// The view is the canvas view of one of the application's open views.
bool is_view_open(PicView* view);
// The picture's current layer; null for a null picture.
Layer* get_pic_current_layer(Pic* picture);
// The application's zoom steps and brush-size steps.
c_string_list* get_zoom_list();
c_string_list* get_brush_size_list();
// The colour manager's current colour; black without one.
Rgb get_select_color_or_black();

// The tool box window grows by dw pixels in width (shrinks for a negative dw);
// the layout settings keep the width. Nothing without a tool box.
void resize_tool_box(int dw);

// Asks for a file with an open dialog (filter "すべてのﾌｧｲﾙ|*.*;") and stores its
// folder as the temporary folder ("temp_dir" of the main settings), which the
// program takes from its next start on. Nothing on Cancel or without settings.
void choose_temp_dir();
// A text sink for optional tracing, the empty help command and the empty
// handler of window message 0x9001: each does nothing.
void null_trace_text(const std::string& text);
void help_menu_noop();
void on_app_message_9001();

}  // namespace paint

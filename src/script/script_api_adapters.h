// The script functions that reach the program's pictures, layers, views,
// colours and brushes (script_api_model.cpp, script_api_draw.cpp). Each looks
// its ids up and answers a fixed value for a bad one; none raises a script
// error. Internal to src/script.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "script/script_types.h"

namespace paint {
class CanvasView;
class Layer;
class Pic;
}  // namespace paint

namespace paint::kas {

// True when every value is finite (no NaN, no infinity).
inline bool finite(std::initializer_list<double> values) {
  // One NaN or infinity rejects the whole call, since callers test all their coordinates and
  // pressures together before touching anything. An empty list counts as finite.
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// These three lookups run afresh on each call, because a script holds ids and not pointers. They
// can return null, so test the result before use.
Pic* kas_pic_from_id(int id);
Layer* kas_layer_from_id(int id);
CanvasView* kas_view_from_id(int id);

bool kas_clipboard_image_exists();
kv_size kas_clipboard_image_size();
kv_image kas_get_active_image();
kv_canvas kas_get_active_canvas();
kv_image kas_open_image(const std::string& path);
// The window number applies to this one open; it is set back to -1 afterwards.
kv_image kas_open_image_option(const std::string& path, int window);
kv_image kas_new_image_size(kv_size size, int dpi);
kv_image kas_new_image(int width, int height, int dpi);
kv_layer kas_paste(kv_image image, bool with_alpha);
kv_layer kas_get_active_layer(kv_image image);
void kas_set_active_layer(kv_image image, kv_layer layer);
int kas_get_layer_count(kv_image image);
// Indexes run from 0 to kas_get_layer_count - 1; anything else gives id -1.
kv_layer kas_get_layer(kv_image image, int index);
int kas_get_image_width(kv_image image);
int kas_get_image_height(kv_image image);
bool kas_add_size(kv_image image, int a, int b, int c, int d);
// White stands for both a bad id and a point outside the picture, so a script can't tell these
// from a white pixel.
kv_rgb kas_get_color(kv_image image, int x, int y);
std::string kas_get_image_name(kv_image image);
void kas_set_image_name(kv_image image, const std::string& name);
void kas_set_confirm_save_changes(kv_image image, bool flag);

void kas_set_visible(kv_layer layer, bool flag);
bool kas_get_visible(kv_layer layer);
void kas_set_opacity(kv_layer layer, int value);
int kas_get_opacity(kv_layer layer);
void kas_set_layer_name(kv_layer layer, const std::string& name);
std::string kas_get_layer_name(kv_layer layer);
void kas_set_blend_mode(kv_layer layer, int key);
int kas_get_blend_mode(kv_layer layer);
std::string kas_get_blend_mode_name(int key);
int kas_get_level(kv_layer layer);
bool kas_is_folder(kv_layer layer);
bool kas_is_open_folder(kv_layer layer);
bool kas_is_close_folder(kv_layer layer);
bool kas_is_group(kv_layer layer);
int kas_get_id_none();
// This is the layer's serial, not the id inside kv_layer, so it must not be passed to
// kas_layer_from_id.
int kas_get_id(kv_layer layer);

void kas_add_koma_guide_line_p(kv_canvas canvas, kv_point a, kv_point b);
void kas_add_koma_guide_line(kv_canvas canvas, double x0, double y0, double x1, double y1);
void kas_set_scale(kv_canvas canvas, double scale);
double kas_get_scale(kv_canvas canvas);
void kas_set_rotate(kv_canvas canvas, double radians);
double kas_get_rotate(kv_canvas canvas);
void kas_set_origin(kv_canvas canvas, kv_point point);
kv_point kas_get_origin(kv_canvas canvas);
int kas_get_canvas_width(kv_canvas canvas);
int kas_get_canvas_height(kv_canvas canvas);

// Both forms suspend the running script, so the point and status below are meant to be read after
// it resumes.
void kas_read_mouse_input(kv_canvas canvas);
void kas_read_mouse_input_prompt(kv_canvas canvas, const std::string& prompt);
kv_point kas_get_mouse_point(kv_canvas canvas);
int kas_get_mouse_input_status(kv_canvas canvas);

void kas_draw_line_p(kv_canvas canvas, kv_point a, kv_point b);
void kas_draw_line(kv_canvas canvas, double x0, double y0, double x1, double y1);
void kas_draw_line_prs(kv_canvas canvas, kv_point a, double pa, kv_point b, double pb);
// Call order is begin, any number of split segments, then end, all with the same canvas id. While
// the stroke is open, the one-call lines and the shapes below do nothing.
void kas_begin_draw_line(kv_canvas canvas);
void kas_draw_line_prs_split(kv_canvas canvas, kv_point a, double pa, kv_point b, double pb);
void kas_end_draw_line(kv_canvas canvas);
// The two points are opposite corners of the shape's box as seen on screen. A box with x0 == x1 or
// y0 == y1 draws nothing.
void kas_fill_ellipse(kv_canvas canvas, double x0, double y0, double x1, double y1);
void kas_draw_ellipse(kv_canvas canvas, double x0, double y0, double x1, double y1);
void kas_select_ellipse(kv_canvas canvas, double x0, double y0, double x1, double y1);
void kas_fill_rect(kv_canvas canvas, double x0, double y0, double x1, double y1);
void kas_draw_rect(kv_canvas canvas, double x0, double y0, double x1, double y1);
void kas_select_rect(kv_canvas canvas, double x0, double y0, double x1, double y1);
// Ends the paint operation a run left open; nothing when none is.
void kas_end_open_paint();

kv_rgb kas_to_rgb(kv_hsv hsv);
kv_hsv kas_to_hsv(kv_rgb rgb);
kv_rgb kas_get_select_color();
kv_rgb kas_get_back_color();
void kas_set_select_color(kv_rgb rgb);
void kas_set_back_color(kv_rgb rgb);
void kas_set_select_color_i(int r, int g, int b);
void kas_set_back_color_i(int r, int g, int b);
double kas_get_brush_size();
// Gives 5.0 when there is no current brush.
double kas_get_brush_dparam(int id);
void kas_set_brush_size(double size);
void kas_set_brush_dparam(int id, double value);

void kas_message_box_ok(const std::string& text);
// Blocks on the open dialog and gives an empty string when it isn't confirmed.
std::string kas_get_open_file_name();
void kas_set_window_title(const std::string& text);

}  // namespace paint::kas

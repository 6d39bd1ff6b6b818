// The script functions on pictures, layers, views, colours and brushes.
#include <cmath>

#include "app/app_access.h"
#include "app/services/color_mgr.h"
#include "app/services/message_box.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/math/color.h"
#include "brush/record/brush_mgr.h"
#include "picture/blend_funcs.h"
#include "picture/blend_mode_names.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/dialogs.h"
#include "raster/tiles/services.h"
#include "script/engine.h"
#include "script/script_api_adapters.h"
#include "script/script_host.h"
#include "sgui/ui_mgr.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/koma_guide.h"
#include "canvas/canvas_registry.h"
#include "canvas/canvas_view.h"

namespace paint::kas {

namespace {


// Null becomes id -1, so the functions below can pass on a lookup or creation result without
// testing it first.
kv_image image_id(Pic* p) { return {p ? p->id : -1}; }
kv_layer layer_id(Layer* l) { return {l ? l->id : -1}; }
kv_rgb rgb_out(Rgb c) { return {c.r, c.g, c.b}; }
// The casts keep the low 8 bits and don't clamp: 256 becomes 0 and -1 becomes 255.
Rgb rgb_in(int r, int g, int b) {
  return Rgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

}  // namespace

// The cast also turns an object of another type found under this id into null, so callers have one
// test to make.
Pic* kas_pic_from_id(int id) { return dynamic_cast<Pic*>(find_pic(id)); }
Layer* kas_layer_from_id(int id) { return dynamic_cast<Layer*>(find_layer(id)); }
CanvasView* kas_view_from_id(int id) { return find_canvas(id); }

// ---- clipboard ----

bool kas_clipboard_image_exists() { return clipboard_has_image(); }

kv_size kas_clipboard_image_size() {
  // Zeroed first, so the script gets 0 by 0 if the call leaves them untouched.
  int w = 0, h = 0;
  get_clipboard_image_size(w, h);
  return {w, h};
}

// ---- images ----

kv_image kas_get_active_image() { return image_id(get_active_pic()); }

kv_canvas kas_get_active_canvas() {
  // An active view of another kind casts to null, just as having no active view does.
  return {canvas_id(dynamic_cast<CanvasView*>(get_active_pic_view()))};
}

kv_image kas_open_image(const std::string& path) { return image_id(open_file(path)); }

kv_image kas_open_image_option(const std::string& path, int window) {
  // The number is handed over through shared state, because open_file takes just the path. It must
  // be set before the open and cleared after it, or the next file opened would inherit it.
  set_pending_window_number(window);
  kv_image id = kas_open_image(path);
  set_pending_window_number(-1);
  return id;
}

kv_image kas_new_image(int width, int height, int dpi) { return image_id(new_canvas(width, height, dpi, "")); }

kv_image kas_new_image_size(kv_size size, int dpi) { return kas_new_image(size.width, size.height, dpi); }

kv_layer kas_paste(kv_image image, bool with_alpha) {
  Pic* p = kas_pic_from_id(image.id);
  c_paint_app* app = get_app();
  // A bad picture id and a missing application both end as layer id -1, the same answer as a paste
  // that yields no layer.
  return layer_id(p && app ? app->paste(p, with_alpha) : nullptr);
}

kv_layer kas_get_active_layer(kv_image image) {
  Pic* p = kas_pic_from_id(image.id);
  return layer_id(p ? p->get_current_layer() : nullptr);
}

void kas_set_active_layer(kv_image image, kv_layer layer) {
  Pic* p = kas_pic_from_id(image.id);
  Layer* l = kas_layer_from_id(layer.id);
  // The layer must belong to this very picture; otherwise its current layer would point into
  // another picture's layers.
  if (p && l && l->get_picture() == p) p->set_current_layer(l);
}

int kas_get_layer_count(kv_image image) {
  Pic* p = kas_pic_from_id(image.id);
  return p ? p->get_layer_count() : 0;
}

kv_layer kas_get_layer(kv_image image, int index) {
  Pic* p = kas_pic_from_id(image.id);
  // Checked before get_layer, so an index from a script never reaches it out of range: with 3
  // layers, 0 to 2 pass while -1 and 3 give id -1.
  if (!p || index < 0 || index >= p->get_layer_count()) return {-1};
  return layer_id(p->get_layer(index));
}

int kas_get_image_width(kv_image image) {
  Pic* p = kas_pic_from_id(image.id);
  return p ? p->width : 0;
}

int kas_get_image_height(kv_image image) {
  Pic* p = kas_pic_from_id(image.id);
  return p ? p->height : 0;
}

bool kas_add_size(kv_image image, int a, int b, int c, int d) {
  Pic* p = kas_pic_from_id(image.id);
  return p && p->add_margins(a, b, c, d);
}

kv_rgb kas_get_color(kv_image image, int x, int y) {
  Pic* p = kas_pic_from_id(image.id);
  // contains_point has to come before the pixel read, since x and y are whatever the script
  // passed.
  if (!p || !p->contains_point(x, y)) return {255, 255, 255};
  return rgb_out(p->get_flat_pixel(x, y));
}

std::string kas_get_image_name(kv_image image) {
  Pic* p = kas_pic_from_id(image.id);
  return p ? p->name : std::string();
}

void kas_set_image_name(kv_image image, const std::string& name) {
  // A plain field write, unlike a layer's name, which goes through layer_edit.
  if (Pic* p = kas_pic_from_id(image.id)) p->name = name;
}

void kas_set_confirm_save_changes(kv_image image, bool flag) {
  if (Pic* p = kas_pic_from_id(image.id)) p->confirm_save_changes = flag;
}

// ---- layers ----

namespace {

// Dereferences l, so callers test it for null first. The result is null when the layer's owner
// isn't a Pic.
Pic* pic_of(Layer* l) { return dynamic_cast<Pic*>(l->get_picture()); }

}  // namespace

void kas_set_visible(kv_layer layer, bool flag) {
  Layer* l = kas_layer_from_id(layer.id);
  // Layer changes go through the owning picture's layer_edit instead of writing the field here; a
  // layer without a Pic is left alone. The other layer setters follow the same pattern.
  if (l && pic_of(l)) pic_of(l)->layer_edit.set_visible(l, flag ? 1 : 0);
}

bool kas_get_visible(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l && l->visible;
}

void kas_set_opacity(kv_layer layer, int value) {
  Layer* l = kas_layer_from_id(layer.id);
  // Wraps instead of clamping: 255 stays 255, but 256 becomes 0 and 300 becomes 44.
  if (l && pic_of(l)) pic_of(l)->layer_edit.set_opacity(l, value & 0xFF);
}

int kas_get_opacity(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l ? l->opacity : 0;
}

void kas_set_layer_name(kv_layer layer, const std::string& name) {
  Layer* l = kas_layer_from_id(layer.id);
  if (l && pic_of(l)) pic_of(l)->layer_edit.set_name(l, name);
}

std::string kas_get_layer_name(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l ? l->name : std::string();
}

void kas_set_blend_mode(kv_layer layer, int key) {
  Layer* l = kas_layer_from_id(layer.id);
  const auto k = static_cast<uint32_t>(key);
  // The key and its blend function are set in one call so that they stay a matching pair; changing
  // one alone would make the layer report a mode it doesn't blend with.
  if (l && pic_of(l)) pic_of(l)->layer_edit.set_blend_mode(l, k, find_blend_func_by_code(k));
}

int kas_get_blend_mode(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  // Undoes the unsigned cast of the setter, so a script reads back the same int it set.
  return l ? static_cast<int>(l->blend_key) : 0;
}

std::string kas_get_blend_mode_name(int key) { return blend_mode_name(static_cast<uint32_t>(key)); }

int kas_get_level(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l ? l->level : -1;
}

bool kas_is_folder(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l && l->is_folder();
}

bool kas_is_open_folder(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l && l->is_open_folder();
}

bool kas_is_close_folder(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l && l->is_close_folder();
}

bool kas_is_group(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  // True when the group_prev flag is set, which is separate from the folder tests above.
  return l && l->group_prev;
}

// Equals what kas_get_id answers for a bad layer, so scripts can compare the two.
int kas_get_id_none() { return -1; }

int kas_get_id(kv_layer layer) {
  Layer* l = kas_layer_from_id(layer.id);
  return l ? l->serial : -1;
}

// ---- canvases ----

void kas_add_koma_guide_line(kv_canvas canvas, double x0, double y0, double x1, double y1) {
  CanvasView* v = kas_view_from_id(canvas.id);
  // The view, its tools and its guide store may each be absent, and are tested in that order
  // because each is reached through the one before.
  if (!v || !v->tools || !v->tools->koma_guides || !finite({x0, y0, x1, y1})) return;
  // The view's own routine draws the guide and recomputes the snap points.
  v->add_koma_guide_line(x0, y0, x1, y1);
}

void kas_add_koma_guide_line_p(kv_canvas canvas, kv_point a, kv_point b) {
  kas_add_koma_guide_line(canvas, a.x, a.y, b.x, b.y);
}

void kas_set_scale(kv_canvas canvas, double scale) {
  CanvasView* v = kas_view_from_id(canvas.id);
  // A NaN or infinity is dropped, leaving the view's present scale as it was.
  if (v && std::isfinite(scale)) v->set_scale(scale);
}

double kas_get_scale(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  return v ? v->scale : 1.0;
}

void kas_set_rotate(kv_canvas canvas, double radians) {
  CanvasView* v = kas_view_from_id(canvas.id);
  if (v && std::isfinite(radians)) v->set_angle_radians(radians, true);
}

double kas_get_rotate(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  return v ? v->angle : 0.0;
}

void kas_set_origin(kv_canvas canvas, kv_point point) {
  CanvasView* v = kas_view_from_id(canvas.id);
  // set_view takes the whole placement at once, so the present scale and angle are handed back to
  // it and just the position changes.
  if (v && finite({point.x, point.y})) v->set_view(point.x, point.y, v->scale, v->angle);
}

kv_point kas_get_origin(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  // The origin a script sees is the view's centre, not a corner, and matches the point
  // kas_set_origin passes to set_view.
  return v ? kv_point{v->center_x, v->center_y} : kv_point{0, 0};
}

int kas_get_canvas_width(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  // This is the client area of the view's window, not the picture's width; a view without a window
  // gives 0.
  return v && v->window() ? v->window()->ClientWidth() : 0;
}

int kas_get_canvas_height(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  return v && v->window() ? v->window()->ClientHeight() : 0;
}

// ---- mouse input ----

void kas_read_mouse_input_prompt(kv_canvas canvas, const std::string& prompt) {
  CanvasView* v = kas_view_from_id(canvas.id);
  n_angel_script* host = get_angel_script();
  // Null unless a script is executing on this thread, in which case there is nothing to suspend
  // and the view must not be left waiting.
  AngelScript::asIScriptContext* context = AngelScript::asGetActiveContext();
  if (!v || !host || !context) return;
  v->script_wait = true;
  v->script_prompt = prompt;
  // Remembered so that end_run can find this view and clear its wait flag and prompt, even when
  // the run is aborted while waiting.
  host->waiting_canvas = canvas.id;
  // This just requests the suspension: the call returns normally and the engine stops the script
  // after it. The wait state is therefore set beforehand, ready for when the script halts.
  context->Suspend();
}

void kas_read_mouse_input(kv_canvas canvas) { kas_read_mouse_input_prompt(canvas, {}); }

kv_point kas_get_mouse_point(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  // Copies what the view holds at this moment; it doesn't wait for a click itself.
  return v ? kv_point{v->script_point.x, v->script_point.y} : kv_point{0, 0};
}

int kas_get_mouse_input_status(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  return v ? v->script_status : 0;
}

// ---- colours ----

kv_rgb kas_to_rgb(kv_hsv hsv) {
  // Saturation and value are cut to 8 bits, so 256 becomes 0, while the hue is passed on without a
  // cast.
  return rgb_out(hsv_to_rgb_exact(Hsv(hsv.h, static_cast<uint8_t>(hsv.s), static_cast<uint8_t>(hsv.v))));
}

kv_hsv kas_to_hsv(kv_rgb rgb) {
  Hsv h = rgb_to_hsv(rgb_in(rgb.r, rgb.g, rgb.b));
  return {h.h, h.s, h.v};
}

kv_rgb kas_get_select_color() {
  ColorMgr* c = get_app_color_mgr();
  // Black is the answer when there is no colour manager.
  return c ? rgb_out(c->get_select_color()) : kv_rgb{0, 0, 0};
}

kv_rgb kas_get_back_color() {
  ColorMgr* c = get_app_color_mgr();
  return c ? rgb_out(c->get_back_color()) : kv_rgb{0, 0, 0};
}

void kas_set_select_color_i(int r, int g, int b) {
  if (ColorMgr* c = get_app_color_mgr()) c->set_select_color(rgb_in(r, g, b));
}

void kas_set_back_color_i(int r, int g, int b) {
  if (ColorMgr* c = get_app_color_mgr()) c->set_back_color(rgb_in(r, g, b));
}

// Both kv_rgb setters go through the int forms, so their components wrap in the same way.
void kas_set_select_color(kv_rgb rgb) { kas_set_select_color_i(rgb.r, rgb.g, rgb.b); }
void kas_set_back_color(kv_rgb rgb) { kas_set_back_color_i(rgb.r, rgb.g, rgb.b); }

// ---- brush ----

double kas_get_brush_dparam(int id) {
  c_brush_mgr* m = get_brush_mgr();
  c_brush* b = m ? m->current_brush() : nullptr;
  // The 5.0 serves twice: as the default handed to get_param and as the answer without a current
  // brush. The id is narrowed to 16 bits, so 65537 would address parameter 1.
  return b ? m->get_param(b, static_cast<int16_t>(id), 5.0) : 5.0;
}

// Size is an ordinary brush parameter, so it shares the lookup and the 5.0 fallback above.
double kas_get_brush_size() { return kas_get_brush_dparam(bp::size); }

void kas_set_brush_dparam(int id, double value) {
  c_brush_mgr* m = get_brush_mgr();
  c_brush* b = m ? m->current_brush() : nullptr;
  // Does nothing without a current brush or for a non-finite value, so a bad result in a script's
  // arithmetic isn't stored in the brush.
  if (b && std::isfinite(value)) m->set_param(b, static_cast<int16_t>(id), value);
}

void kas_set_brush_size(double size) { kas_set_brush_dparam(bp::size, size); }

// ---- output and system ----

void kas_message_box_ok(const std::string& text) { message_box(text, MB_OK); }

std::string kas_get_open_file_name() {
  c_paint_app* app = get_app();
  // execute runs the dialog and must come before get_file_name; when it answers false, the name is
  // not read.
  if (!app || !app->open_dialog.execute()) return {};
  return app->open_dialog.get_file_name();
}

void kas_set_window_title(const std::string& text) { set_main_form_caption(text); }

}  // namespace paint::kas

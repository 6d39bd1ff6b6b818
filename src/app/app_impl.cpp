#include "app/app_impl.h"

#include "app/paint_app.h"
#include "brush/brush_engine.h"
#include "tools/tool_cursor.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

void update_cursor(c_app0* app) {
  if (app) app->set_cursor(tool_cursor_id(get_current_tool_id()));
}

}  // namespace

c_app_impl::c_app_impl(c_app0* app) : PicListener("app_impl"), app_(app) {}

void c_app_impl::color_changed(const Rgb& color, bool current_slot) {
  BrushEngine* engine = get_brush_engine();
  if (engine && current_slot) engine->set_color(color.r | color.g << 8 | color.b << 16);
}

void c_app_impl::current_layer_changed(Layer*, Layer*) { update_cursor(app_); }

void c_app_impl::layer_changed(Layer*, int bits) {
  if (bits == 1) update_cursor(app_);
}

PicListener* app_impl_pic_listener(c_app_impl* impl) { return impl; }

}  // namespace paint

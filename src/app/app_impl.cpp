#include "app/app_impl.h"

#include "app/paint_app.h"
#include "brush/engine/brush_engine.h"
#include "tools/tool_cursor.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

void update_cursor(c_app0* app) {
  if (app) app->set_cursor(tool_cursor_id(get_current_tool_id()));
}

}  // namespace

c_app_impl::c_app_impl(c_app0* app) : PicListener("app_impl"), app_(app) {
  if (ColorMgr* colors = get_app_color_mgr()) colors->add_listener(this);
}

// The colour manager normally goes first at shut-down; then there is nothing
// to leave.
c_app_impl::~c_app_impl() {
  if (ColorMgr* colors = get_app_color_mgr()) colors->remove_listener(this);
}

// The engine takes the colour as the layers hold it (grey in the grey
// edition), which the free getter answers for the current slot.
void c_app_impl::color_changed(RgbHsv, int slot) {
  ColorMgr* colors = get_app_color_mgr();
  BrushEngine* engine = get_brush_engine();
  if (!engine || !colors || slot != colors->get_color_index()) return;
  const Rgb c = get_select_color();
  engine->set_color(c.r | c.g << 8 | c.b << 16);
}

void c_app_impl::current_layer_changed(Layer*, Layer*) { update_cursor(app_); }

void c_app_impl::layer_changed(Layer*, int code) {
  if (code == layer_change_visible) update_cursor(app_);
}

PicListener* app_impl_pic_listener(c_app_impl* impl) { return impl; }

}  // namespace paint

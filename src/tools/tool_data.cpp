#include "tools/tool_data.h"

#include "base/services.h"
#include "brush/app_listener.h"

namespace paint {

int lasso_mode = 2;
int shape_mode = 3;
int vector_mode = 6;
int gradation_mode = 1;
int spuit_source = 1;
bool subtract_mode = false;

void c_tool_data::set_brush_shape_mode(int mode) {
  brush_shape_mode = uint8_t(mode);
  notify_tool_mode_changed(tool_id, 0);
}

void set_brush_shape_mode(c_tool_data* tool_data, int mode) {
  if (tool_data) tool_data->set_brush_shape_mode(mode);
}

c_tool_data* get_tool_data() {
  c_services* s = get_services();
  return s ? s->find<c_tool_data>() : nullptr;
}

int get_current_tool_id() {
  const c_tool_data* t = get_tool_data();
  if (!t) return 0;
  if (t->temp_tool_id == 0) return t->tool_id;
  if (t->temp_tool_id == tool_current_eraser)
    return t->tool_id == tool_select_brush ? tool_select_eraser : tool_eraser;
  return t->temp_tool_id;
}

int get_brush_shape_mode() {
  const c_tool_data* t = get_tool_data();
  return t ? t->brush_shape_mode : 1;
}

int get_tool_mode(int tool_id) {
  switch (tool_id) {
    case tool_brush:
    case tool_eraser:
    case tool_select_brush:
    case tool_select_eraser:
      return get_brush_shape_mode();
    case tool_lasso:
      return lasso_mode;
    case tool_shape:
      return shape_mode;
    case tool_vector:
      return vector_mode;
    case tool_gradation:
      return gradation_mode;
    default:
      return 0;
  }
}

}  // namespace paint

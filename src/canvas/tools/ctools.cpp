/*
 * Builds, binds and tears down the tool set of one view. The constructor copies the view's picture
 * and canvas and creates the tool objects; set_current_tool later gives the chosen object those
 * same pointers, which its event methods rely on. The destructor first detaches the curve command
 * from the picture, then frees what the set owns.
 */
#include "canvas/tools/ctools.h"

#include "picture/cpicture.h"
#include "picture/vector/pen_points.h"
#include "picture/vector/pic_path.h"
#include "canvas/tools/koma_guide.h"
#include "canvas/tools/timer.h"
#include "tools/trace/conv_vec.h"
#include "canvas/canvas_view.h"

namespace paint {

// Defined here, where SubPath is a complete type, because the unique_ptr to the saved outline
// needs that to delete it.
c_ctools::vec_trace_data::vec_trace_data() = default;
c_ctools::vec_trace_data::~vec_trace_data() = default;

void c_ctools::vec_trace_data::copy_state(const vec_trace_data& other) {
  stroke = other.stroke;
  point = other.point;
  last_stroke = other.last_stroke;
  first_index = other.first_index;
  last_index = other.last_index;
  last_press = other.last_press;
}

// The view is dereferenced at once, so it must not be null.
c_ctools::c_ctools(CanvasView* view_)
    : picture(view_->pic), view(view_), curve_command(view_) {
  // The command's constructor takes only the view, so the link back is set here; without it commit
  // would skip resetting the trace.
  curve_command.owner = this;
  canvas = view_->canvas;
  // The order the objects are made in; nothing depends on it but the
  // allocation pattern.
  vec_curve_tool = std::make_unique<c_vec_curve_tool>();
  vec_freehand_tool = std::make_unique<c_vec_freehand_tool>();
  curve_tool = std::make_unique<c_curve_tool>();
  circle_tool = std::make_unique<c_circle_tool>();
  rect_tool = std::make_unique<c_rect_tool>();
  rect2_tool = std::make_unique<c_rect2_tool>();
  poly_tool = std::make_unique<c_poly_tool>();
  vec_brush_move = std::make_unique<c_vec_brush_move>();
  vec_trace_tool = std::make_unique<c_vec_trace_tool>();
  freehand_tool = std::make_unique<c_freehand_tool>();
  tracer = std::make_unique<c_conv_vec>();
  koma_guides = std::make_unique<c_koma_guide_data>();
}

c_ctools::~c_ctools() {
  // The picture outlives its views: a shape still pending here must not
  // leave it a watcher that is gone.
  if (picture && picture->command_object == &curve_command) {
    // Reached only when the watcher is this set's own command; one belonging to another view stays
    // in place. Nothing is committed here.
    picture->command_object = nullptr;
    picture->command_id = 0;
  }
  // Points at one of the tool objects freed below without owning it, so it is cleared first.
  current_tool = nullptr;
  traces.clear();
  points.clear();
  koma_guides.reset();
  vec_curve_tool.reset();
  vec_freehand_tool.reset();
  curve_tool.reset();
  circle_tool.reset();
  rect_tool.reset();
  rect2_tool.reset();
  poly_tool.reset();
  vec_brush_move.reset();
  vec_trace_tool.reset();
  freehand_tool.reset();
  tracer.reset();
  airbrush_timer.reset();
}

// Null just clears the current tool. Otherwise the pointers are written afresh each time, and the
// tool stays owned by its unique_ptr.
void c_ctools::set_current_tool(c_ctool* tool) {
  current_tool = tool;
  if (!tool) return;
  tool->canvas = canvas;
  tool->view = view;
  tool->owner = this;
}

void c_ctools::tool26_key() {}

}  // namespace paint

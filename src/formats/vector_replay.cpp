#include "formats/vector_replay.h"

#include <algorithm>
#include <vector>

#include "brush/brush_engine.h"
#include "brush/brush_mgr.h"
#include "brush/color_mgr.h"
#include "picture/layer.h"
#include "picture/pen_points.h"
#include "picture/pic.h"
#include "picture/undo_paint_data.h"
#include "picture/vec_object.h"
#include "platform/core/errors.h"

namespace paint {

namespace {

// Paints the stroke, which is off the layer, as a new stroke of the current
// layer and gives it what the engine recorded (points, bounds, render
// object); then the stroke takes the recorded one's place in the layer's
// list. A stroke with a path is rendered from its path. The paint's undo
// record is dropped.
//
// TODO(vecundo): this is Pic::replay_vec_brush of the vector-stroke undo
// work; call that once it has landed and delete this copy.
void replay_stroke(Pic* pic, BrushEngine* engine, Layer* layer, c_pen_points* stroke) {
  pic->undo_suspended = 1;
  try {
    engine->replay_vec_stroke(pic, nullptr, stroke);
  } catch (...) {
    pic->undo_suspended = 0;
    throw;
  }
  pic->undo_suspended = 0;
  auto* record = pic->undo_stack.empty() ? nullptr : dynamic_cast<UndoPaintData*>(pic->undo_stack.back());
  if (!record) throw_error("error");
  pic->undo_stack.pop_back();
  c_pen_points* painted = record->stroke;
  record->stroke = nullptr;
  delete record;
  if (painted) {
    stroke->object = painted->object;
    painted->object = nullptr;
    std::swap_ranges(stroke->bounds, stroke->bounds + 4, painted->bounds);
    stroke->points.swap(painted->points);
    stroke->points2.swap(painted->points2);
    layer->pen_strokes.remove(painted);
    delete painted;
  }
  layer->pen_strokes.push_back(stroke);
  if (stroke->path) {
    if (stroke->object) {
      layer->remove_vec_object(stroke->object);
      delete stroke->object;
      stroke->object = nullptr;
    }
    stroke->object = engine->replay_vec_stroke2(pic, nullptr, stroke);
    pic->end_stroke();
  }
}

// Puts back the current colour, brush and layer of before the replay.
class replay_state {
public:
  explicit replay_state(Pic* pic)
      : pic_(pic),
        layer_(pic->current_layer),
        color_(get_select_color()),
        brushes_(get_brush_mgr()),
        brush_(brushes_ ? brushes_->current_brush() : nullptr) {}
  replay_state(const replay_state&) = delete;
  replay_state& operator=(const replay_state&) = delete;
  ~replay_state() {
    if (brush_) brushes_->set_current_brush(brush_, false);
    set_select_color(color_);
    if (layer_) pic_->set_current_layer(layer_);
  }

  // The stroke's brush is made current only where there is a current brush
  // to put back: a stroke's brush must not stay current after the replay.
  void use(const c_pen_points& stroke) {
    set_select_color(Rgb(uint8_t(stroke.color[2] >> 8), uint8_t(stroke.color[1] >> 8),
                         uint8_t(stroke.color[0] >> 8)));
    if (brush_ && stroke.brush) brushes_->set_current_brush(stroke.brush, false);
  }

private:
  Pic* pic_;
  Layer* layer_;
  Rgb color_;
  c_brush_mgr* brushes_;
  c_brush* brush_;
};

}  // namespace

void replay_vector_strokes(Layer* layer) {
  Pic* pic = layer ? layer->picture : nullptr;
  BrushEngine* engine = get_brush_engine();
  if (!pic || !engine) return;
  std::vector<c_pen_points*> strokes;
  for (int i = 0; i < layer->pen_strokes.size(); i++)
    if (c_pen_points* s = layer->pen_strokes[i]) strokes.push_back(s);
  replay_state state(pic);
  pic->set_current_layer(layer);
  // The engine paints into the current layer; one that is not in the
  // picture, or a running operation, leaves the strokes as they are.
  if (pic->current_layer != layer) return;
  layer->pen_strokes.resize(0);
  size_t next = 0;
  try {
    for (; next < strokes.size(); next++) {
      state.use(*strokes[next]);
      replay_stroke(pic, engine, layer, strokes[next]);
    }
  } catch (...) {
    // The strokes not replayed go back to the layer, so none is lost.
    for (; next < strokes.size(); next++)
      if (!layer_has_pen_points(layer, strokes[next])) layer->pen_strokes.push_back(strokes[next]);
    throw;
  }
}

}  // namespace paint

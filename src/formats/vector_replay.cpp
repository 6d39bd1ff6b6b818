#include "formats/vector_replay.h"

#include <vector>

#include "base/debug_log.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/undo/vec_records.h"
#include "platform/core/errors.h"

namespace paint {

namespace {

// Puts back the current colour, brush and layer of before the replay.
class replay_state {
public:
  explicit replay_state(Pic* pic)
      : pic_(pic),
        layer_(pic->current_layer),
        color_(manager_select_color()),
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
    set_select_color(stroke_record_colour(stroke));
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
  // The strokes come from a file: their pauses share one allowance.
  c_bounded_walks bounded(engine);
  size_t next = 0;
  try {
    for (; next < strokes.size(); next++) {
      c_pen_points* stroke = strokes[next];
      state.use(*stroke);
      try {
        delete pic->replay_vec_brush(engine, layer, stroke);
      } catch (const kv_error&) {
        // The engine could not paint it (a brush type this program does not
        // have, say) and took back what it began: the stroke keeps its place
        // unpainted, and the others are still painted.
        dputs("replay_vector_strokes: a stroke was not painted");
        if (!layer_has_pen_points(layer, stroke)) layer->pen_strokes.push_back(stroke);
      }
    }
  } catch (...) {
    // The strokes not replayed go back to the layer, so none is lost.
    for (; next < strokes.size(); next++)
      if (!layer_has_pen_points(layer, strokes[next])) layer->pen_strokes.push_back(strokes[next]);
    throw;
  }
}

}  // namespace paint

/*
 * Fills the picture's current path through the brush blend function, or strokes all its sub-paths
 * as Bézier curves within one brush engine paint operation.
 */
#include <exception>

#include "brush/engine/brush_engine.h"
#include "picture/cpicture.h"
#include "picture/vector/pic_path.h"
#include "view/fill_path_data.h"
#include "view/pic_view.h"

namespace paint {

void PicView::fill_current_path() {
  if (!pic || !pic->current_path) return;
  c_fill_path_data fill(this);
  for (SubPath* s : pic->current_path->sub_paths) fill.add_path(s);
  fill.fill(255, true, nullptr, get_brush_blend_func());
}

void stroke_sub_path(BrushEngine* engine, const SubPath* s) {
  if (!engine || !s) return;
  // Three items give two curves; a single item draws nothing, and the last is not joined to the
  // first.
  for (int i = 0; i + 1 < s->items.size(); ++i) {
    const c_path_item* a = s->items[i];
    const c_path_item* b = s->items[i + 1];
    // A weight of 1 becomes 4095, 0.5 becomes 2047.
    draw_brush_bezier(engine, a->anchor.x, a->anchor.y, a->out_handle.x, a->out_handle.y, b->in_handle.x,
                      b->in_handle.y, b->anchor.x, b->anchor.y, 4096 * a->weight - 1, 4096 * b->weight - 1);
  }
}

void PicView::stroke_current_path() {
  BrushEngine* engine = get_brush_engine();
  if (!engine || !pic || !pic->current_path) return;
  engine->begin_paint(pic, this, 34);
  try {
    for (SubPath* s : pic->current_path->sub_paths) stroke_sub_path(engine, s);
  } catch (...) {
    // The rethrow skips end_paint, so a failed stroke is only aborted.
    engine->abort_paint();
    throw;
  }
  engine->end_paint();
  engine->invalidate_picture();
}

}  // namespace paint

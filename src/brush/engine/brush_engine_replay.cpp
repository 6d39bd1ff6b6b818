/*
 * Passes painting and stroke calls on to the brush engine with their arguments unchanged. The
 * engine is looked up afresh on each call, so no pointer is kept that could outlive it. A call
 * made while there is no engine is dropped silently: the caller gets no sign that nothing was
 * painted.
 */
#include "brush/engine/brush_engine_replay.h"

#include "brush/engine/brush_engine.h"
#include "picture/pic.h"

namespace paint {

void c_brush_engine_replay::begin_paint(Pic* picture, void* object, uint16_t id) {
  if (BrushEngine* engine = get_brush_engine()) engine->begin_paint(picture, object, id);
}

void c_brush_engine_replay::end_paint() {
  if (BrushEngine* engine = get_brush_engine()) engine->end_paint();
}

void c_brush_engine_replay::stroke_begin(double x, double y, double pressure, double time) {
  if (BrushEngine* engine = get_brush_engine()) engine->stroke_begin(x, y, pressure, time);
}

void c_brush_engine_replay::stroke_move(double x, double y, double pressure, double time) {
  if (BrushEngine* engine = get_brush_engine()) engine->stroke_move(x, y, pressure, time);
}

void c_brush_engine_replay::stroke_end(double x, double y, double pressure, double time) {
  if (BrushEngine* engine = get_brush_engine()) engine->stroke_end(x, y, pressure, time);
}

}  // namespace paint

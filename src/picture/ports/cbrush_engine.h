// What the picture holds of the brush engine: the two replays of a stored
// vector stroke, the end of a paint operation it holds open, and the
// straight ruler the engine snaps samples to.
// Filled in the program by BrushEngine (brush/engine/brush_engine.h) and
// c_brush_engine_source (brush/engine/brush_engine_source.h), both added by
// c_app0::create_services (app/paint_app.cpp).
#pragma once

#include <cstdint>

namespace paint {

class CPicture;
class c_pen_points;
class c_vec_object;

class CBrushEngine {
public:
  virtual ~CBrushEngine() = default;
  // Both replays paint with the brush, whatever tool the last press took.
  // Paints the stroke's samples again in one paint operation.
  virtual void replay_vec_stroke(CPicture* picture, void* object, c_pen_points* stroke) = 0;
  // Paints the stroke's path with its own colour and brush; returns the new
  // vector object of the current layer.
  virtual c_vec_object* replay_vec_stroke2(CPicture* picture, void* object, c_pen_points* stroke) = 0;
  // Ends the paint operation the engine holds open on the picture as its own
  // end would (Pic::finish_operation); false, doing nothing, when it holds
  // none there.
  virtual bool end_paint_on(CPicture*) { return false; }

  // 0 none; 1 … 3 a straight ruler through the two points; 4 … 6 the curve ruler.
  int32_t ruler_mode = 0;
  double ruler_x1 = 0, ruler_y1 = 0, ruler_x2 = 0, ruler_y2 = 0;
};

// How the picture finds the application's brush engine when it applies an
// undo record that paints (a stroke drawn again, a stroke given a new path).
// The engine lives above the picture, so the brush library adds a source to
// the services after the engine (brush/engine/brush_engine_source.h).
class c_cbrush_engine_source {
public:
  virtual ~c_cbrush_engine_source() = default;
  virtual CBrushEngine* engine() = 0;
};

// The application's brush engine through the source among the services, or null.
CBrushEngine* get_cbrush_engine();

}  // namespace paint

// What a brush type reads and calls of its surroundings: the brush engine that
// owns it, and through the engine the picture being painted and the program's
// brush modes. (The active view's symmetry guides come from the view values,
// picture/ports/view_values.h.)
//
// The brush engine implements this interface and hands itself to every type it
// owns (c_brush_type::engine); tests implement it with a recording fake. Every
// value is read at each use, so a change of a setting takes effect at the next
// dab.
#pragma once

#include <cstdint>

#include "brush/record/brush_kernel.h"

namespace paint {

class BrushBitmap;
class BrushBitmap_factory;
class CPicture;
class c_brush;
class c_brush_color_data;
class c_brush_data;
class c_paper;
struct c_alpha_mix;
struct kernel_row;

class c_brush_host {
public:
  virtual ~c_brush_host() = default;

  // ---- the engine ----
  // The brush of the running stroke.
  virtual c_brush* current_brush() = 0;
  // The pixel kernel for the stroke (erase, line erase or the brush's first kernel).
  virtual brush_kernel select_first_kernel() = 0;
  // The engine's first_dab flag: set when a paint operation begins, cleared by
  // the first dab of stamp mode.
  virtual bool first_dab() = 0;
  virtual void clear_first_dab() = 0;
  // Set while the tool feeds the last samples of a stroke.
  virtual bool stroke_finishing() = 0;
  // Pressure table k (0 size, 1 opacity, 2 supplement, 3 supplement with the
  // background colour, 4 erase): 4097 entries indexed by pressure 0 … 4096.
  virtual const uint16_t* pressure_table(int k) = 0;
  // Fills a kernel row for a dab of colour (c0, c1, c2): no pixel pointers, the
  // colour source at the engine colour, stride 0.
  virtual void set_dab_colour(kernel_row& row, uint16_t c0, uint16_t c1, uint16_t c2) = 0;
  // The engine's running colour: blue, green, red, alpha.
  virtual uint16_t* engine_color() = 0;
  // A point of a curved stroke being recorded on a vector layer: the engine
  // appends it when it records a stroke whose second point list is not empty
  // and the point lies more than 3 pixels from that list's last point.
  virtual void add_curve_point(double x, double y, double pressure, double time) = 0;
  // The stroke has ended: the picture is redrawn.
  virtual void invalidate_picture() = 0;

  // ---- the picture and its work surface ----
  // The picture's work surface.
  virtual c_paper* paper() = 0;
  virtual int picture_width() = 0;
  virtual int picture_height() = 0;
  // Brings the work surface of the rectangle up to date for painting.
  virtual void region_update(int x, int y, int w, int h) = 0;

  // ---- settings owned elsewhere ----
  // 0 none, 1 "div 2x2", 2 "div 4x4", 3 "div 4x4B".
  virtual int division_mode() = 0;
  virtual bool stamp_mode() = 0;
  // Rotational symmetry count (tool parameter 10503) and mirror drawing (10502).
  virtual int symmetry_count() = 0;
  virtual bool mirror_drawing() = 0;
  // The brush tool's shape sub-mode: 1 freehand, 2 … 9 shapes.
  virtual int brush_shape_mode() = 0;

  // ---- what the dab itself needs (null or neutral when there is no engine) ----
  // The engine's per-stroke pixel stores and its alpha-mixing record.
  virtual c_brush_data* brush_data() { return nullptr; }
  virtual c_brush_color_data* color_data() { return nullptr; }
  virtual c_alpha_mix* alpha_mix() { return nullptr; }
  // The tip factory for the next dab: consecutive requests walk the engine's
  // factories in turn.
  virtual BrushBitmap_factory* next_tip_factory() { return nullptr; }
  // The picture being painted.
  virtual CPicture* picture() { return nullptr; }
  // Pen azimuth in tenths of a degree (the tilt rotation mode).
  virtual int pen_azimuth() { return 0; }
  // Pen altitude in tenths of a degree (900: upright).
  virtual int pen_altitude() { return 0; }
  // The next count tip requests of the dab take this tip (not owned) instead of
  // the brush's own; null (or count 0) ends an override.
  virtual void set_tip_override(BrushBitmap* /*tip*/, int /*count*/) {}
};

}  // namespace paint

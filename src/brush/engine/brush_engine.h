// BrushEngine: the one object through which everything that paints with a
// brush reaches a picture.
//
// A caller opens a paint operation with begin_paint (picture, acting object,
// operation id), feeds one stroke of pen samples (stroke_begin, stroke_move …,
// stroke_end) or geometric segments, and closes it with end_paint, which merges
// the work surface into the layer and pushes the operation's one undo record.
// The engine owns what the brush types share: the sixteen type slots (the
// normal brush here), the per-stroke pixel stores, the tip factory, the running
// colour in 16-bit form, the five pressure tables with their caches and the
// kernel choice. It is one of the process services (get_brush_engine).
//
// An exception thrown while a stroke paints (a row task that runs out of
// memory, say) takes the operation back: the saved tiles return to the layer,
// the pending record is dropped, the picture is free again and the engine is
// ready for the next begin_paint; the exception then reaches the caller.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/math/color.h"
#include "base/ptrvector.h"
#include "brush/types/brush_data.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/tips/brush_tip_factory.h"
#include "brush/types/brush_type.h"
#include "brush/types/bt_normal.h"
#include "brush/engine/pressure_tables.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/vector/path_point.h"
#include "picture/vector/pen_points.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/pixel_format.h"

namespace paint {

class SubPath;

class Pic;
class c_fill_wait;

// The grey edition's drawing colour is the blue word; it is kept in all three
// colour words, so every per-component step works on the grey alike and stroke
// records carry the same grey in each word.
inline void keep_grey_words(uint16_t* words) {
  if constexpr (pixel_format::colours == 1) words[1] = words[2] = words[0];
}

// The drawing colour a recorded stroke repaints with: its red, green and blue
// words' high bytes; in the grey edition the grey (v, v, v) of its first word,
// the only one that edition writes.
inline Rgb stroke_record_colour(const c_pen_points& stroke) {
  if constexpr (pixel_format::colours == 1) {
    const uint8_t v = uint8_t(stroke.color[0] >> 8);
    return Rgb(v, v, v);
  }
  return Rgb(uint8_t(stroke.color[2] >> 8), uint8_t(stroke.color[1] >> 8), uint8_t(stroke.color[0] >> 8));
}

// The tool parameters the engine reads at each use: mirror drawing, the count
// of rotational symmetry, and the line-eraser switch ("線消しゴム").
inline constexpr int mirror_param = 10502;
inline constexpr int symmetry_param = 10503;
inline constexpr int line_eraser_param = 30560;

class BrushEngine : public CBrushEngine, public c_brush_host {
public:
  BrushEngine();
  ~BrushEngine() override;
  BrushEngine(const BrushEngine&) = delete;
  BrushEngine& operator=(const BrushEngine&) = delete;

  // ---- the paint operation (brush_engine_paint.cpp) ----
  void begin_paint(CPicture* picture, void* object, uint16_t id);
  void stroke_begin(double x, double y, double pressure, double time);
  void stroke_move(double x, double y, double pressure, double time);
  void stroke_end(double x, double y, double pressure, double time);
  void end_paint();
  // end_paint when the engine holds an operation open on the picture (which
  // asks so before a layer-structure edit, Pic::finish_operation); false,
  // doing nothing, otherwise.
  bool end_paint_on(CPicture* picture) override;
  void invalidate_picture() override;
  void flush_brush_tiles();
  void save_stroke_state();
  void restore_stroke_state();
  // The airbrush timer's 50 ms tick.
  void timer_tick();
  // Takes back the running operation after a failure and makes the engine
  // ready; also for callers whose own code failed while a stroke was open.
  void abort_paint();
  // The picture is about to be deleted: an operation still open on it is
  // taken back, so the engine holds nothing of it.
  void forget_picture(const CPicture* picture);

  // ---- fills (magic_wand.cpp) ----
  // Inside a selection operation (id 7): the region around (x, y) joins the
  // selection, or leaves it with Alt held. Clicks outside the picture, or
  // without a work surface or current layer, change nothing.
  void magic_wand(int x, int y);
  // Inside a paint operation (id 8): the region around (x, y) is painted with
  // the drawing colour through the engine's first kernel, or erased with Alt.
  void bucket_fill(int x, int y);
  // Paints the drawing colour through the 8-bit mask inside the rectangle,
  // tile by tile of the work surface, skipping empty mask blocks (and, with a
  // selection, tiles outside it); opacity 256 is full.
  void fill_mask(c_bitmap_shift<unsigned char>& mask, int left, int top, int right, int bottom,
                 unsigned opacity, brush_kernel kernel);
  void fill_bitmap(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom,
                   unsigned opacity, brush_kernel kernel);
  // The erase kernel when the transparent colour is chosen, else the first kernel.
  void fill_bitmap_current(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom,
                           unsigned opacity);
  // The mask erased from the layer over the whole picture at full opacity.
  void erase_bitmap(c_bitmap<unsigned char>& mask);
  // Paints through the mask with per-pixel colours from the colour manager's
  // mix table chosen by the tiled texture and the brush's texture strength:
  // white texels take the drawing colour, black ones move toward the other
  // colour.
  void fill_shifted_mask(c_bitmap_shift<unsigned char>& mask, int left, int top, int right,
                         int bottom, int opacity, c_bitmap<unsigned char>& texture,
                         brush_kernel kernel);
  void fill_bitmap_textured(c_bitmap<unsigned char>& mask, int left, int top, int right, int bottom,
                            int opacity, c_bitmap<unsigned char>& texture, brush_kernel kernel);
  void fill_bitmap_textured_current(c_bitmap<unsigned char>& mask, int left, int top, int right,
                                    int bottom, int opacity, c_bitmap<unsigned char>& texture);
  // The Fill command inside a paint operation (id 34): the drawing colour over
  // the selection, or over the whole layer without one.
  void fill_layer();
  // Inside a paint operation (id 34): the gradation tool's gradients from the
  // drawing colour at (x0, y0) to the other colour (or transparent) at (x1, y1),
  // with the opacity, colours and blend of settings 10701, 10703, 10704.
  // Coincident points paint nothing.
  void fill_linear_gradient(double x0, double y0, double x1, double y1);
  void fill_radial_gradient(double x0, double y0, double x1, double y1);

  // ---- segments ----
  bool draw_straight_line(double x0, double y0, double size0, double x1, double y1, double size1);
  void draw_bezier(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y, double p3x, double p3y,
                   double a0, double a1, double b0, double b1);
  void draw_bezier_split(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y, double p3x,
                         double p3y, double e0, double em, double e1);
  void draw_bezier_quarters(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y, double p3x,
                            double p3y, double e0, double e1, double e2, double e3, double e4);

  // ---- vector strokes ----
  void replay_vec_stroke(CPicture* picture, void* object, c_pen_points* stroke) override;
  c_vec_object* replay_vec_stroke2(CPicture* picture, void* object, c_pen_points* stroke) override;

  // ---- state for the types and other callers ----
  void set_color(int packed_bgr);
  c_brush_type* find_brush_type(int type_id);
  void set_tip_bitmap(BrushBitmap* bitmap);
  void set_tip_override(BrushBitmap* bitmap, int value) override;
  brush_kernel select_second_kernel();
  // Moves (x, y) onto the ruler while the picture shows its rulers: modes 1 … 3
  // the straight line through the two points, 5 the curve ruler (the
  // picture's input sub path), 4 and 6 the circle or ellipse the view built
  // (its work sub path).
  void snap_to_ruler(double& x, double& y);
  // Rebuilds the tables whose curve texts changed since they were built.
  void refresh_pressure_tables();
  // Makes now what the first dab would make on first need: each tip factory's
  // chain of its source (the default square when no brush gave a tip).
  void make_ready();

  // ---- c_brush_host ----
  c_brush* current_brush() override;
  brush_kernel select_first_kernel() override;
  bool first_dab() override { return first_dab_; }
  void clear_first_dab() override { first_dab_ = false; }
  bool stroke_finishing() override { return stroke_finishing_; }
  const uint16_t* pressure_table(int k) override { return pressure_tables[k].data(); }
  void set_dab_colour(kernel_row& row, uint16_t c0, uint16_t c1, uint16_t c2) override;
  uint16_t* engine_color() override { return engine_color_; }
  void add_curve_point(double, double, double, double) override {}
  c_paper* paper() override;
  int picture_width() override;
  int picture_height() override;
  void region_update(int x, int y, int w, int h) override;
  int division_mode() override { return division; }
  bool stamp_mode() override { return stamp; }
  // Rotational symmetry (tool parameter 10503) and mirror drawing (10502), as
  // the registry holds them at each dab.
  int symmetry_count() override;
  bool mirror_drawing() override;
  int brush_shape_mode() override { return shape_mode; }
  c_brush_data* brush_data() override { return &brush_data_; }
  c_brush_color_data* color_data() override { return &color_data_; }
  c_alpha_mix* alpha_mix() override { return &alpha_mix_; }
  BrushBitmap_factory* next_tip_factory() override;
  CPicture* picture() override { return picture_; }
  int pen_azimuth() override { return pen_azimuth_; }
  int pen_altitude() override { return pen_altitude_; }

  // ---- fields ----
  int32_t pen_extra = 0, pen_azimuth_ = 0, pen_altitude_ = 0;
  // The device status of the pen (0x10: the eraser end), from the tablet at
  // the press and from every packet drawn after it.
  uint32_t pen_status = 0;
  // Asks the canvas view to run the full stroke correction on its next pass
  // over the pen packets instead of the cheap one; begin_paint clears it. The
  // view also runs it once the stroke-ending flag is set, so the corrected
  // tail is settled before the stroke ends.
  bool full_correction_request = false;
  int16_t tool_id = 2;
  std::unique_ptr<c_pen_points> vector_record;  // the stroke being recorded, or null
  bool first_dab_ = false;
  std::vector<std::unique_ptr<BrushBitmap_factory>> tip_factories;  // made on first need
  int32_t tip_index = 0;
  c_brush_data brush_data_;
  c_brush_color_data color_data_;
  c_alpha_mix alpha_mix_;
  ptrvector<c_brush_type> brush_types;  // owned
  c_brush_type* current_type = nullptr;
  CPicture* picture_ = nullptr;
  // The brush of the running stroke, or of the last one: the current brush
  // or the engine's checked copy of it. A replay's stroke brush is the stored
  // stroke's own and is let go when the replay ends.
  c_brush* stroke_brush = nullptr;
  uint16_t engine_color_[4] = {0, 0, 0, 0};  // blue, green, red, alpha
  int16_t stroke_serial = 0;
  bool stroke_finishing_ = false;
  std::string curve_texts[5];
  std::array<uint16_t, 4097> pressure_tables[5];
  c_prs_table_cache_list table_caches[5];

  // Settings owned by the commands and tools, read at each use: the division
  // mode, stamp mode, the brush tool's shape mode, the layer-mask paint switch
  // and Shift. Symmetry and the line eraser are tool parameters, read from the
  // registry.
  int division = 0;
  bool stamp = false;
  int shape_mode = 1;
  bool layer_mask_paint = false;
  bool shift_held = false;
  bool alt_held = false;
  // What the wand and the bucket tick during long fills (the canvas view lends
  // one that shows the wait cursor); null: nothing.
  c_fill_wait* fill_wait = nullptr;

private:
  class stroke_loan;
  // The stroke brush goes, and what the type held for the operation.
  void let_go_of_stroke();
  void prepare_stroke(CPicture* picture, void* object, uint16_t id);
  // A stroke on a vector layer is recorded for later editing; the layer takes
  // the record when the operation ends.
  void begin_vector_record(uint16_t id);
  void end_vector_record();
  void finish_paint();
  void sample(int which, double x, double y, double pressure, double time);

  // Samples and curve points come from pens, scripts and stroke files, and
  // this is where they are checked, once for every source. The dab walk costs
  // time in proportion to a segment's length and converts positions to int,
  // so a point that is not finite or lies farther off the canvas than any view
  // can reach (a million pixels) is ignored; so is a sample whose time is not
  // finite or whose pressure is NaN. Other pressures are clamped to 0 … 4096,
  // the range of the pressure tables, before anything converts them.
  static constexpr double max_sample_coordinate = 1048576;
  static bool in_sample_range(double v) { return v >= -max_sample_coordinate && v <= max_sample_coordinate; }
  // The brush a stroke paints with: the brush itself when its values lie in
  // the ranges the brush controls offer, else a copy with them held there
  // (values set by id, by scripts or in stroke files may be anything, and the
  // dab code steps by them and converts them to integers). Copies live until
  // the next stroke is prepared.
  c_brush* checked_brush(c_brush* brush);
  std::vector<std::unique_ptr<c_brush>> checked_brushes_;
  // A stroke whose first sample was ignored begins at its first kept sample,
  // not at the end of the previous stroke.
  bool stroke_unbegun_ = false;
  // The stroke's clock as the brush types see it. A pause between two samples
  // longer than the longest a real stroke has (c_brush_type::max_walk_ms, a
  // pen held still for a minute) counts as that long, so no walk between two
  // samples covers more. The pauses of a stroke together draw on an
  // allowance (max_stroke_pause_ms, and within c_bounded_walks what is left of
  // its allowance), and a pause past it counts as steady_gap_ms. Until a
  // stroke has such a pause its times pass as they are.
  double stroke_time(bool first, double time);
  double last_time_ = 0, last_clock_ = 0;
  bool clock_cut_ = false;
  double stroke_pause_left_ = 0;
  bool pause_cut_told_ = false;  // the stroke's first cut has its debug line
  // The allowance of the outermost c_bounded_walks; unbounded without one.
  friend class c_bounded_walks;
  double shared_pause_left_ = std::numeric_limits<double>::infinity();
  bool walks_bounded_ = false;

public:
  // A spraying brush walks a stroke's time millisecond by millisecond, and
  // stored strokes may hold pauses of any length, many of them. A gap of up to
  // steady_gap_ms is a pen reporting as it moves and is always walked whole;
  // what a gap has beyond it is a pause. The pauses of one stroke are walked
  // for at most max_stroke_pause_ms together, and those of all the strokes of
  // one c_bounded_walks (a file's strokes painted again) for at most
  // max_shared_pause_ms: a hostile file costs seconds, not hours, and real
  // recordings (gaps of milliseconds, a few pauses) are painted as they were.
  static constexpr double steady_gap_ms = 50;
  static constexpr double max_stroke_pause_ms = 120000;
  static constexpr double max_shared_pause_ms = 300000;
};

// While it lives, the pauses of every stroke the engine paints share one
// allowance of BrushEngine::max_shared_pause_ms; one made while another lives
// shares the outer one's. Nothing without an engine.
class c_bounded_walks {
public:
  explicit c_bounded_walks(BrushEngine* engine);
  ~c_bounded_walks();
  c_bounded_walks(const c_bounded_walks&) = delete;
  c_bounded_walks& operator=(const c_bounded_walks&) = delete;

private:
  BrushEngine* engine_ = nullptr;  // null unless outermost
};

// The engine among the services, or null.
// The point of the cubic (p0, p1, p2, p3) nearest to target, by halving until
// a piece's ends lie within 0.05 of each other: a piece's start replaces
// found when its squared distance is below best (which it then becomes).
// Halves whose points are all no nearer than best are skipped.
void nearest_point_on_bezier(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3, c_path_point target,
                             double& best, c_path_point& found, int depth = 0);
// (x, y) moved to the nearest point of the sub path's segments (best starting
// at 10^10); unchanged for null or fewer than two items.
void snap_to_sub_path(const SubPath* sub_path, double& x, double& y);

BrushEngine* get_brush_engine();
// One cubic segment (p0, p1, p2, p3) with the current brush type into the
// running operation, pressure e0 at p0 to e1 at p3; nothing without an engine.
void draw_brush_bezier(BrushEngine* engine, double p0x, double p0y, double p1x, double p1y, double p2x,
                       double p2y, double p3x, double p3y, double e0, double e1);
// The brush engine's idle step: the pressure tables follow edited curve texts.
void brush_engine_idle_update();
// The second kernel of the engine, or the normal kernel without one.
brush_kernel get_brush_blend_func();
brush_kernel get_fill_blend_func();

}  // namespace paint

// The stroke protocol: the paint operation around one stroke of samples.
#include <algorithm>
#include <cmath>

#include "base/debug_log.h"
#include "base/settings/param_registry.h"
#include "base/text/text_helpers.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "brush/ports/recorder_hook.h"
#include "brush/types/stroke_math.h"
#include "brush/kernels/stroke_stamps.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/undo/undo_paint_data.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "platform/core/errors.h"

namespace paint {

namespace {

// Gives null for a null picture as well as for one that is not a Pic, so callers need a single
// test.
Pic* as_pic(CPicture* p) { return dynamic_cast<Pic*>(p); }

// A replay paints a stored stroke as the brush that drew it, whatever tool
// the last press took: the kernel choice reads tool_id, and a Shift press on
// a vector layer leaves the eraser there, which would paint the stroke as
// nothing. The press's tool is back when the replay ends (a replay can run
// within a press, the anchor drags repaint their stroke).
class replay_as_brush {
public:
  explicit replay_as_brush(int16_t& tool_id) : tool_id_(tool_id), saved_(tool_id) { tool_id = 2; }
  ~replay_as_brush() { tool_id_ = saved_; }
  replay_as_brush(const replay_as_brush&) = delete;
  replay_as_brush& operator=(const replay_as_brush&) = delete;

private:
  int16_t& tool_id_;
  int16_t saved_;
};

}  // namespace

// A replay paints with the stored stroke's brush, which goes with its layer
// (a closed picture, an undo record dropped): whatever way the replay ends,
// neither the engine (whose idle refresh reads the stroke brush) nor the
// type keeps it.
class BrushEngine::stroke_loan {
public:
  explicit stroke_loan(BrushEngine& engine) : engine_(engine) {}
  ~stroke_loan() { engine_.let_go_of_stroke(); }
  stroke_loan(const stroke_loan&) = delete;
  stroke_loan& operator=(const stroke_loan&) = delete;

private:
  BrushEngine& engine_;
};

c_paper* BrushEngine::paper() { return picture_ ? picture_->get_paper() : nullptr; }
int BrushEngine::picture_width() { return picture_ ? picture_->width : 0; }
int BrushEngine::picture_height() { return picture_ ? picture_->height : 0; }
int BrushEngine::symmetry_count() { return get_param_int(symmetry_param); }
bool BrushEngine::mirror_drawing() { return get_param_bool(mirror_param); }

void BrushEngine::region_update(int x, int y, int w, int h) {
  if (Pic* p = as_pic(picture_)) p->region_update(x, y, w, h);
}

void BrushEngine::invalidate_picture() {
  if (Pic* p = as_pic(picture_)) p->invalidate_all();
}

// Takes the operation back in the picture first, while picture_ still names it. With picture_
// cleared, later samples and segments do nothing. The type's snapshot flag must fall too, or
// sample would leave the next stroke's moves out of its vector record. The unfinished record is
// freed here, as the layer has not received it yet.
void BrushEngine::abort_paint() {
  if (Pic* p = as_pic(picture_)) p->abort_operation();
  picture_ = nullptr;
  if (current_type) {
    current_type->snapshot_active = false;
    current_type->paint_aborted();
    current_type->release_operation();
  }
  // A tip a brush type lent for this operation (the stamp brush lends its
  // capture until end paint) must not outlive it.
  set_tip_override(nullptr, 1);
  vector_record.reset();
  stroke_stamps.marking = false;
  // A line erase asked for but not yet given its target goes back to the idle value.
  if (stroke_stamps.target == -1) stroke_stamps.target = -2;
}

void BrushEngine::begin_paint(CPicture* picture, void* object, uint16_t id) {
  stroke_finishing_ = false;
  full_correction_request = false;
  picture_ = picture;
  Pic* p = as_pic(picture);
  if (!p) throw_error("error");
  // The two stages fail differently: until the picture has accepted the operation there is nothing
  // of the engine's to take back, so abort_paint is used only for the second.
  try {
    p->begin_paint_operation(object, id);
  } catch (...) {
    // The picture refused the operation: samples fed now must not paint.
    picture_ = nullptr;
    throw;
  }
  try {
    prepare_stroke(picture, object, id);
  } catch (...) {
    abort_paint();
    throw;
  }
}

// Either returns the caller's own brush, which the engine does not own, or a copy kept in
// checked_brushes_. Later edits to the original do not reach the copy. Its pointer stays valid
// while the list grows but ends when prepare_stroke clears it.
c_brush* BrushEngine::checked_brush(c_brush* brush) {
  if (!brush || brush_params_in_range(brush->params)) return brush;
  std::unique_ptr<c_brush> copy(brush->clone());
  for (int k = 0; k < 5; ++k) copy->curves[k] = brush->curves[k];
  hold_brush_params_in_range(copy->params);
  checked_brushes_.push_back(std::move(copy));
  return checked_brushes_.back().get();
}

// Settles all that a stroke depends on before its first sample: brush, type, colour, stamps,
// tables and record. The brush comes first, because every later step reads it.
void BrushEngine::prepare_stroke(CPicture* picture, void*, uint16_t id) {
  first_dab_ = true;
  picture_ = picture;
  // stroke_brush may still point at one of these copies, so it has to be replaced directly
  // afterwards.
  checked_brushes_.clear();
  stroke_brush = checked_brush(get_current_brush());
  if (current_type) current_type->release_operation();  // a type left from an operation that never ended
  current_type = stroke_brush ? find_brush_type(stroke_brush->params[bp::type].value_i32) : nullptr;
  // A brush with opacity 0 leaves the alpha mix of the stroke before in force.
  if (stroke_brush && stroke_brush->params[bp::opacity].value_u32 != 0) {
    alpha_mix_.a = stroke_brush->params[bp::mix_a1].value_i32;
    alpha_mix_.strength = stroke_brush->params[bp::mix_a2].value_i32;
  }
  const Rgb c = get_select_color();
  const uint32_t k = stroke_brush ? stroke_brush->params[bp::supplement_s].value_u32 : 256;
  const uint32_t comp[3] = {uint32_t(c.b) << 8, uint32_t(c.g) << 8, uint32_t(c.r) << 8};
  // Mixes the selected colour into the running one by k parts in 256. At 256 the selection
  // replaces it; at 64 a component of 65280 over a running 0 gives 16320, so the colour carries
  // over from stroke to stroke.
  for (int i = 0; i < 3; ++i) engine_color_[i] = uint16_t((comp[i] * k + engine_color_[i] * (256 - k)) / 256);
  engine_color_[3] = 65025;
  color_data_.stroke_serial = uint16_t(stroke_serial);
  if (stroke_brush && stroke_brush->mix_mode == 2)
    color_data_.prepare(stroke_brush, uint16_t(c.r << 8), uint16_t(c.g << 8), uint16_t(c.b << 8));
  stroke_stamps.marking = get_param_bool(line_eraser_param);
  stroke_stamps.target = -2;
  // The counter runs from 1 to 254 and then starts at 1 again, so 0 is never a stroke's number.
  if (++stroke_stamps.counter >= 255) stroke_stamps.counter = 1;
  // Must follow the choice of stroke_brush, whose curve texts it reads, and come before the type
  // begins.
  refresh_pressure_tables();
  if (current_type) {
    begin_vector_record(id);
    current_type->begin_paint();
  }
}

// Starts a record only for operation 2 on a vector layer. The record gets its own copy of the
// brush, so later edits leave the stored stroke alone, and it takes the colour after mixing, which
// is the one the stroke paints with.
void BrushEngine::begin_vector_record(uint16_t id) {
  vector_record.reset();
  if (id != 2 || !picture_ || !stroke_brush) return;
  Layer* layer = picture_->get_current_layer();
  if (!layer || !layer->vector_layer) return;
  vector_record = std::make_unique<c_pen_points>();
  c_brush* copy = new c_brush;
  copy->assign(*stroke_brush);
  vector_record->set_brush(copy, [](c_brush* b) { delete b; });
  for (int i = 0; i < 3; ++i) vector_record->color[i] = engine_color_[i];
}

// Completes the record and passes it to the current layer; without a layer it is dropped.
void BrushEngine::end_vector_record() {
  if (!vector_record) return;
  Layer* layer = picture_ ? picture_->get_current_layer() : nullptr;
  if (!layer) {
    vector_record.reset();
    return;
  }
  if (!vector_record->brush)
    if (c_brush* b = current_brush()) vector_record->set_brush(b->clone(), [](c_brush* x) { delete x; });
  // Dabs still on the work surface belong to this stroke: they go into the
  // layer before the object takes its pixels, not into the emptied raster.
  if (Pic* p = as_pic(picture_)) p->end_stroke();
  vector_record->update_bounds();
  vector_record->object = layer->new_vec_object();
  // Ownership leaves the engine only after the bounds and the object are made, so a failure in
  // those steps still leaves the record for abort_paint to free. The pending paint receives the
  // same pointer, not a second copy.
  c_pen_points* stroke = vector_record.release();
  layer->pen_strokes.push_back(stroke);
  if (picture_->pending_paint) picture_->pending_paint->stroke = stroke;
}

// The single entry for begin (0), move (1) and end (2). A sample is checked, clamped, given its
// clock time, snapped to the ruler, recorded and then passed to the type. An exception from the
// painting steps takes back the whole operation before it goes on to the caller.
void BrushEngine::sample(int which, double x, double y, double pressure, double time) {
  if (!picture_) return;
  // The range test is false for NaN, so it needs no test of its own for the coordinates. Infinite
  // pressure is let through, because the clamp can handle it.
  if (!in_sample_range(x) || !in_sample_range(y) || !std::isfinite(time) || std::isnan(pressure)) {
    if (which == 0) stroke_unbegun_ = true;
    return;
  }
  pressure = clamp_pressure(pressure);
  if (which == 0) stroke_unbegun_ = false;
  if (stroke_unbegun_) {
    stroke_unbegun_ = false;
    which = 0;
  }
  // Runs for every accepted sample, even without a type, since the next gap is measured from this
  // one.
  const double clock = stroke_time(which == 0, time);
  try {
    // The pick-up uses the position as the pen gave it, before the ruler moves it.
    if (which == 0 && stroke_brush && stroke_brush->mix_mode == 5) {
      const Rgb c = get_select_color();
      color_data_.pick_up(*this, x, y, stroke_brush, uint16_t(c.r << 8), uint16_t(c.g << 8), uint16_t(c.b << 8));
    }
    if (!current_type) return;
    snap_to_ruler(x, y);
    // Moves are left out while the type has a snapshot active; begin and end are recorded
    // regardless. The record keeps the snapped position but the original time, not the shortened
    // clock, and each list gets a point object of its own.
    if (vector_record && (which != 1 || !current_type->snapshot_active)) {
      vector_record->points.push_back(new c_pen_point(x, y, pressure, time));
      vector_record->points2.push_back(new c_pen_point(x, y, pressure, time));
    }
    if (which == 0) current_type->stroke_begin(x, y, pressure, clock);
    if (which == 1) current_type->stroke_move(x, y, pressure, clock);
    if (which == 2) current_type->stroke_end(x, y, pressure, clock);
  } catch (...) {
    abort_paint();
    throw;
  }
}

// Turns a sample's time into the clock the type sees. The raw time is kept for the next gap, while
// the clock may fall behind it. A first sample resets the stroke's own allowance but not the
// shared one, which is meant to last over several strokes.
double BrushEngine::stroke_time(bool first, double time) {
  constexpr double longest = c_brush_type::max_walk_ms;
  const double gap = time - last_time_;
  last_time_ = time;
  if (first) {
    clock_cut_ = false;
    pause_cut_told_ = false;
    stroke_pause_left_ = max_stroke_pause_ms;
    last_clock_ = time;
    return time;
  }
  // A backward step is kept unless it exceeds the limit; only the size of the gap is bounded, not
  // its sign.
  double walked = std::clamp(gap, -longest, longest);
  bool cut = walked != gap;
  if (walked > steady_gap_ms) {
    const double pause = walked - steady_gap_ms;
    // The smaller allowance decides, and both are charged the same amount. An infinite shared
    // allowance stays infinite after the subtraction.
    const double allowed = std::min({pause, stroke_pause_left_, shared_pause_left_});
    stroke_pause_left_ -= allowed;
    shared_pause_left_ -= allowed;
    if (allowed < pause) {
      if (!pause_cut_told_)
        dputs("stroke pauses cut: the pause allowance is spent, a pause of " + int_to_text(int(pause)) +
              " ms is walked for " + int_to_text(int(allowed)) + " ms and the stroke's later pauses not at all");
      pause_cut_told_ = true;
      // For a gap of 5050 ms with 2000 ms left, the pause is 5000, 2000 of it is allowed and the
      // walk is 2050 ms.
      walked = steady_gap_ms + allowed;
      cut = true;
    }
  }
  // After the first cut the clock adds up walked gaps, because the raw times would bring the
  // removed pause back. If times 1000 and 6050 became 1000 and 3050, a sample at 6060 becomes
  // 3060.
  if (clock_cut_ || cut) {
    clock_cut_ = true;
    last_clock_ += walked;
    return last_clock_;
  }
  // Following the raw time until then lets the first cut continue from the right value.
  last_clock_ = time;
  return time;
}

c_bounded_walks::c_bounded_walks(BrushEngine* engine) {
  // An inner object keeps engine_ null, so its destructor does not end the allowance of the outer
  // one.
  if (!engine || engine->walks_bounded_) return;
  engine_ = engine;
  engine->walks_bounded_ = true;
  engine->shared_pause_left_ = BrushEngine::max_shared_pause_ms;
}

c_bounded_walks::~c_bounded_walks() {
  if (!engine_) return;
  engine_->walks_bounded_ = false;
  engine_->shared_pause_left_ = std::numeric_limits<double>::infinity();
}

void BrushEngine::stroke_begin(double x, double y, double p, double t) { sample(0, x, y, p, t); }
void BrushEngine::stroke_move(double x, double y, double p, double t) { sample(1, x, y, p, t); }
void BrushEngine::stroke_end(double x, double y, double p, double t) { sample(2, x, y, p, t); }

// The record is closed before the type ends its painting. The serial advances even without a type,
// and the next prepare_stroke hands it to the colour data.
void BrushEngine::finish_paint() {
  if (current_type) {
    end_vector_record();
    current_type->end_paint();
  }
  ++stroke_serial;
}

// Does nothing without an open picture, so a second call is harmless. picture_ is cleared last
// because finishing and invalidating both go through it; the type lets go of its hold only once
// the picture has closed the operation.
void BrushEngine::end_paint() {
  Pic* p = as_pic(picture_);
  if (!p) return;
  notify_recorder_painted();
  try {
    finish_paint();
    invalidate_picture();
    p->end_operation();
  } catch (...) {
    abort_paint();
    throw;
  }
  if (current_type) current_type->release_operation();
  picture_ = nullptr;
}

bool BrushEngine::end_paint_on(CPicture* picture) {
  // The null test matters: an idle engine also has a null picture_, and the two would otherwise
  // match.
  if (!picture || picture_ != picture) return false;
  end_paint();
  return true;
}

void BrushEngine::forget_picture(const CPicture* picture) {
  // Has to run while the picture still exists, since abort_paint calls into it.
  if (picture && picture_ == picture) abort_paint();
}

// Afterwards current_brush falls back to the manager's brush, and refresh_pressure_tables returns
// early until another stroke is prepared.
void BrushEngine::let_go_of_stroke() {
  stroke_brush = nullptr;
  if (current_type) current_type->release_operation();
}

void BrushEngine::flush_brush_tiles() {
  // current_type stays set after an operation, so picture_ is what tells whether one is open. The
  // three functions below test the same pair.
  if (current_type && picture_) current_type->flush_tiles();
}
void BrushEngine::save_stroke_state() {
  if (current_type && picture_) current_type->save_stroke_state();
}
void BrushEngine::restore_stroke_state() {
  if (current_type && picture_) current_type->restore_stroke_state();
}
void BrushEngine::timer_tick() {
  if (current_type && picture_) current_type->timer_tick();
}

bool BrushEngine::draw_straight_line(double x0, double y0, double s0, double x1, double y1, double s1) {
  // The sizes are dab diameters, converted to int for the area as the
  // positions are: none of them may lie beyond the sample range.
  for (double v : {x0, y0, s0, x1, y1, s1})
    if (!in_sample_range(v)) return false;
  // True only when an operation is open and the type reports that it drew.
  return current_type && picture_ && current_type->draw_straight_line(x0, y0, s0, x1, y1, s1);
}

void BrushEngine::draw_bezier(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y, double p3x,
                              double p3y, double a0, double a1, double b0, double b1) {
  for (double v : {p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y})
    if (!in_sample_range(v)) return;
  if (std::isnan(a0) || std::isnan(a1) || !std::isfinite(b0) || !std::isfinite(b1)) return;
  // The curve's time runs no longer than a walk between two samples may.
  constexpr double longest = c_brush_type::max_walk_ms;
  // Two finite times can lie so far apart that their difference overflows to infinity; the clamp
  // brings that back to the limit as well. Curves do not pass through stroke_time, so their length
  // in time is bounded here.
  if (!(b1 - b0 >= -longest && b1 - b0 <= longest)) b1 = b0 + std::clamp(b1 - b0, -longest, longest);
  if (current_type && picture_)
    current_type->draw_bezier(p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y, clamp_pressure(a0), clamp_pressure(a1), b0, b1);
}

void draw_brush_bezier(BrushEngine* engine, double p0x, double p0y, double p1x, double p1y, double p2x,
                       double p2y, double p3x, double p3y, double e0, double e1) {
  // Start and end time are equal, so no time passes along the segment.
  if (engine) engine->draw_bezier(p0x, p0y, p1x, p1y, p2x, p2y, p3x, p3y, e0, e1, 0, 0);
}

// A single curve call takes only a start and an end pressure, so the cubic is halved to place em
// at its middle. Pressures 0, 3000 and 1000 paint one half from 0 to 3000 and the other from 3000
// to 1000. Each half runs over its own time from 0 to 1.
void BrushEngine::draw_bezier_split(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y,
                                    double p3x, double p3y, double e0, double em, double e1) {
  const double ax = (p0x + p1x) / 2, ay = (p0y + p1y) / 2, cx = (p1x + p2x) / 2, cy = (p1y + p2y) / 2;
  const double ex = (p2x + p3x) / 2, ey = (p2y + p3y) / 2, dx = (ax + cx) / 2, dy = (ay + cy) / 2;
  const double gx = (cx + ex) / 2, gy = (cy + ey) / 2, hx = (dx + gx) / 2, hy = (dy + gy) / 2;
  draw_bezier(p0x, p0y, ax, ay, dx, dy, hx, hy, e0, em, 0, 1);
  draw_bezier(hx, hy, gx, gy, ex, ey, p3x, p3y, em, e1, 0, 1);
}

// Halves the curve once here and once more in draw_bezier_split, so e0 to e4 fall at parameters 0,
// 1/4, 1/2, 3/4 and 1. Both halves share e2, which keeps the pressure continuous at the joint.
void BrushEngine::draw_bezier_quarters(double p0x, double p0y, double p1x, double p1y, double p2x, double p2y,
                                       double p3x, double p3y, double e0, double e1, double e2, double e3,
                                       double e4) {
  const double ax = (p0x + p1x) / 2, ay = (p0y + p1y) / 2, cx = (p1x + p2x) / 2, cy = (p1y + p2y) / 2;
  const double ex = (p2x + p3x) / 2, ey = (p2y + p3y) / 2, dx = (ax + cx) / 2, dy = (ay + cy) / 2;
  const double gx = (cx + ex) / 2, gy = (cy + ey) / 2, hx = (dx + gx) / 2, hy = (dy + gy) / 2;
  draw_bezier_split(p0x, p0y, ax, ay, dx, dy, hx, hy, e0, e1, e2);
  draw_bezier_split(hx, hy, gx, gy, ex, ey, p3x, p3y, e2, e3, e4);
}

// Repaints from the recorded samples through the ordinary stroke calls, so they are checked,
// snapped and timed again. As the operation has id 2, a vector layer gets a new record of the
// replay.
void BrushEngine::replay_vec_stroke(CPicture* picture, void* object, c_pen_points* stroke) {
  Pic* p = as_pic(picture);
  if (!p || !stroke) return;
  const int n = stroke->points.size();
  replay_as_brush as_brush(tool_id);
  stroke_loan loan(*this);
  p->set_command(36001, nullptr);
  begin_paint(picture, object, 2);
  // begin_paint has prepared the manager's brush, so the stored one replaces it now and the tables
  // are refreshed to match.
  if (stroke->brush) stroke_brush = checked_brush(stroke->brush);
  refresh_pressure_tables();
  // The stored colour already includes the mixing done when the stroke was drawn, so it overwrites
  // the mix begin_paint has just made.
  for (int i = 0; i < 3; ++i) engine_color_[i] = stroke->color[i];
  keep_grey_words(engine_color_);
  for (int i = 0; i < n; ++i) {
    const c_pen_point* q = stroke->points[i];
    if (i == 0) stroke_begin(q->x, q->y, q->pressure, q->time);
    else if (i == n - 1) stroke_end(q->x, q->y, q->pressure, q->time);
    else stroke_move(q->x, q->y, q->pressure, q->time);
  }
  end_paint();
  p->set_command(0, nullptr);
}

// Repaints from the edited path instead of the samples and returns a new object from the current
// layer, or null without one. It neither advances the stroke serial nor notifies the recorder, as
// it skips finish_paint and end_paint.
c_vec_object* BrushEngine::replay_vec_stroke2(CPicture* picture, void* object, c_pen_points* stroke) {
  Pic* p = as_pic(picture);
  if (!p || !stroke) return nullptr;
  // The brush types and the mix modes read the colour manager's colour, not
  // only the engine's: the stroke's colour is made current for the repaint.
  const Rgb old_color = manager_select_color();
  c_brush_mgr* brushes = get_brush_mgr();
  c_brush* old_brush = brushes ? brushes->current_brush() : nullptr;
  // Called on both the normal and the failing way out, so the user's colour and brush come back
  // either way.
  auto restore = [&] {
    set_select_color(old_color);
    if (brushes && old_brush) brushes->set_current_brush(old_brush, false);
  };
  // Colour and brush must be current before prepare_stroke, which takes the selected colour and
  // the brush type from the managers.
  set_select_color(stroke_record_colour(*stroke));
  // Only where there is a brush to put back: the manager must not keep the
  // stroke's brush as its current one.
  if (brushes && old_brush && stroke->brush) brushes->set_current_brush(stroke->brush, false);
  replay_as_brush as_brush(tool_id);
  stroke_loan loan(*this);
  stroke_finishing_ = false;
  picture_ = picture;
  try {
    p->begin_operation(object, 2);
    prepare_stroke(picture, object, 2);
    // The replay paints an existing stroke: it records none.
    vector_record.reset();
    // Has to come after prepare_stroke, which empties the list that holds checked copies.
    if (stroke->brush) stroke_brush = checked_brush(stroke->brush);
    for (int i = 0; i < 3; ++i) engine_color_[i] = stroke->color[i];
    keep_grey_words(engine_color_);
    if (stroke->path) {
      const ptrvector<vec::c_path_item>& items = stroke->path->items;
      for (int i = 0; i + 1 < items.size(); ++i) {
        const vec::c_path_item* a = items[i];
        const vec::c_path_item* b = items[i + 1];
        // The flag on a segment's first item decides whether that segment is painted; the segments
        // after it are still visited.
        if (!a->flag) continue;
        // The anchors give the pressure at both ends, and the three samples stored with the first
        // item give it at the quarter points.
        draw_bezier_quarters(a->anchor.x, a->anchor.y, a->out_handle.x, a->out_handle.y, b->in_handle.x,
                             b->in_handle.y, b->anchor.x, b->anchor.y, a->anchor_pressure, a->pressure_samples[0],
                             a->pressure_samples[1], a->pressure_samples[2], b->anchor_pressure);
      }
    }
    if (current_type) current_type->end_paint();
    p->invalidate_all();
    // Closes the operation by clearing its id and object directly, without going through
    // end_operation.
    p->operation_id = 0;
    p->operation_object = nullptr;
  } catch (...) {
    abort_paint();
    restore();
    throw;
  }
  picture_ = nullptr;
  restore();
  Layer* layer = p->get_current_layer();
  return layer ? layer->new_vec_object() : nullptr;
}

}  // namespace paint

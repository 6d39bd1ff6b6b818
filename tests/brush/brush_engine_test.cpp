// The brush engine end to end without a GUI: a picture, a layer, the current
// brush, recorded pen samples through begin_paint … end_paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_engine_replay.h"
#include "brush/engine/brush_engine_source.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/stroke_stamps.h"
#include "brush/types/brush_type.h"
#include "brush_test_util.h"
#include "mask_summary_check.h"
#include "picture/anime_logger.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/tree/layer_tree.h"
#include "picture/vector/pen_points.h"
#include "picture/ports/pic_listener.h"
#include "picture/ports/view_values.h"
#include "picture/undo/undo_data.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

using sample = test::pen_sample;

using test::recorded_stroke;

class log_listener : public PicListener {
public:
  explicit log_listener(std::vector<std::string>* log) : PicListener("log"), log(log) {}
  void undo_pushed() override { log->push_back("undo_pushed"); }
  void picture_invalidated() override { log->push_back("picture_invalidated"); }
  void layer_changed(Layer*, int bits) override { log->push_back("layer_changed " + std::to_string(bits)); }
  std::vector<std::string>* log;
};

class BrushEngineTest : public ::testing::Test, protected test::engine_picture {
protected:
  BrushEngineTest() : engine_picture("engine", 12, 200, 130) {}

  // The current layer's pixels, B, G, R, A row by row (transparent as zeros).
  std::vector<uint8_t> pixels() {
    std::vector<uint8_t> out(size_t(pic->width) * pic->height * 4, 0);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        t_tile_r<64, 4> view(layer->get_tile(x / 64, y / 64));
        if (!view.data) continue;
        const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * 4;
        if (p[3]) std::memcpy(&out[(size_t(y) * pic->width + x) * 4], p, 4);
      }
    return out;
  }

  static uint64_t checksum(const std::vector<uint8_t>& v) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
    return h;
  }

  void stroke(const std::vector<sample>& s) { test::paint_stroke(engine, pic.get(), s); }
};

TEST_F(BrushEngineTest, AStrokePushesOneRecordAndUndoesAndRedoesBitExactly) {
  const std::vector<uint8_t> before = pixels();
  const int records = pic->undo_stack.size();
  std::vector<std::string> log;
  log_listener listener(&log);
  pic->add_listener(&listener);
  stroke(recorded_stroke());
  pic->remove_listener(&listener);

  EXPECT_EQ(engine->picture(), nullptr);
  ASSERT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoPaintData::record_kind);
  EXPECT_EQ(pic->operation_id, 0);
  // The composite is brought up to date (the engine, then the operation's
  // end), and only then is the one record pushed.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back(), "undo_pushed");
  for (size_t i = 0; i + 1 < log.size(); ++i) EXPECT_EQ(log[i], "picture_invalidated") << i;
  const std::vector<uint8_t> after = pixels();
  ASSERT_NE(after, before);
  EXPECT_GT(after[(size_t(50) * pic->width + 20) * 4 + 3], 0);  // the first sample was painted

  EXPECT_NE(pic->undo(), 0);
  EXPECT_EQ(pixels(), before);
  EXPECT_NE(pic->redo(), 0);
  EXPECT_EQ(pixels(), after);
}

// One checksum of the layer per mix mode, the same samples each time. Change
// only on a deliberate change of the dab or the kernels.
TEST_F(BrushEngineTest, GoldenStrokePerMixMode) {
  const uint64_t golden[6] = {17782756050746388015ull, 4123037274643558668ull, 13734066010690279621ull,
                              16996151906352452601ull, 4200055412872458467ull, 17360874486009473667ull};
  for (int mode = 0; mode <= 5; ++mode) {
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    // A first stroke across the path gives the modes a canvas to pick up.
    brush.set_mix_mode(1, false);
    engine->tool_id = 2;
    mgr->set_current_brush(&brush, false);
    std::vector<sample> cross;
    for (int i = 0; i < 40; ++i) cross.push_back({60 + i * 0.5, 10 + i * 2.8, 3000, i * 8.0});
    colors->current = Rgb(200, 30, 10);
    stroke(cross);
    colors->current = Rgb(20, 60, 220);
    brush.set_mix_mode(mode, false);
    brush.params[4].value_u32 = 160;  // mix
    brush.params[5].value_u32 = 40;   // supplement
    brush.params[13].value_u32 = 160;
    stroke(recorded_stroke());
    EXPECT_EQ(checksum(pixels()), golden[mode]) << "mix mode " << mode;
  }
}

void throwing_kernel(kernel_row&) { throw_error("error"); }

TEST_F(BrushEngineTest, AFailingDabTakesTheOperationBackAndTheEngineStaysReady) {
  stroke(recorded_stroke());
  const std::vector<uint8_t> before = pixels();
  const int records = pic->undo_stack.size();
  brush.kernel1 = throwing_kernel;  // every dab row fails, on the pool too
  brush.set_size(80, false);  // tall enough for the rows to go to the pool
  EXPECT_THROW(stroke(recorded_stroke()), kv_error);
  EXPECT_EQ(engine->picture(), nullptr);
  EXPECT_EQ(pic->operation_id, 0);
  EXPECT_EQ(pic->pending_record, nullptr);
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_EQ(pixels(), before);

  brush.bind_kernels();
  stroke(recorded_stroke());
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_NE(pixels(), before);
}

// The views are services found by name: an operation holds them from its
// begin, still asks them for every dab (a view turned meanwhile is followed),
// and lets them go at its end or when it fails, after which a removed service
// is no longer reached.
TEST_F(BrushEngineTest, AnOperationHoldsTheViewsUntilItEndsOrFails) {
  struct turned : c_view_values {
    double angle(PicView*) override { return a; }
    double a = 0.25;
  };
  auto* view = static_cast<turned*>(services.add<c_view_values>(std::make_unique<turned>()));
  engine->begin_paint(pic.get(), nullptr, 2);
  c_brush_type* type = engine->current_type;
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(type->views.held);
  EXPECT_EQ(type->view_angle(), 0.25);
  view->a = 0.5;
  EXPECT_EQ(type->view_angle(), 0.5);
  engine->end_paint();
  EXPECT_FALSE(type->views.held);
  services.remove<c_view_values>();
  EXPECT_EQ(type->view_angle(), 0.0);  // looked up again: no views, no rotation

  services.add<c_view_values>(std::make_unique<turned>());
  brush.kernel1 = throwing_kernel;
  EXPECT_THROW(stroke(recorded_stroke()), kv_error);
  EXPECT_FALSE(type->views.held);
  services.remove<c_view_values>();
  EXPECT_EQ(type->view_angle(), 0.0);
  brush.bind_kernels();
}

// The selection pens (operation 5 adds, 6 takes away) write the mask dab by
// dab; a view pass between two moves of a stroke brings the mask's summary up
// to date, and the dabs after it must still be seen in it.
TEST_F(BrushEngineTest, SelectionPensKeepTheMaskSummaryRightDabByDab) {
  const std::vector<sample> s = recorded_stroke();
  for (uint16_t op : {5, 6, 5}) {
    engine->begin_paint(pic.get(), nullptr, op);
    for (size_t i = 0; i < s.size(); ++i) {
      const double dy = op == 6 ? 12 : 0;
      if (i == 0)
        engine->stroke_begin(s[i].x, s[i].y + dy, s[i].p, s[i].t);
      else if (i + 1 == s.size())
        engine->stroke_end(s[i].x, s[i].y + dy, s[i].p, s[i].t);
      else
        engine->stroke_move(s[i].x, s[i].y + dy, s[i].p, s[i].t);
      if (i % 7 == 3) test::expect_mask_summary_right(*pic, "operation " + std::to_string(op) + " at sample " + std::to_string(i));
      if (HasFailure()) break;
    }
    engine->end_paint();
    test::expect_mask_summary_right(*pic, "after operation " + std::to_string(op));
    if (HasFailure()) return;
  }
  EXPECT_TRUE(pic->has_selection);
  pic->undo();
  test::expect_mask_summary_right(*pic, "undone");
}

TEST_F(BrushEngineTest, AnOperationIdOfNeitherKindPaintsNothing) {
  const std::vector<uint8_t> before = pixels();
  EXPECT_THROW(engine->begin_paint(pic.get(), nullptr, 9), kv_error);
  EXPECT_EQ(pic->operation_id, 0);
  engine->stroke_begin(30, 30, 4096, 0);  // a caller that goes on anyway paints nothing
  engine->end_paint();
  EXPECT_EQ(pixels(), before);
  stroke(recorded_stroke());  // still free for the next operation
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoPaintData::record_kind);
}

// A picture closed while a stroke (or a script's drawing) is still open on it
// is forgotten before it goes: the open operation is taken back, and the next
// calls of the engine reach nothing of it. Another picture's operation stays.
TEST_F(BrushEngineTest, AClosedPictureIsForgottenWithItsOpenOperation) {
  const std::vector<sample> s = recorded_stroke();
  auto other = std::make_unique<Pic>(get_tile_mgr(), 80, 60);
  engine->begin_paint(pic.get(), nullptr, 2);
  engine->stroke_begin(s[0].x, s[0].y, s[0].p, s[0].t);
  engine->stroke_move(s[1].x, s[1].y, s[1].p, s[1].t);
  engine->forget_picture(other.get());
  EXPECT_EQ(engine->picture(), pic.get()) << "not the picture that closes";
  EXPECT_EQ(pic->operation_id, 2);

  const int records = pic->undo_stack.size();
  engine->forget_picture(pic.get());
  EXPECT_EQ(engine->picture(), nullptr);
  EXPECT_EQ(pic->operation_id, 0);
  EXPECT_EQ(pic->pending_record, nullptr);
  EXPECT_EQ(pic->undo_stack.size(), records);
  ASSERT_NE(engine->current_type, nullptr);
  EXPECT_FALSE(engine->current_type->views.held);
  EXPECT_EQ(engine->current_type->brush, nullptr);
  pic.reset();

  // The rest of the closed stroke, as a caller that does not know.
  engine->stroke_move(s[2].x, s[2].y, s[2].p, s[2].t);
  engine->stroke_end(s[3].x, s[3].y, s[3].p, s[3].t);
  engine->end_paint();
  brush_engine_idle_update();
  pic = std::move(other);
  layer = pic->layers->new_layer(0);
  pic->rebuild_layer_tree();
  pic->current_layer = layer;
  const std::vector<uint8_t> before = pixels();
  stroke(recorded_stroke());
  EXPECT_NE(pixels(), before);
}

TEST_F(BrushEngineTest, StrokeStampsRunFromOneTo254) {
  stroke_stamps.counter = 253;
  stroke(recorded_stroke());
  EXPECT_EQ(stroke_stamps.counter, 254);
  stroke(recorded_stroke());
  EXPECT_EQ(stroke_stamps.counter, 1);
  EXPECT_EQ(stroke_stamps.target, -2);
}

// Symmetry, mirror drawing and the line eraser are tool parameters: the engine
// takes whatever the registry holds when it acts.
TEST_F(BrushEngineTest, SymmetryMirrorAndLineEraserFollowTheRegistry) {
  auto marks_stroke = [this] {
    engine->begin_paint(pic.get(), nullptr, 2);
    const bool marking = stroke_stamps.marking;
    engine->end_paint();
    return marking;
  };
  // No registry: the parameters' defaults.
  EXPECT_EQ(engine->symmetry_count(), 1);
  EXPECT_FALSE(engine->mirror_drawing());
  EXPECT_TRUE(marks_stroke());

  c_param_registry* params = services.add(std::make_unique<c_param_registry>());
  params->register_table({});
  params->set_param_double(10503, 6);
  params->set_param_bool(10502, true);
  params->set_param_bool(30560, false);
  EXPECT_EQ(engine->symmetry_count(), 6);
  EXPECT_TRUE(engine->mirror_drawing());
  EXPECT_FALSE(marks_stroke());
}

TEST_F(BrushEngineTest, PressureTablesStartAsIdentityAndFollowTheBrush) {
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(engine->pressure_table(k)[4096], k < 3 ? 4096 : 0) << k;
    EXPECT_EQ(engine->pressure_table(k)[1000], k < 3 ? 1000 : 0) << k;
  }
  brush.set_string_param(201, "0 0 4096 0");
  stroke(recorded_stroke());
  EXPECT_EQ(engine->pressure_table(0)[4096], 0);
  brush.set_string_param(201, "");
  brush_engine_idle_update();
  EXPECT_EQ(engine->pressure_table(0)[2048], 2048);
}

TEST_F(BrushEngineTest, VectorLayersKeepTheStrokeAndAReplayPaintsItAgain) {
  layer->vector_layer = 1;
  colors->current = Rgb(10, 120, 30);
  const std::vector<sample> samples = recorded_stroke();
  stroke(samples);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  c_pen_points* rec = layer->pen_strokes[0];
  EXPECT_EQ(rec->points.size(), int(samples.size()));
  EXPECT_EQ(rec->points2.size(), int(samples.size()));
  EXPECT_NE(rec->brush, nullptr);
  EXPECT_NE(rec->object, nullptr);
  EXPECT_EQ(rec->color[1], 120 << 8);
  EXPECT_EQ(static_cast<UndoPaintData*>(pic->undo_stack.back())->stroke, rec);

  // The same stroke replayed on a plain layer of a fresh picture.
  Layer* old_layer = layer;
  std::unique_ptr<Pic> first = std::move(pic);
  auto fresh = [&] {
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  };
  fresh();
  stroke(samples);  // the live stroke on a plain layer
  const std::vector<uint8_t> painted = pixels();
  fresh();
  const int records = pic->undo_stack.size();
  engine->replay_vec_stroke(pic.get(), nullptr, old_layer->pen_strokes[0]);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(pixels(), painted);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  pic.reset();
  pic = std::move(first);
}

TEST_F(BrushEngineTest, SamplesBeyondAnyViewAreIgnoredAndRecordedStrokesHaveBounds) {
  // Such samples come only from damaged or hostile stroke files: walking to
  // them would take minutes and their positions do not fit an int.
  const std::vector<sample> samples = recorded_stroke();
  stroke(samples);
  const std::vector<uint8_t> clean = pixels();

  std::vector<sample> noisy;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (size_t i = 0; i < samples.size(); ++i) {
    noisy.push_back(samples[i]);
    if (i == 3) noisy.push_back({1e300, 20, 4096, samples[i].t});
    if (i == 5) noisy.push_back({nan, 20, 4096, samples[i].t});
    if (i == 7) noisy.push_back({40, -2e6, 4096, samples[i].t});
  }
  auto fresh = [&] {
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  };
  fresh();
  stroke(noisy);
  EXPECT_EQ(pixels(), clean);

  fresh();
  layer->vector_layer = 1;
  stroke(noisy);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  const c_pen_points* rec = layer->pen_strokes[0];
  EXPECT_EQ(rec->points.size(), int(samples.size()));
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (const sample& s : samples)
    left = std::min(left, s.x), top = std::min(top, s.y), right = std::max(right, s.x), bottom = std::max(bottom, s.y);
  EXPECT_EQ(rec->bounds[0], left);
  EXPECT_EQ(rec->bounds[1], top);
  EXPECT_EQ(rec->bounds[2], right);
  EXPECT_EQ(rec->bounds[3], bottom);
}

TEST_F(BrushEngineTest, TimesAndPressuresAreCheckedWhereSamplesEnter) {
  // Every stroke starts with a dab at its first sample, so strokes compare
  // whatever the engine carried over from the one before.
  engine->stamp = true;
  brush.pressure_mode = pressure_size | pressure_opacity;
  auto fresh = [&] {
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  };
  auto painted = [&](const std::vector<sample>& s) {
    fresh();
    stroke(s);
    return pixels();
  };
  const std::vector<sample> samples = recorded_stroke();
  const std::vector<uint8_t> clean = painted(samples);

  // Samples whose time is not finite, or whose pressure is NaN, are ignored
  // like samples beyond any view.
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::vector<sample> noisy;
  for (size_t i = 0; i < samples.size(); ++i) {
    noisy.push_back(samples[i]);
    if (i == 3) noisy.push_back({120, 20, 4096, nan});
    if (i == 5) noisy.push_back({120, 20, 4096, inf});
    if (i == 7) noisy.push_back({120, 20, nan, samples[i].t});
  }
  EXPECT_EQ(painted(noisy), clean);

  // A stroke whose first sample is ignored starts at its next one.
  std::vector<sample> later(samples.begin() + 1, samples.end());
  std::vector<sample> bad_start = later;
  bad_start.insert(bad_start.begin(), {150, 100, 4096, -inf});
  EXPECT_EQ(painted(bad_start), painted(later));

  // Other pressures are held to 0 … 4096 before anything converts them.
  for (auto [wild, held] : {std::pair{1e300, 4096.0}, {inf, 4096.0}, {-1e300, 0.0}, {-inf, 0.0}}) {
    std::vector<sample> a = samples, b = samples;
    for (size_t i = 10; i < 20; ++i) a[i].p = wild, b[i].p = held;
    EXPECT_EQ(painted(a), painted(b)) << wild;
  }

  // With a brush that sprays by time, a pause longer than a minute between two
  // samples paints as a minute-long one (backwards too); where a millisecond
  // no longer changes the time the stroke still ends.
  brush.params[23].value_i32 = 1;
  auto resumed_at = [&](double t) {  // samples 30 … resume at time t
    std::vector<sample> s = samples;
    for (size_t i = 30; i < s.size(); ++i) s[i].t = t + (i - 30) * 8.0;
    return s;
  };
  const double paused = samples[29].t;
  const std::vector<uint8_t> minute = painted(resumed_at(paused + 60000));
  const std::vector<uint8_t> minute_back = painted(resumed_at(paused - 60000));
  EXPECT_NE(minute, painted(samples));
  EXPECT_EQ(painted(resumed_at(paused + 1e8)), minute);
  EXPECT_EQ(painted(resumed_at(0x1p40)), minute);
  EXPECT_EQ(painted(resumed_at(paused - 1e8)), minute_back);
  const std::vector<uint8_t> nothing(clean.size(), 0);
  for (double t : {0x1p60, 1e300, -1e300}) EXPECT_NE(painted(resumed_at(t)), nothing) << t;
}

// Pauses cost a spraying brush a walk step per millisecond, and stored strokes
// may hold any number of them: a stroke's pauses (what a gap has beyond a
// pen's steady reporting) share one allowance, and within c_bounded_walks the
// strokes share another. A pause past the allowance is walked as a steady gap.
TEST_F(BrushEngineTest, PausesPastTheAllowanceAreWalkedAsSteadyGaps) {
  engine->stamp = true;
  brush.params[23].value_i32 = 1;
  brush.params[3].value_f64 = 500;  // a dab every 30 ms keeps the minutes of walking cheap
  auto painted = [&](const std::vector<sample>& s) {
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    stroke(s);
    return pixels();
  };
  // The recorded stroke with gaps of the given lengths before samples 30, 31 ….
  auto with_gaps = [](const std::vector<double>& gaps) {
    const std::vector<sample> recorded = recorded_stroke();
    std::vector<sample> s = recorded;
    for (size_t i = 30; i < s.size(); ++i) {
      const double gap = i - 30 < gaps.size() ? gaps[i - 30] : recorded[i].t - recorded[i - 1].t;
      s[i].t = s[i - 1].t + gap;
    }
    return s;
  };
  constexpr double steady = BrushEngine::steady_gap_ms, minute = c_brush_type::max_walk_ms;
  const double stroke_left = BrushEngine::max_stroke_pause_ms - 2 * (minute - steady);
  ASSERT_GT(stroke_left, 0);
  ASSERT_LT(stroke_left, minute - steady);

  // A handful of minute-long pauses: two are walked whole, the third for
  // what the allowance has left, the others as steady gaps.
  std::vector<uint8_t> five;
  {
    debug_capture debug;
    five = painted(with_gaps({minute, minute, minute, minute, minute}));
    const std::vector<std::string> lines = debug.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("stroke pauses cut") != std::string::npos; }),
              1) << ::testing::PrintToString(lines);
  }
  const std::vector<uint8_t> cut = painted(with_gaps({minute, minute, steady + stroke_left, steady, steady}));
  EXPECT_EQ(five, cut);
  EXPECT_NE(painted(with_gaps({minute, minute, steady, steady, steady})), cut);
  {
    debug_capture debug;
    painted(with_gaps({minute, minute, steady + stroke_left, steady, steady}));
    EXPECT_FALSE(debug.contains("stroke pauses cut"));
  }

  // Each stroke has its own allowance, unless the strokes share one: two
  // strokes of two minute-long pauses each spend 4 × (minute − steady) of
  // it, and a third stroke walks what is left, the nested scope sharing the
  // outer one's.
  const std::vector<sample> two_pauses = with_gaps({minute, minute});
  const std::vector<uint8_t> whole = painted(two_pauses);
  const double shared_left = BrushEngine::max_shared_pause_ms - 4 * (minute - steady);
  const double first = std::min(minute - steady, shared_left), second = shared_left - first;
  ASSERT_GE(second, 0);
  ASSERT_LT(second, minute - steady);
  std::vector<uint8_t> third;
  {
    c_bounded_walks file(engine);
    EXPECT_EQ(painted(two_pauses), whole);
    {
      c_bounded_walks layer_of_file(engine);
      EXPECT_EQ(painted(two_pauses), whole);
    }
    third = painted(two_pauses);
  }
  EXPECT_EQ(third, painted(with_gaps({steady + first, steady + second})));
  EXPECT_NE(third, whole);
  // The allowance ends with the outermost scope.
  EXPECT_EQ(painted(two_pauses), whole);
}

TEST_F(BrushEngineTest, BrushValuesArePaintedHeldToTheControlsRanges) {
  // Values set by id, by a script or in a stroke file may lie anywhere; the
  // dab code converts them to integers and steps by them.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  brush.params[2].value_u32 = 0xFFFFFFFF;  // opacity
  brush.params[3].value_f64 = -5;          // spacing
  brush.params[24].value_f64 = 1e300;      // jitter
  brush.params[26].value_f64 = 1e300;      // random minimum size
  brush.params[29].value_f64 = 1e300;      // minimum opacity
  brush.params[35].value_f64 = 1e300;      // lattice
  brush.params[53].value_u32 = 0xFFFFFFF0;  // hue jitter
  brush.params[57].value_f64 = nan;        // sine rotation amplitude
  c_brush hostile;
  hostile.assign(brush);
  c_brush_type* type = engine->find_brush_type(1);
  auto painted = [&] {
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    type->random_state = 1;
    type->rot_sin_phase = type->rot_cos_phase = type->rot_accum = 0;
    stroke(recorded_stroke());
    return pixels();
  };
  engine->stamp = true;
  const std::vector<uint8_t> wild = painted();
  for (int id : {2, 3, 24, 26, 29, 35, 53})
    EXPECT_TRUE(std::memcmp(&brush.params[id], &hostile.params[id], sizeof(c_brush_param)) == 0) << id;
  EXPECT_TRUE(std::isnan(brush.params[57].value_f64));  // the brush keeps its values

  hold_brush_params_in_range(brush.params);
  EXPECT_EQ(brush.params[3].value_f64, 2);
  EXPECT_EQ(brush.params[53].value_u32, 180u);
  EXPECT_EQ(brush.params[57].value_f64, 0);
  EXPECT_EQ(painted(), wild);
  EXPECT_EQ(engine->stroke_brush, &brush);  // a brush in range is painted as it is
}

TEST_F(BrushEngineTest, AlphaMixingOfWideDabsKeepsItsTarget) {
  // Dabs of 190 px over opaque pixels: their alpha sum passes 2^31.
  pic = std::make_unique<Pic>(get_tile_mgr(), 400, 300);
  layer = pic->layers->new_layer(0);
  pic->rebuild_layer_tree();
  pic->current_layer = layer;
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_layer();
  engine->end_paint();
  brush.set_size(190, false);
  brush.params[2].value_u32 = 256;
  brush.params[12].value_i32 = 0;
  brush.params[49].value_i32 = 0;
  brush.params[50].value_i32 = 128;
  std::vector<sample> line;
  for (int i = 0; i <= 20; ++i) line.push_back({100 + i * 10.0, 150, 4096, i * 8.0});
  stroke(line);
  EXPECT_GE(engine->alpha_mix_.target, 0);
  EXPECT_LE(engine->alpha_mix_.target, 65025);
  const std::vector<uint8_t> after = pixels();
  for (int x = 100; x <= 300; x += 25) EXPECT_GT(after[(size_t(150) * 400 + x) * 4 + 3], 128) << x;
}

TEST_F(BrushEngineTest, AOnePointReplayStillClosesTheOperation) {
  c_pen_points one;
  one.points.push_back(new c_pen_point(30, 30, 4096, 0));
  const int records = pic->undo_stack.size();
  engine->replay_vec_stroke(pic.get(), nullptr, &one);
  EXPECT_EQ(pic->operation_id, 0);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
}

TEST_F(BrushEngineTest, StraightRulerSnapping) {
  struct ruler_case {
    double x1, y1, x2, y2, x, y, ex, ey;
  };
  const ruler_case cases[] = {
      {10, 0, 10, 100, 37, 42, 10, 42},   // vertical: x to the ruler
      {0, 5, 100, 5, 37, 42, 37, 5},      // horizontal: y to the ruler
      {0, 0, 10, 10, 10, 0, 5, 5},        // sloped: perpendicular projection
      {0, 0, 10, 20, 0, 10, 4, 8},
  };
  engine->picture_ = pic.get();
  for (const ruler_case& c : cases) {
    engine->ruler_mode = 1;
    engine->ruler_x1 = c.x1, engine->ruler_y1 = c.y1, engine->ruler_x2 = c.x2, engine->ruler_y2 = c.y2;
    double x = c.x, y = c.y;
    pic->rulers_shown = 0;
    engine->snap_to_ruler(x, y);
    EXPECT_EQ(x, c.x);  // hidden rulers do not snap
    pic->rulers_shown = 1;
    engine->snap_to_ruler(x, y);
    EXPECT_NEAR(x, c.ex, 1e-9);
    EXPECT_NEAR(y, c.ey, 1e-9);
  }
  engine->ruler_mode = 7;  // other guides leave the sample
  double x = 3, y = 4;
  engine->snap_to_ruler(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  engine->picture_ = nullptr;
}

TEST_F(BrushEngineTest, BrushBezierPaintsTheCurveIntoTheOperation) {
  draw_brush_bezier(nullptr, 10, 10, 60, 10, 60, 90, 110, 90, 4095, 4095);  // no engine: nothing
  const std::vector<uint8_t> before = pixels();
  engine->begin_paint(pic.get(), nullptr, 2);
  draw_brush_bezier(engine, 10, 10, 60, 10, 60, 90, 110, 90, 4095, 4095);
  engine->end_paint();
  const std::vector<uint8_t> after = pixels();
  ASSERT_NE(after, before);
  auto alpha = [&](int x, int y) { return after[(size_t(y) * pic->width + x) * 4 + 3]; };
  EXPECT_GT(alpha(10, 10), 0);
  EXPECT_GT(alpha(60, 50), 0);  // the curve's middle
  EXPECT_GT(alpha(110, 90), 0);
  EXPECT_EQ(alpha(10, 90), 0);  // off the curve
  EXPECT_EQ(alpha(110, 10), 0);
}

TEST_F(BrushEngineTest, KernelChoice) {
  EXPECT_EQ(engine->select_first_kernel(), brush.kernel1);
  engine->tool_id = 3;
  EXPECT_EQ(engine->select_first_kernel(), kernel_erase);
  engine->shift_held = true;
  stroke_stamps.target = -2;
  EXPECT_EQ(engine->select_first_kernel(), kernel_line_erase);
  EXPECT_EQ(stroke_stamps.target, -1);
  engine->tool_id = 2;
  engine->layer_mask_paint = true;  // grey 255 without a colour manager
  EXPECT_EQ(engine->select_first_kernel(), kernel_layer_mask);
  EXPECT_EQ(engine->select_second_kernel(), brush.kernel2);
}

// A drawing log (one paint operation around one stroke) plays back through the
// engine and paints what the same samples paint live: one record, same pixels.
TEST_F(BrushEngineTest, ALoggedStrokePlaysBackThroughTheEngine) {
  services.add<c_anime_replay_engine>(std::make_unique<c_brush_engine_replay>());
  std::vector<sample> samples = recorded_stroke();
  c_anime_logger log;
  log.commands.push_back(new cac_be_begin_paint(2));
  auto* logged = new cac_stroke;
  for (sample& s : samples) {
    // The log keeps float positions and pressures and whole milliseconds.
    s = {double(float(s.x)), double(float(s.y)), double(float(s.p)), double(int32_t(s.t))};
    logged->points.push_back(new cac_stroke::c_point{float(s.x), float(s.y), float(s.p), int32_t(s.t)});
  }
  log.commands.push_back(logged);
  log.commands.push_back(new cac_be_end_paint);

  const int records = pic->undo_stack.size();
  EXPECT_EQ(log.replay(pic.get()), pic.get());
  ASSERT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoPaintData::record_kind);
  const std::vector<uint8_t> replayed = pixels();

  pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
  layer = pic->layers->new_layer(0);
  pic->rebuild_layer_tree();
  pic->current_layer = layer;
  stroke(samples);
  EXPECT_EQ(pixels(), replayed);
  services.remove<c_anime_replay_engine>();
}

// A layer-structure edit while a stroke is open (a script's split stroke
// between its calls, the edit from its own command, a menu or a plug-in)
// ends the stroke first, through the engine: the engine lets go, the
// stroke's pixels stay as one paint record below the edit's, the picture has
// a current layer in its list, a later stroke paints on it, and undo takes
// every step back. The caller that opened the stroke ends it as if nothing
// happened.
TEST_F(BrushEngineTest, ALayerStructureEditInsideAnOpenStrokeEndsItFirst) {
  services.add<c_cbrush_engine_source>(std::make_unique<c_brush_engine_source>());
  struct row {
    const char* name;
    std::function<void(Pic*, Layer* lower, Layer* upper)> edit;
  };
  const row rows[] = {
      {"delete", [](Pic* p, Layer*, Layer* upper) { p->layer_edit.delete_layer(upper); }},
      {"merge down", [](Pic* p, Layer*, Layer* upper) { p->layer_edit.merge_down(upper); }},
      {"new layer", [](Pic* p, Layer*, Layer*) { p->set_current_layer(p->new_layer(2)); }},
      {"new folder", [](Pic* p, Layer*, Layer*) { p->set_current_layer(new_folder(p, 2)); }},
      {"duplicate", [](Pic* p, Layer*, Layer* upper) { p->layer_edit.duplicate_layer(upper); }},
      {"move below", [](Pic*, Layer* lower, Layer* upper) { upper->move_before(lower); }},
      {"canvas size", [](Pic* p, Layer*, Layer*) { p->add_margins(0, 0, 64, 0); }},
  };
  auto alpha = [](Pic* p, Layer* l) {
    long sum = 0;
    for (int i = 0; i < p->tile_cols * p->tile_rows; ++i) {
      t_tile_r<64, 4> v(&l->image->tiles->tiles[i]);
      if (v.data)
        for (int k = 0; k < 4096; ++k) sum += v.data[k * 4 + 3];
    }
    return sum;
  };
  // One row; a failed assertion or an exception ends only its row.
  auto run_row = [&](const row& r) {
    SCOPED_TRACE(r.name);
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    Layer* lower = layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = lower;
    Layer* upper = pic->new_layer(1);
    pic->set_current_layer(upper);
    const int records = pic->undo_stack.size();

    engine->begin_paint(pic.get(), nullptr, 2);
    engine->draw_bezier_split(20, 40, 20, 40, 150, 40, 150, 40, 4096, 4096, 4096);
    r.edit(pic.get(), lower, upper);
    EXPECT_EQ(engine->picture(), nullptr);
    EXPECT_EQ(pic->operation_id, 0);
    EXPECT_EQ(pic->pending_record, nullptr);
    ASSERT_NE(pic->current_layer, nullptr);
    EXPECT_GE(pic->index_of_layer(pic->current_layer), 0);
    ASSERT_GT(pic->undo_stack.size(), records + 1);
    const auto* stroke_record = undo_record_as<UndoPaintData>(pic->undo_stack[records]);
    ASSERT_NE(stroke_record, nullptr) << "the stroke's record comes before the edit's";
    EXPECT_EQ(stroke_record->layer, upper);
    engine->end_paint();  // the stroke's own end, which finds it ended
    EXPECT_EQ(pic->operation_id, 0);

    Layer* current = pic->current_layer;
    const long before = alpha(pic.get(), current);
    stroke(recorded_stroke());
    EXPECT_GT(alpha(pic.get(), current), before) << "a later stroke paints on the current layer";

    while (int(pic->undo_stack.size()) > records) ASSERT_NE(pic->undo(), 0);
    ASSERT_EQ(pic->get_layer_count(), 2);
    EXPECT_EQ(pic->get_layer(0), lower);
    EXPECT_EQ(pic->get_layer(1), upper);
    EXPECT_EQ(pic->current_layer, upper);
    EXPECT_EQ(alpha(pic.get(), lower), 0);
    EXPECT_EQ(alpha(pic.get(), upper), 0);
  };
  for (const row& r : rows) {
    try {
      run_row(r);
    } catch (...) {
      ADD_FAILURE() << r.name << ": an exception";
    }
  }
  pic.reset();
  services.remove<c_cbrush_engine_source>();
}

}  // namespace
}  // namespace paint

// Freehand strokes through the canvas window: mouse and pen input reach the
// layer and the window as one undo record, the stroke correction decides
// which points a vector layer records, Shift draws a line from the previous
// stroke's end, and the airbrush timer lives only in an airbrush stroke.
#include "canvas_test_util.h"

#include <cstdio>
#include <numbers>

#include "picture/undo/undo_data.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/wintab.h"
#include "canvas/tools/timer.h"
#include "tools/trace/conv_vec.h"
#include "tools/pen/wintab_tablet.h"

namespace paint::test {
namespace {

class FreehandStroke : public canvas_fixture {
protected:
  void SetUp() override {
    canvas_fixture::SetUp();
    use_tool(tool_brush);
  }
  void TearDown() override {
    wintab_forget_tablet();
    wintab_set_virtual_screen(0, 0, 0, 0);
    canvas_fixture::TearDown();
  }

  // Every pixel of the layer, as bytes.
  std::vector<unsigned char> layer_bytes() {
    std::vector<unsigned char> out;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        unsigned char px[4] = {0, 0, 0, 0};
        layer->get_pixel(px, x, y);
        out.insert(out.end(), px, px + 4);
      }
    return out;
  }

  // The brush's own correction on (the default) or off.
  void set_correction(bool on) { brush.params[34].value_i32 = on ? 1 : 0; }

  // The pen: a pressure range of 0 to 4095 over a 1920 × 1080 screen, packets
  // positioned by the tablet, the pen in the window's proximity.
  void use_pen() {
    test_hooks().primary_screen = [] { return RECT{0, 0, 1920, 1080}; };
    test_hooks().virtual_screen = [] { return RECT{0, 0, 1920, 1080}; };
    wintab_set_virtual_screen(0, 0, 1920, 1080);
    wintab_inject_pressure_max(4096);
    registry->set_param_bool(30005, true);
    cv()->pen_in_proximity = true;
  }
  // Queues a pen sample at window point (x, y) on the view's tablet context.
  void pen_sample(double x, double y, double pressure, int azimuth = 0, int altitude = 900, DWORD status = 0) {
    const POINT o = cv()->window()->ClientOrigin();
    PACKET p{};
    p.pkStatus = status;
    p.pkTime = ++pen_time;
    p.pkCursor = 1;
    p.pkX = LONG(std::lround(8 * (x + o.x + 0.5)));
    p.pkY = LONG(std::lround(8 * (y + o.y + 0.5)));
    p.pkNormalPressure = UINT(pressure + 1);  // raw × 4096 / 4096 − 1
    p.pkOrientation = ORIENTATION{azimuth, altitude, 0};
    auto* t = static_cast<c_wintab_tablet*>(cv()->get_tablet());
    ASSERT_TRUE(wintab_inject_packet(t->context, p));
  }

  // The points the last stroke on the layer recorded, "x,y,pressure" each.
  std::vector<std::string> recorded_points() {
    std::vector<std::string> out;
    if (layer->pen_strokes.size() == 0) return out;
    c_pen_points* s = layer->pen_strokes[layer->pen_strokes.size() - 1];
    char text[64];
    for (int i = 0; i < s->points.size(); ++i) {
      const c_pen_point& p = *s->points[i];
      std::snprintf(text, sizeof text, "%.2f,%.2f,%.0f", p.x, p.y, p.pressure);
      out.push_back(text);
    }
    return out;
  }

  DWORD pen_time = 5000;
};

TEST_F(FreehandStroke, AMouseStrokeIsOneUndoRecordAndUndoGivesBackEveryPixel) {
  open_view();
  const std::vector<unsigned char> before = layer_bytes();
  const int records = pic->undo_stack.size();
  drag(40, 40, 160, 100);
  const std::vector<unsigned char> after = layer_bytes();
  ASSERT_NE(after, before);
  ASSERT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_NE(undo_record_as<UndoPaintData>(pic->undo_stack[records]), nullptr);
  EXPECT_EQ(pic->command_id, 0);
  EXPECT_FALSE(cv()->tablet->hold_back);
  // The mouse's own packets: 0 at the press, 4095 for every drag and the release.
  const c_packets& q = cv()->tablet->queue;
  ASSERT_GT(q.size(), 2);
  EXPECT_EQ(q[0]->raw_pressure, 0);
  for (int i = 1; i < q.size(); ++i) EXPECT_EQ(q[i]->raw_pressure, 4095) << i;

  pic->undo();
  EXPECT_EQ(layer_bytes(), before);
  pic->redo();
  EXPECT_EQ(layer_bytes(), after);
}

// On a vector layer the engine records the points the view fed it: the press
// at pressure 0, the mouse samples the tablet released, the release at its own
// value 0. Without the brush's own correction the tablet's light smoothing
// blends the press packet's pressure 0 into the first samples; with it only
// positions are smoothed and the samples keep 4095.
TEST_F(FreehandStroke, AVectorLayerRecordsExactlyThePointsFed) {
  struct row {
    bool correction;
    bool interval;  // the menu's correction switch: full passes every other pass
    std::vector<std::string> golden;
    // A longer zigzag, long enough for the correction to release packets
    // before the release: with the interval, the packets a cheap pass
    // released were drawn only provisionally and are not recorded.
    std::vector<std::string> zigzag;
  };
  const row rows[] = {
      {false, false,
       {"40.00,40.00,0", "43.99,41.00,2136", "47.89,41.97,2971", "51.59,42.90,3402", "55.01,43.75,3668",
        "57.96,44.49,3884", "60.00,45.00,4095", "60.00,45.00,0"},
       {"20.00,100.00,0", "35.00,103.84,2136", "50.00,103.41,2977", "65.00,105.18,3419", "80.00,104.13,3677",
        "95.00,105.54,3835", "110.00,104.30,3933", "125.00,105.62,3994", "140.00,104.34,4032",
        "155.00,105.64,4056", "169.51,104.02,4070", "182.07,104.15,4080", "192.70,101.69,4088",
        "200.00,100.00,4095", "200.00,100.00,0"}},
      {true, false,
       {"40.00,40.00,0", "44.00,41.02,4095", "47.99,42.04,4095", "51.99,43.04,4095", "55.91,44.01,4095",
        "59.11,44.79,4095", "60.00,45.00,4095", "60.00,45.00,0"},
       {"20.00,100.00,0", "35.00,107.02,2185", "50.00,103.70,3019", "65.08,105.20,3480", "79.65,104.89,3744",
        "94.36,105.69,3894", "109.25,104.89,3980", "124.23,105.54,4029", "139.22,104.72,4057",
        "154.22,105.41,4074", "169.23,105.24,4083", "184.14,103.49,4088", "197.66,100.57,4092",
        "200.00,100.00,4095", "200.00,100.00,0"}},
      {true, true,
       {"40.00,40.00,0", "44.00,41.02,4095", "47.99,42.04,4095", "51.99,43.04,4095", "55.91,44.01,4095",
        "59.11,44.79,4095", "60.00,45.00,4095", "60.00,45.00,0"},
       {"20.00,100.00,0", "35.00,107.02,2185", "65.08,105.20,3480", "94.36,105.69,3894", "124.23,105.54,4029",
        "154.22,105.41,4074", "169.23,105.24,4083", "184.14,103.49,4088", "197.66,100.57,4092",
        "200.00,100.00,4095", "200.00,100.00,0"}},
  };
  layer->vector_layer = 1;
  open_view();
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "correction " << r.correction << " interval " << r.interval);
    set_correction(r.correction);
    registry->set_param_bool(10504, r.interval);
    press(40, 40);
    for (int i = 1; i <= 5; ++i) move(40 + 4 * i, 40 + i);
    release(60, 45);
    EXPECT_EQ(recorded_points(), r.golden);
    press(20, 100);
    for (int i = 1; i <= 12; ++i) move(20 + 15 * i, 100 + (i % 2) * 10);
    release(200, 100);
    EXPECT_EQ(recorded_points(), r.zigzag);
  }
}

TEST_F(FreehandStroke, TheCorrectionIntervalFollowsScaleQualityAndSwitch) {
  struct row {
    double scale;
    int quality;  // brush value 44
    bool on;      // the menu's correction switch
    int interval;
  };
  const row rows[] = {
      {1.0, 1, true, 6},   // entry index 13 / 2
      {2.0, 1, true, 6},   // scales above 1 count as 1
      {0.5, 1, true, 13},  // 13 / (2 × 0.5)
      {0.25, 1, true, 26},
      {1.0, 5, true, 3},   // halved
      {1.0, 10, true, 0},  // every pass is a full pass
      {1.0, 1, false, 0},  // the switch off
  };
  open_view();
  cv()->get_tablet()->entry_index = 13;
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.scale << " " << r.quality << " " << r.on);
    cv()->scale = r.scale;
    brush.params[44].value_i32 = r.quality;
    registry->set_param_bool(10504, r.on);
    EXPECT_EQ(cv()->correction_interval(), r.interval);
  }
}

TEST_F(FreehandStroke, APenStrokeTakesPressuresAndAnglesFromThePackets) {
  open_view();
  set_correction(false);
  use_pen();
  for (bool vector : {false, true}) {
    SCOPED_TRACE(vector ? "vector layer" : "raster layer");
    layer->vector_layer = vector;
    const std::vector<unsigned char> before = layer_bytes();
    const int records = pic->undo_stack.size();
    press(40, 40);
    pen_sample(40, 40, 4000, 100, 800);
    pen_sample(50, 40, 4000, 200, 700);
    move(50, 40);
    pen_sample(60, 40, 4000, 300, 600);
    pen_sample(70, 40, 0, 400, 500);  // lifted: not drawn
    release(70, 40);
    EXPECT_EQ(engine->pen_azimuth_, 300);
    EXPECT_EQ(engine->pen_altitude_, 600);
    EXPECT_EQ(pic->undo_stack.size(), records + 1);
    if (!vector) {
      // A vector layer keeps its pixels in the stroke's object.
      EXPECT_GT(alpha_at(55, 40), 0);
      pic->undo();
      EXPECT_EQ(layer_bytes(), before);
      continue;
    }
    std::vector<double> pressures;
    for (const std::string& p : recorded_points()) pressures.push_back(std::stod(p.substr(p.rfind(',') + 1)));
    ASSERT_GE(pressures.size(), 3u);
    EXPECT_EQ(pressures.front(), 0);
    EXPECT_EQ(pressures.back(), 0);  // the release's own value
    for (size_t i = 1; i + 1 < pressures.size(); ++i) {
      EXPECT_NE(pressures[i], 4095) << i;  // no mouse samples
      EXPECT_GT(pressures[i], 0) << i;
    }
  }
}

TEST_F(FreehandStroke, ThePensEraserEndSwitchesTheTool) {
  struct row {
    int16_t tool, effective;
  };
  for (const row r : {row{tool_brush, tool_eraser}, row{tool_select_brush, tool_select_eraser}}) {
    SCOPED_TRACE(r.tool);
    open_view();
    use_pen();
    use_tool(r.tool);
    pen_sample(30, 30, 0, 0, 900, 0x10);
    move(30, 30, Qt::NoButton);
    EXPECT_EQ(get_current_tool_id(), r.effective);
    pen_sample(31, 30, 0, 0, 900, 0);
    move(31, 30, Qt::NoButton);
    EXPECT_EQ(get_current_tool_id(), r.tool);
    view.reset();
  }
}

TEST_F(FreehandStroke, ShiftDrawsALineFromThePreviousStrokesEnd) {
  open_view();
  drag(40, 40, 60, 40);
  const int records = pic->undo_stack.size();
  ASSERT_EQ(alpha_at(100, 100), 0);
  registry->set_param_bool(line_eraser_param, false);
  key_state.shift = true;
  press(160, 160);
  EXPECT_FALSE(cv()->stroke_active);
  EXPECT_EQ(pic->command_id, 0);
  move(170, 160);
  release(170, 160);
  key_state.shift = false;
  EXPECT_GT(alpha_at(110, 100), 0);  // half way from (60, 40) to (160, 160)
  EXPECT_EQ(alpha_at(170, 160), 0);  // the drag after the line draws nothing
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(tool_data->last_stroke.x, 160);
  EXPECT_EQ(tool_data->last_stroke.y, 160);

  // With the line eraser on (its default), Shift starts an ordinary stroke.
  registry->set_param_bool(line_eraser_param, true);
  key_state.shift = true;
  press(40, 160);
  EXPECT_TRUE(cv()->stroke_active);
  release(40, 160);
  key_state.shift = false;
  EXPECT_EQ(alpha_at(100, 160), 0);
  EXPECT_EQ(alpha_at(100, 100), 0);  // and no line from (160, 160)
}

// Shift held as the program hears it, with the line eraser on (its
// default): the brush in freehand mode is the line eraser, and a straight
// drag across two lines erases the first it meets along the drag and leaves
// the other. Let go, it is the brush again.
TEST_F(FreehandStroke, ShiftMakesTheFreehandBrushTheLineEraser) {
  open_view();
  drag(20, 60, 220, 60);
  drag(20, 120, 220, 120);
  ASSERT_GT(alpha_at(40, 60), 100);
  hold_key(16, true);
  EXPECT_EQ(get_current_tool_id(), tool_eraser);
  const int a0 = alpha_at(120, 60), b0 = alpha_at(120, 120), far = alpha_at(40, 60);
  drag(120, 40, 120, 140);
  hold_key(16, false);
  EXPECT_EQ(get_current_tool_id(), tool_brush);
  EXPECT_LT(alpha_at(120, 60), a0 / 4) << "the first line crossed is erased along the drag";
  EXPECT_EQ(alpha_at(120, 120), b0) << "the line eraser takes one line only";
  EXPECT_EQ(alpha_at(40, 60), far) << "and only where it went";
}

TEST_F(FreehandStroke, TheAirbrushTimerLivesOnlyInAnAirbrushStroke) {
  open_view();
  for (int type : {1, 2}) {
    SCOPED_TRACE(type);
    brush.params[bp::type].value_i32 = type;
    press(40, 40);
    EXPECT_EQ(cv()->tools->airbrush_timer != nullptr, type == 2);
    move(50, 40);
    EXPECT_EQ(cv()->tools->airbrush_timer != nullptr, type == 2);
    release(50, 40);
    EXPECT_EQ(cv()->tools->airbrush_timer, nullptr);
  }
}

TEST_F(FreehandStroke, TheVectorToolsFittedStrokePaintsTheTracedCurveAtRelease) {
  open_view();
  use_tool(tool_vector);
  vector_mode = 7;
  const int records = pic->undo_stack.size();
  // A quarter circle about (120, 150), radius 80.
  press(40, 150);
  EXPECT_TRUE(cv()->stroke_active);
  for (int i = 1; i <= 20; ++i) {
    const double a = std::numbers::pi / 2 * i / 20;
    move(int(std::lround(120 - 80 * std::cos(a))), int(std::lround(150 - 80 * std::sin(a))));
    // Nothing is painted before the release.
    if (i == 10) { EXPECT_EQ(pic->undo_stack.size(), records); }
  }
  release(120, 70);
  EXPECT_FALSE(cv()->stroke_active);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(pic->command_id, 0);
  EXPECT_TRUE(cv()->tools->tracer->points().empty());
  // On the arc, not on its chord.
  const double m = std::numbers::pi / 4;
  int on_arc = 0;
  for (int d = -2; d <= 2; ++d)
    on_arc = std::max(on_arc, alpha_at(int(std::lround(120 - 80 * std::cos(m))) + d,
                                       int(std::lround(150 - 80 * std::sin(m))) + d));
  EXPECT_GT(on_arc, 0);
  EXPECT_EQ(alpha_at(80, 110), 0);
  vector_mode = 6;
}

TEST_F(FreehandStroke, PenPacketsWhosePressureTruncatesToZeroDoNotReachTheTracer) {
  open_view();
  use_pen();
  set_correction(false);
  use_tool(tool_vector);
  vector_mode = 7;
  press(40, 40);
  pen_sample(40, 40, 0.5);  // each a raw pressure of 1: 1 × 4096 / 4096 − 1 = 0
  pen_sample(50, 40, 0.5);
  pen_sample(60, 40, 0.5);
  cv()->get_tablet()->hold_back = false;
  move(60, 40);
  EXPECT_EQ(cv()->get_tablet()->read_pos, 3);  // every packet was handed out
  EXPECT_TRUE(cv()->tools->tracer->points().empty());
  // A packet with pressure reaches it with its pressure truncated.
  pen_sample(70, 40, 2000);
  cv()->get_tablet()->hold_back = false;
  move(70, 40);
  const auto& points = cv()->tools->tracer->points();
  ASSERT_FALSE(points.empty());
  EXPECT_GT(points.back()->pressure, 0);
  EXPECT_EQ(points.back()->pressure, std::trunc(points.back()->pressure));
  release(70, 40);
  vector_mode = 6;
}

}  // namespace
}  // namespace paint::test

// Vector strokes with undo through the real brush engine: a stroke on a
// vector layer taken off and drawn again, erased, and given new geometry,
// always keeping its stroke record; replays and transforms cost the history
// nothing but their own record, also when the undo stack is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_engine_source.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "brush_test_util.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/undo/undo_paint_data.h"
#include "picture/undo/undo_settings.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "picture/undo/vec_records.h"
#include "platform/core/errors.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

struct push_counter : PicListener {
  push_counter() : PicListener("pushes") {}
  void undo_pushed() override { pushes++; }
  int pushes = 0;
};

struct sample {
  double x, y, p;
};

class VecUndoTest : public ::testing::Test {
protected:
  VecUndoTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    settings = services.add(std::make_unique<c_undo_settings>());
    colors = static_cast<test::test_colors*>(services.add<c_color_mgr>(std::make_unique<test::test_colors>()));
    mgr = std::make_unique<c_brush_mgr>();
    brush.set_size(9, false);
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    services.add<c_cbrush_engine_source>(std::make_unique<c_brush_engine_source>());
    // The dab walk carries its distance from one stroke into the next, so a
    // stroke painted again matches its first painting only when both start
    // alike: in stamp mode every stroke starts with a dab at its first sample.
    engine->stamp = true;
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    layer->vector_layer = 1;
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    pic->add_listener(&pushes);
  }
  ~VecUndoTest() override {
    pic.reset();
    services.remove<c_cbrush_engine_source>();
    services.remove<BrushEngine>();
    mgr.reset();
  }

  // A wavy line of n samples from (x, y) with a pressure ramp.
  static std::vector<sample> line(double x, double y, int n = 24, double wave = 12) {
    std::vector<sample> s;
    for (int i = 0; i < n; ++i) s.push_back({x + i * 3.0, y + wave * std::sin(i * 0.3), 600.0 + i * 140});
    return s;
  }

  // One live stroke; returns the stroke record it left on the current layer.
  c_pen_points* stroke(const std::vector<sample>& s, Rgb color = Rgb(200, 40, 10)) {
    colors->current = color;
    engine->begin_paint(pic.get(), nullptr, 2);
    for (size_t i = 0; i < s.size(); ++i) {
      const double t = double(i) * 8;
      if (i == 0) engine->stroke_begin(s[i].x, s[i].y, s[i].p, t);
      else if (i + 1 == s.size()) engine->stroke_end(s[i].x, s[i].y, s[i].p, t);
      else engine->stroke_move(s[i].x, s[i].y, s[i].p, t);
    }
    engine->end_paint();
    ptrvector<c_pen_points>& strokes = pic->current_layer->pen_strokes;
    return strokes.empty() ? nullptr : strokes.back();
  }

  // The pixels of a grid at canvas offset (x, y) over the whole canvas, B, G,
  // R, A (transparent as zeros).
  std::vector<uint8_t> grid_pixels(const ImageObject& object) const {
    std::vector<uint8_t> out(size_t(pic->width) * pic->height * 4, 0);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        uint8_t px[4];
        vec_object_pixel(px, object, x, y);
        if (px[3]) std::memcpy(&out[(size_t(y) * pic->width + x) * 4], px, 4);
      }
    return out;
  }
  std::vector<uint8_t> raster(Layer* l) const {
    std::vector<uint8_t> out(size_t(pic->width) * pic->height * 4, 0);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        t_tile_r<64, 4> view(l->get_tile(x / 64, y / 64));
        if (!view.data) continue;
        const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * 4;
        if (p[3]) std::memcpy(&out[(size_t(y) * pic->width + x) * 4], p, 4);
      }
    return out;
  }
  std::vector<uint8_t> object_pixels(c_pen_points* s) const {
    return s->object ? grid_pixels(*s->object) : std::vector<uint8_t>();
  }

  static std::vector<double> coords(const c_pen_points* s) {
    std::vector<double> out;
    for (int i = 0; i < s->points.size(); ++i) {
      out.push_back(s->points[i]->x);
      out.push_back(s->points[i]->y);
      out.push_back(s->points[i]->pressure);
    }
    return out;
  }

  static std::vector<UndoData*> records_of(const ptrvector<UndoData>& stack) {
    std::vector<UndoData*> out;
    for (int i = 0; i < stack.size(); ++i) out.push_back(stack[i]);
    return out;
  }

  // The layer's objects are exactly those of its strokes, each once.
  void expect_objects_match_strokes(Layer* l) {
    ASSERT_EQ(l->image->objects.size(), l->pen_strokes.size());
    for (int i = 0; i < l->pen_strokes.size(); ++i) {
      c_pen_points* s = l->pen_strokes[i];
      ASSERT_NE(s->object, nullptr);
      EXPECT_GE(l->image->objects.index_of(s->object), 0);
    }
  }

  // A path of one straight segment from (x0, y) to (x1, y), every value of
  // both items the pressure (owned by the caller).
  static vec::Path* straight_path(double x0, double x1, double y, double pressure) {
    auto* path = new vec::Path;
    for (double x : {x0, x1}) {
      auto* item = new vec::c_path_item;
      item->anchor = item->in_handle = item->out_handle = {x, y};
      item->anchor_pressure = pressure;
      for (double& p : item->pressure_samples) p = pressure;
      path->items.push_back(item);
    }
    return path;
  }

  // A holder carrying the stroke's points moved by (dx, dy).
  static std::unique_ptr<c_pen_points> moved_copy(const c_pen_points* s, double dx, double dy) {
    auto h = std::make_unique<c_pen_points>();
    for (int i = 0; i < s->points.size(); ++i) {
      const c_pen_point* p = s->points[i];
      h->points.push_back(new c_pen_point(p->x + dx, p->y + dy, p->pressure, p->time));
      h->points2.push_back(new c_pen_point(p->x + dx, p->y + dy, p->pressure, p->time));
    }
    return h;
  }

  c_services services;
  c_undo_settings* settings = nullptr;
  test::test_colors* colors = nullptr;
  test::temp_program_folder folder{"vec_undo"};
  c_brush brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  push_counter pushes;
};

TEST_F(VecUndoTest, AStrokeOnAVectorLayerLivesInItsObject) {
  const std::vector<uint8_t> empty = raster(layer);
  for (int n : {4, 24, -24}) {
    SCOPED_TRACE(n);
    // Without curve interpolation the dabs reach the work surface as the
    // samples come, not when the stroke ends.
    brush.set_interpolate_bezier(n > 0, false);
    n = std::abs(n);
    c_pen_points* s = stroke(line(20, 40, n));
    ASSERT_NE(s->object, nullptr);
    EXPECT_EQ(raster(layer), empty);
    const std::vector<uint8_t> drawn = object_pixels(s);
    EXPECT_NE(std::count_if(drawn.begin(), drawn.end(), [](uint8_t v) { return v != 0; }), 0);
  }
}


TEST_F(VecUndoTest, UndoAndRedoKeepTheSameStrokeRecords) {
  c_pen_points* first = stroke(line(20, 30));
  c_pen_points* second = stroke(line(40, 80), Rgb(10, 90, 200));
  const std::vector<uint8_t> first_pixels = object_pixels(first), second_pixels = object_pixels(second);
  const std::vector<double> first_points = coords(first), second_points = coords(second);
  const std::vector<uint8_t> empty_raster = raster(layer);
  const int records = pic->undo_stack.size();
  const int pushed = pushes.pushes;

  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  EXPECT_EQ(layer->image->objects.size(), 0);
  EXPECT_EQ(first->object, nullptr);
  ASSERT_EQ(pic->redo_stack.size(), 2);
  auto* held = undo_record_as<c_redo_vec_brush>(pic->redo_stack.back());
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->stroke, first);
  UndoData* below = pic->redo_stack[0];
  EXPECT_EQ(undo_record_as<c_redo_vec_brush>(below)->stroke, second);

  EXPECT_EQ(pic->redo(), 33);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0], first);
  EXPECT_EQ(coords(first), first_points);
  EXPECT_EQ(object_pixels(first), first_pixels);
  // The redo stack is as it was apart from the applied record.
  ASSERT_EQ(pic->redo_stack.size(), 1);
  EXPECT_EQ(pic->redo_stack[0], below);
  EXPECT_EQ(pic->redo(), 33);
  EXPECT_EQ(layer->pen_strokes[1], second);
  EXPECT_EQ(coords(second), second_points);
  EXPECT_EQ(object_pixels(second), second_pixels);
  EXPECT_EQ(raster(layer), empty_raster);
  expect_objects_match_strokes(layer);

  // Redone strokes are undone by the records redo left (kind 32).
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_EQ(pic->undo(), 32);
  EXPECT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(pic->redo(), 33);
  EXPECT_EQ(layer->pen_strokes.back(), second);
  EXPECT_EQ(object_pixels(second), second_pixels);
  EXPECT_EQ(pushes.pushes, pushed);  // undo and redo announce no push
}

TEST_F(VecUndoTest, AReplayLeavesBothStacksUntouchedEvenWhenTheStackIsFull) {
  settings->undo_limit = 5;
  std::vector<c_pen_points*> strokes;
  for (int i = 0; i < 8; ++i) strokes.push_back(stroke(line(10 + i * 5, 20 + i * 10)));
  pic->undo();  // one record on the redo stack
  settings->undo_limit = 4;  // the stack is over its limit: the next push trims
  ASSERT_EQ(pic->undo_stack.size(), settings->undo_limit + 1);
  const std::vector<uint8_t> drawn = object_pixels(strokes[3]);
  const std::vector<double> points = coords(strokes[3]);
  std::unique_ptr<c_redo_vec_brush> off(take_vec_stroke_off(pic.get(), layer, strokes[3]));
  ASSERT_EQ(off->stroke, strokes[3]);
  off->stroke = nullptr;

  const std::vector<UndoData*> undo_before = records_of(pic->undo_stack);
  const std::vector<UndoData*> redo_before = records_of(pic->redo_stack);
  const int pushed = pushes.pushes;
  std::unique_ptr<c_undo_vec_brush> back(pic->replay_vec_brush(engine, layer, strokes[3]));
  EXPECT_EQ(records_of(pic->undo_stack), undo_before);
  EXPECT_EQ(records_of(pic->redo_stack), redo_before);
  EXPECT_EQ(pushes.pushes, pushed);
  EXPECT_EQ(pic->undo_suspended, 0);
  EXPECT_EQ(back->stroke, strokes[3]);
  EXPECT_EQ(back->layer, layer);
  EXPECT_EQ(layer->pen_strokes.back(), strokes[3]);
  EXPECT_EQ(coords(strokes[3]), points);
  EXPECT_EQ(object_pixels(strokes[3]), drawn);
  expect_objects_match_strokes(layer);

  // A transform on the full stack pushes its own record: the push drops the
  // oldest record, and only that one.
  std::unique_ptr<c_pen_points> holder = moved_copy(strokes[3], 30, 5);
  pic->transform_vec_brush(engine, layer, nullptr, strokes[3], holder.release());
  ASSERT_EQ(pic->undo_stack.size(), int(undo_before.size()));
  for (size_t i = 1; i < undo_before.size(); ++i) EXPECT_EQ(pic->undo_stack[int(i) - 1], undo_before[i]);
  EXPECT_EQ(pic->undo_stack.back()->kind, 34);
  EXPECT_TRUE(pic->redo_stack.empty());
  EXPECT_EQ(pushes.pushes, pushed + 1);
}

TEST_F(VecUndoTest, ATransformMovesTheStrokeAndUndoBringsItBackBitExactly) {
  c_pen_points* s = stroke(line(20, 40));
  const std::vector<uint8_t> before = object_pixels(s);
  const std::vector<double> points = coords(s);
  std::unique_ptr<c_pen_points> holder = moved_copy(s, 40, 20);
  const std::vector<double> moved_points = coords(holder.get());
  pic->transform_vec_brush(engine, layer, nullptr, s, holder.release());
  EXPECT_EQ(pic->command_id, 0);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0], s);
  EXPECT_EQ(coords(s), moved_points);
  const std::vector<uint8_t> moved = object_pixels(s);
  // The same dabs, 40 pixels right and 20 down.
  for (int y = 0; y + 20 < pic->height; ++y)
    for (int x = 0; x + 40 < pic->width; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(moved[((size_t(y) + 20) * pic->width + x + 40) * 4 + c],
                  before[(size_t(y) * pic->width + x) * 4 + c]);
  auto* record = undo_record_as<c_undo_vec_brush_transform>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->stroke, s);
  EXPECT_EQ(coords(record->holder), points);

  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(pic->undo(), 34);
    EXPECT_EQ(layer->pen_strokes[0], s);
    EXPECT_EQ(coords(s), points);
    EXPECT_EQ(object_pixels(s), before);
    EXPECT_EQ(pic->redo(), 34);
    EXPECT_EQ(coords(s), moved_points);
    EXPECT_EQ(object_pixels(s), moved);
    expect_objects_match_strokes(layer);
  }
}

TEST_F(VecUndoTest, ErasingAStrokeWithUndo) {
  c_pen_points* a = stroke(line(20, 40));
  c_pen_points* b = stroke(line(30, 70));
  const std::vector<uint8_t> drawn = object_pixels(a);
  pic->redo_vec_brush(layer, a);
  EXPECT_EQ(pic->command_id, 0);
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(layer->pen_strokes[0], b);
  EXPECT_EQ(pic->undo_stack.back()->kind, 33);
  expect_objects_match_strokes(layer);
  EXPECT_EQ(pic->undo(), 33);  // draws it again
  EXPECT_EQ(layer->pen_strokes.back(), a);
  EXPECT_EQ(object_pixels(a), drawn);
  EXPECT_EQ(pic->redo(), 32);  // erases it again
  EXPECT_EQ(layer->pen_strokes.size(), 1);
  EXPECT_EQ(a->object, nullptr);
}

TEST_F(VecUndoTest, AStrokeOffItsLayerIsRedrawnOnItsLayer) {
  c_pen_points* s = stroke(line(20, 40));
  const std::vector<uint8_t> drawn = object_pixels(s);
  pic->undo();
  Layer* other = pic->layers->new_layer(1);
  other->vector_layer = 1;
  pic->rebuild_layer_tree();
  pic->set_current_layer(other);
  EXPECT_EQ(pic->redo(), 33);
  EXPECT_EQ(pic->current_layer, layer);
  EXPECT_EQ(layer->pen_strokes.back(), s);
  EXPECT_EQ(other->pen_strokes.size(), 0);
  EXPECT_EQ(object_pixels(s), drawn);
  // A transform undone while another layer is current repaints on the
  // stroke's layer too.
  pic->transform_vec_brush(engine, layer, nullptr, s, moved_copy(s, 5, 5).release());
  pic->set_current_layer(other);
  EXPECT_EQ(pic->undo(), 34);
  EXPECT_EQ(object_pixels(s), drawn);
  EXPECT_EQ(other->image->objects.size(), 0);
  expect_objects_match_strokes(layer);
}

TEST_F(VecUndoTest, AReplayThatRecordsNoStrokeFailsAndTakesItsPaintBack) {
  c_pen_points* s = stroke(line(20, 40));
  std::unique_ptr<c_redo_vec_brush> off(take_vec_stroke_off(pic.get(), layer, s));
  const std::vector<UndoData*> undo_before = records_of(pic->undo_stack);
  layer->vector_layer = 0;  // the engine paints the raster and records nothing
  const std::vector<uint8_t> before = raster(layer);
  try {
    std::unique_ptr<c_undo_vec_brush> r(pic->replay_vec_brush(engine, layer, s));
    ADD_FAILURE() << "replay went ahead";
  } catch (const kv_error& e) {
    EXPECT_STREQ(e.what(), "error");
  }
  EXPECT_EQ(raster(layer), before);
  EXPECT_EQ(records_of(pic->undo_stack), undo_before);
  EXPECT_EQ(pic->undo_suspended, 0);
  EXPECT_EQ(layer->pen_strokes.size(), 0);
  // Without an engine nothing is tried.
  layer->vector_layer = 1;
  EXPECT_THROW(std::unique_ptr<c_undo_vec_brush>(pic->replay_vec_brush(nullptr, layer, s)), kv_error);
}

TEST_F(VecUndoTest, ReplacingAStrokesPathBrushAndColourIsUndone) {
  c_pen_points* s = stroke(line(20, 40));
  c_brush* old_brush = s->brush;
  const uint16_t old_color[3] = {s->color[0], s->color[1], s->color[2]};
  vec::Path* path = straight_path(30, 150, 60, 3000);
  auto* thick = new c_brush;
  thick->assign(brush);
  thick->set_size(15, false);
  const uint16_t blue[3] = {255 << 8, 0, 0};
  std::unique_ptr<c_undo_vec_transform3> record(
      pic->replace_vec_stroke(layer, s, path, thick, [](c_brush* b) { delete b; }, blue));
  EXPECT_EQ(s->path, path);
  EXPECT_EQ(s->brush, thick);
  EXPECT_EQ(s->color[0], 255 << 8);
  EXPECT_EQ(record->brush, old_brush);
  EXPECT_EQ(record->path, nullptr);
  EXPECT_EQ(record->color[2], old_color[2]);
  ASSERT_NE(s->object, nullptr);
  uint8_t px[4];
  vec_object_pixel(px, *s->object, 90, 60);  // R, G, B, A: drawn from the path in blue
  EXPECT_GT(px[3], 0);
  EXPECT_GT(px[2], px[0]);
  expect_objects_match_strokes(layer);

  pic->push_undo(record.release());
  EXPECT_EQ(pic->undo(), 35);
  EXPECT_EQ(s->path, nullptr);
  EXPECT_EQ(s->brush, old_brush);
  EXPECT_EQ(s->color[2], old_color[2]);
  EXPECT_EQ(pic->redo(), 35);
  EXPECT_EQ(s->path, path);
  EXPECT_EQ(s->brush, thick);
  expect_objects_match_strokes(layer);
}

TEST_F(VecUndoTest, APathStrokeIsRepaintedInItsOwnColour) {
  // These take the colour manager's colour rather than the engine's alone.
  struct brush_case {
    const char* what;
    int mix_mode, type;
  };
  const brush_case cases[] = {{"mix mode 2", 2, 1}, {"particle type", 0, 11}};
  for (const brush_case& c : cases) {
    SCOPED_TRACE(c.what);
    brush.set_mix_mode(c.mix_mode, false);
    brush.params[22].value_i32 = c.type;
    c_pen_points* s = stroke(line(20, 40));
    vec::Path* path = straight_path(30, 150, 60, 4096);
    auto* own = new c_brush;
    own->assign(brush);
    own->set_size(15, false);
    own->set_mix_mode(c.mix_mode, false);
    own->params[22].value_i32 = c.type;
    const Rgb green(0, 200, 0);
    colors->current = green;
    colors->made_current.clear();
    const uint16_t red[3] = {0, 0, 230 << 8};  // blue, green, red
    pic->push_undo(pic->replace_vec_stroke(layer, s, path, own, [](c_brush* b) { delete b; }, red));
    // Repainted by the record and by its undo and redo: red each time, and
    // the current colour is green again afterwards.
    for (int step = 0; step < 3; ++step) {
      if (step == 1) {  // the path is gone until the redo
        EXPECT_EQ(pic->undo(), 35);
        colors->made_current.clear();
        continue;
      }
      if (step == 2) {
        EXPECT_EQ(pic->redo(), 35);
      }
      ASSERT_NE(s->object, nullptr);
      uint8_t px[4];  // R, G, B, A
      vec_object_pixel(px, *s->object, 90, 60);
      EXPECT_GT(px[3], 0) << step;
      EXPECT_GT(px[0], px[1]) << step;
      EXPECT_EQ(colors->current.g, 200) << step;
      EXPECT_EQ(colors->made_current.empty() ? 0 : colors->made_current.front().r, 230) << step;
      colors->made_current.clear();
    }
  }
}

void throwing_kernel(kernel_row&) { throw_error("error"); }

// A replay paints with the stroke's own brush, which is freed with the stroke
// when its picture closes (or an undo record drops it). Whatever way a replay
// ends, the engine must not keep that brush: its idle refresh and the next
// stroke on another picture read what the engine keeps.
TEST_F(VecUndoTest, NoReplayLeavesTheEngineHoldingTheStrokesBrush) {
  struct replay_case {
    const char* what;
    bool restyle;  // a new brush from the path (else the stroke's samples redone)
    bool fails;    // the stroke's brush paints with a failing kernel
  };
  const replay_case cases[] = {
      {"restyled", true, false},
      {"restyle fails", true, true},
      {"redone", false, false},
      {"redo fails", false, true},
  };
  for (const replay_case& c : cases) {
    SCOPED_TRACE(c.what);
    c_pen_points* s = stroke(line(20, 40));
    ASSERT_NE(s, nullptr);
    if (c.restyle) {
      auto* own = new c_brush;
      own->assign(brush);
      own->set_size(15, false);
      if (c.fails) own->kernel1 = throwing_kernel;
      const uint16_t red[3] = {0, 0, 230 << 8};
      auto restyle = [&] {
        pic->edit_vec_stroke(layer, s, straight_path(30, 150, 60, 3000), own, [](c_brush* b) { delete b; }, red);
      };
      if (c.fails)
        EXPECT_THROW(restyle(), kv_error);
      else
        restyle();
    } else {
      ASSERT_EQ(pic->undo(), 5);
      if (c.fails) s->brush->kernel1 = throwing_kernel;
      if (c.fails)
        EXPECT_THROW(pic->redo(), kv_error);
      else
        EXPECT_EQ(pic->redo(), 33);
    }
    EXPECT_EQ(engine->picture(), nullptr);
    EXPECT_EQ(engine->current_brush(), &brush) << "the current brush again, not the stroke's";
    EXPECT_EQ(mgr->current_brush(), &brush);
    for (int i = 0; i < engine->brush_types.size(); ++i) EXPECT_EQ(engine->brush_types[i]->brush, nullptr) << i;

    // The picture closes with the stroke; the idle refresh and a stroke on a
    // new picture follow.
    pic.reset();
    brush_engine_idle_update();
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    layer->vector_layer = 1;
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    c_pen_points* next = stroke(line(30, 50));
    ASSERT_NE(next, nullptr);
    const std::vector<uint8_t> painted = object_pixels(next);
    EXPECT_TRUE(std::any_of(painted.begin(), painted.end(), [](uint8_t v) { return v != 0; }));
  }
}

// Random strokes, erasures, transforms and replays with undo and redo under a
// changing undo limit. After every step the stacks hold the records the undo
// rules say, the layer holds exactly the strokes in effect, each with the
// geometry in effect, and each stroke's object has the very pixels it had when
// that geometry was first painted.
class VecUndoRandomTest : public VecUndoTest {
protected:
  enum { paint_token, erase_token, transform_token };
  struct token {
    int type, stroke, kind;
    int geometry_a = -1, geometry_b = -1;  // transforms
  };
  struct stroke_state {
    c_pen_points* record;
    bool on;
    int geometry;
  };
  struct geometry {
    std::vector<double> points;
    uint64_t pixels;
  };

  // The object's non-transparent pixels with their canvas positions.
  static uint64_t object_hash(const c_vec_object* object) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    const Tiles& grid = *object->tiles;
    for (int row = 0; row < grid.rows; ++row)
      for (int col = 0; col < grid.columns; ++col) {
        t_tile_r<64, 4> view(grid.tile_at(col, row));
        if (!view.data) continue;
        for (int i = 0; i < 64 * 64; ++i) {
          const uint8_t* p = view.data + i * 4;
          if (!p[3]) continue;
          mix((uint64_t(col * 64 + i % 64 + object->x) << 40) ^ (uint64_t(row * 64 + i / 64 + object->y) << 20));
          mix(uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | uint64_t(p[3]) << 24);
        }
      }
    return h;
  }

  static int inverse_kind(int kind) { return kind == 34 ? 34 : kind == 33 ? 32 : 33; }

  int learn(c_pen_points* s) {
    geometries.push_back({coords(s), object_hash(s->object)});
    return int(geometries.size()) - 1;
  }

  void push_token(token t) {
    while (int(undo.size()) > settings->undo_limit) undo.pop_front();
    tokens.push_back(t);
    undo.push_back(int(tokens.size()) - 1);
    redo.clear();
  }

  // Applies the top token of one model stack to the model; its kind, or 0.
  int step(std::deque<int>& from, std::deque<int>& to) {
    if (from.empty() || from.back() < 0) return 0;
    token& t = tokens[from.back()];
    from.pop_back();
    stroke_state& s = strokes[t.stroke];
    if (t.type == transform_token)
      s.geometry = s.geometry == t.geometry_a ? t.geometry_b : t.geometry_a;
    else if (t.kind == 5 || t.kind == 32)
      s.on = false;
    else
      s.on = true;
    const int kind = t.kind;
    t.kind = inverse_kind(t.kind);
    to.push_back(int(&t - tokens.data()));
    return kind;
  }

  void check_state() {
    ASSERT_EQ(pic->undo_stack.size(), int(undo.size()));
    ASSERT_EQ(pic->redo_stack.size(), int(redo.size()));
    for (int i = 0; i < int(undo.size()); ++i)
      ASSERT_EQ(pic->undo_stack[i]->kind, undo[i] < 0 ? 0 : tokens[undo[i]].kind) << i;
    for (int i = 0; i < int(redo.size()); ++i) ASSERT_EQ(pic->redo_stack[i]->kind, tokens[redo[i]].kind) << i;
    ASSERT_EQ(pic->undo_suspended, 0);
    int on = 0;
    for (const stroke_state& s : strokes) {
      if (!s.on) continue;
      ++on;
      ASSERT_TRUE(layer_has_pen_points(layer, s.record));
      ASSERT_NE(s.record->object, nullptr);
      ASSERT_EQ(coords(s.record), geometries[s.geometry].points);
      ASSERT_EQ(object_hash(s.record->object), geometries[s.geometry].pixels);
    }
    ASSERT_EQ(layer->pen_strokes.size(), on);
    expect_objects_match_strokes(layer);
    ASSERT_EQ(raster(layer), empty_raster);
  }

  // A stroke on the layer chosen at random, or -1.
  int pick_on(std::mt19937& rng) {
    std::vector<int> on;
    for (int i = 0; i < int(strokes.size()); ++i)
      if (strokes[i].on) on.push_back(i);
    if (on.empty()) return -1;
    return on[std::uniform_int_distribution<int>(0, int(on.size()) - 1)(rng)];
  }

  void run(uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    empty_raster = raster(layer);
    settings->undo_limit = 6;
    for (int step_no = 0; step_no < steps; ++step_no) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step_no));
      const int roll = pick(0, 99);
      const int chosen = pick_on(rng);
      std::string action = "limit";
      if (roll < 30 && layer->pen_strokes.size() < 10) {
        action = "stroke";
        c_pen_points* s = stroke(line(pick(0, 120), pick(10, 110), pick(4, 20), pick(0, 15)),
                                 Rgb(uint8_t(pick(0, 255)), uint8_t(pick(0, 255)), uint8_t(pick(0, 255))));
        strokes.push_back({s, true, learn(s)});
        push_token({paint_token, int(strokes.size()) - 1, 5});
      } else if (roll < 40 && chosen >= 0) {
        action = "erase";
        pic->redo_vec_brush(layer, strokes[chosen].record);
        strokes[chosen].on = false;
        push_token({erase_token, chosen, 33});
      } else if (roll < 55 && chosen >= 0) {
        action = "transform";
        stroke_state& s = strokes[chosen];
        c_pen_points* holder = moved_copy(s.record, pick(-30, 30), pick(-20, 20)).release();
        pic->transform_vec_brush(engine, layer, nullptr, s.record, holder);
        const int before = s.geometry;
        s.geometry = learn(s.record);
        push_token({transform_token, chosen, 34, before, s.geometry});
      } else if (roll < 60 && chosen >= 0) {
        action = "replay";  // off and on again without history
        const std::vector<UndoData*> undo_before = records_of(pic->undo_stack);
        const std::vector<UndoData*> redo_before = records_of(pic->redo_stack);
        std::unique_ptr<c_redo_vec_brush> off(take_vec_stroke_off(pic.get(), layer, strokes[chosen].record));
        off->stroke = nullptr;
        std::unique_ptr<c_undo_vec_brush> on(pic->replay_vec_brush(engine, layer, strokes[chosen].record));
        ASSERT_EQ(records_of(pic->undo_stack), undo_before);
        ASSERT_EQ(records_of(pic->redo_stack), redo_before);
      } else if (roll < 78) {
        action = "undo";
        ASSERT_EQ(pic->undo(), step(undo, redo));
      } else if (roll < 96) {
        action = "redo";
        ASSERT_EQ(pic->redo(), step(redo, undo));
      } else {
        settings->undo_limit = pick(3, 8);
      }
      SCOPED_TRACE(action);
      actions[action]++;
      check_state();
      if (HasFatalFailure()) return;
    }
  }

  std::vector<token> tokens;
  std::deque<int> undo{-1}, redo;  // token numbers; -1 the sentinel
  std::vector<stroke_state> strokes;
  std::vector<geometry> geometries;
  std::vector<uint8_t> empty_raster;
  std::map<std::string, int> actions;
};

TEST_F(VecUndoRandomTest, TheLayerAlwaysHoldsTheStrokesInEffectBitExactly) {
  for (uint32_t seed : {11u, 12u, 13u}) {
    // A fresh picture per seed, with the engine as it is.
    pic->remove_listener(&pushes);
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 130);
    layer = pic->layers->new_layer(0);
    layer->vector_layer = 1;
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    tokens.clear();
    undo = {-1};
    redo.clear();
    strokes.clear();
    geometries.clear();
    run(seed, 150);
    if (HasFatalFailure()) return;
  }
  for (const char* a : {"stroke", "erase", "transform", "replay", "undo", "redo", "limit"})
    EXPECT_GT(actions[a], 10) << a;
}

}  // namespace
}  // namespace paint

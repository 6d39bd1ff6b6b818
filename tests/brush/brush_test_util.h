// Small fixtures shared by the brush tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/math/color.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/brush_settings.h"
#include "brush/ports/color_mgr.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "raster/tiles/services.h"
#include "platform/core/test_hooks.h"

namespace paint::test {

// Records every notification of the manager.
struct recording_ui : c_brush_ui {
  std::vector<int> codes;
  std::vector<std::pair<c_brush*, c_brush*>> switches;
  void param_changed(c_brush*, int16_t code) override { codes.push_back(code); }
  void current_brush_changed(c_brush* b, c_brush* old) override { switches.push_back({b, old}); }
};

// Tool parameters chosen by a test; installed while it lives.
struct test_settings : c_brush_settings {
  double max_size = 400;
  int set_count = 10;
  bool as_text = false;
  test_settings() { set_brush_settings(this); }
  ~test_settings() override { set_brush_settings(nullptr); }
  double max_brush_size() const override { return max_size; }
  int brush_set_count() const override { return set_count; }
  bool brush_sets_as_text() const override { return as_text; }
};

// A fresh program folder under the system's temporary folder, removed at the end.
struct temp_program_folder {
  scoped_test_hooks hooks;
  std::filesystem::path dir;
  explicit temp_program_folder(const std::string& tag) {
    dir = std::filesystem::temp_directory_path() /
          ("kv_brush_" + tag + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    test_hooks().program_folder = dir.string();
  }
  ~temp_program_folder() { std::filesystem::remove_all(dir); }
  std::string path(const std::string& rel) const { return (dir / rel).string(); }
};

// The drawing colour a test chooses (black unless it sets one) on white;
// every colour the program makes current is kept in order.
struct test_colors : c_color_mgr {
  Rgb current{0, 0, 0};
  std::vector<Rgb> made_current;
  Rgb get_select_color() const override { return current; }
  void set_select_color(Rgb c) override {
    current = c;
    made_current.push_back(c);
  }
  Rgb get_back_color() const override { return Rgb(255, 255, 255); }
  bool is_transparent_color() const override { return transparent; }
  uint8_t get_layer_mask_color() const override { return 255; }
  const c_mix_table& get_mix_table() const override { return table; }
  c_mix_table table;
  bool transparent = false;  // the transparent colour chosen: painting erases
};

// One pen sample of a recorded stroke.
struct pen_sample {
  double x, y, p, t;
};

// A pen stroke recorded at 125 samples a second: a wavy line with a pressure
// ramp, from (20, 50) about 150 pixels to the right.
inline std::vector<pen_sample> recorded_stroke() {
  std::vector<pen_sample> s;
  for (int i = 0; i < 60; ++i)
    s.push_back({20 + i * 2.5, 50 + 25 * std::sin(i * 0.12), std::min(4096.0, 300.0 + i * 90), i * 8.0});
  return s;
}

// Runs one paint operation of one stroke through the engine.
inline void paint_stroke(BrushEngine* engine, Pic* pic, const std::vector<pen_sample>& s) {
  engine->begin_paint(pic, nullptr, 2);
  for (size_t i = 0; i < s.size(); ++i) {
    if (i == 0) engine->stroke_begin(s[i].x, s[i].y, s[i].p, s[i].t);
    else if (i + 1 == s.size()) engine->stroke_end(s[i].x, s[i].y, s[i].p, s[i].t);
    else engine->stroke_move(s[i].x, s[i].y, s[i].p, s[i].t);
  }
  engine->end_paint();
}

// Raster services, the test colours, a fresh program folder, a brush manager
// whose current brush has the given size, the brush engine and a picture of
// w × h with one current layer. Fixtures derive from it and set the brush up.
struct engine_picture {
  engine_picture(const std::string& tag, double brush_size, int w, int h) : folder(tag) {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    colors = static_cast<test_colors*>(services.add<c_color_mgr>(std::make_unique<test_colors>()));
    mgr = std::make_unique<c_brush_mgr>();
    brush.set_size(brush_size, false);
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }
  ~engine_picture() {
    pic.reset();
    services.remove<BrushEngine>();
    mgr.reset();
  }
  engine_picture(const engine_picture&) = delete;
  engine_picture& operator=(const engine_picture&) = delete;

  c_services services;
  test_colors* colors = nullptr;
  temp_program_folder folder;
  c_brush brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
};

}  // namespace paint::test

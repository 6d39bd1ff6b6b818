// What the brush fuzz targets share: the services painting needs, made once
// for the process, and one short stroke painted with a brush read from the
// input, as choosing it from a brush set or pasting it would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "../brush_test_util.h"

namespace paint::fuzz {

struct brush_services {
  c_services services;
  test::test_colors* colors = nullptr;
  test::test_settings settings;
  c_brush_mgr* brushes = nullptr;
  c_brush* current = nullptr;
  BrushEngine* engine = nullptr;
  std::filesystem::path folder;  // the program folder; inputs are written here to be read as files
};

// Raster services, colours, settings, a brush manager whose tips and textures
// are the program's own (resources/, the fuzzing runs from the checkout) and
// the brush engine, kept for the life of the process. The program folder is
// the process's own temporary folder: what painting writes there (texture
// thumbnails) goes with it, and never reaches a folder other fuzz targets
// take for a program folder without settings.
inline brush_services& services() {
  static brush_services* made = [] {
    auto* s = new brush_services;
    s->folder = std::filesystem::temp_directory_path() / ("kv7_brush_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(s->folder);
    test_hooks().program_folder = s->folder.string();
    add_raster_services(s->services);
    s->services.add(std::make_unique<c_mode_flags>());
    s->colors = static_cast<test::test_colors*>(s->services.add<c_color_mgr>(std::make_unique<test::test_colors>()));
    s->brushes = new c_brush_mgr;
    s->brushes->add_bitmap_source("円", "resources/brush_bitmap/円.png", "/");
    s->brushes->add_bitmap_source("round_hard", "resources/brush_bitmap/round_hard.bmp", "/");
    s->brushes->add_bitmap_source("star", "resources/brush_bitmap/star.png", "/");
    s->brushes->add_bitmap_source("missing", "/nonexistent/missing.png", "/");
    s->brushes->add_texture("paper", "resources/texture/paper.png", "/");
    s->brushes->add_texture("missing", "/nonexistent/missing.png", "/");
    s->current = new c_brush;
    s->brushes->set_current_brush(s->current, false);
    s->engine = s->services.add(std::make_unique<BrushEngine>());
    return s;
  }();
  // The written inputs go when the fuzzer exits.
  static struct folder_remover {
    std::filesystem::path folder;
    ~folder_remover() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } remover{made->folder};
  return *made;
}

// The brush becomes the current brush's settings, as choosing it from a
// brush set does, and paints one short stroke on a small picture with
// pressure and time changing along it. Failures of the engine ("error") are
// the picture's to take back; anything else escapes to the fuzzer.
inline void paint_one_stroke(const c_custom_brush& brush) {
  brush_services& s = services();
  s.current->assign_from_custom(brush);
  // Short and on one tile: every dab is instrumented, and a longer stroke
  // reaches no other code. Five samples, since a curve is drawn up to the
  // sample before the latest.
  Pic pic(get_tile_mgr(), 64, 48);
  Layer* layer = pic.layers->new_layer(0);
  pic.rebuild_layer_tree();
  pic.current_layer = layer;
  constexpr int samples = 5;
  try {
    s.engine->begin_paint(&pic, nullptr, 2);
    for (int i = 0; i < samples; i++) {
      const double x = 12 + i * 10, y = 24 + ((i % 3) - 1) * 8, p = 600.0 + i * 870, t = 1000 + i * 9.0;
      if (i == 0)
        s.engine->stroke_begin(x, y, p, t);
      else if (i == samples - 1)
        s.engine->stroke_end(x, y, p, t);
      else
        s.engine->stroke_move(x, y, p, t);
    }
    s.engine->end_paint();
  } catch (const kv_error&) {
  }
}

// Writes the input under the given name in the fuzzing folder; its path.
inline std::string write_input(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (services().folder / name).string();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace paint::fuzz

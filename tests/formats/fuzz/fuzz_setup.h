// What the reader fuzz targets share: the services a reader needs, made once
// for the process, and loading one input as a picture that is then dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/tiles/services.h"
#include "../psd_emitter.h"

namespace paint::fuzz {

// Raster services and mode flags, kept for the life of the process.
inline c_services& make_services() {
  static c_services* services = [] {
    auto* s = new c_services;
    add_raster_services(*s);
    s->add(std::make_unique<c_mode_flags>());
    return s;
  }();
  return *services;
}

// A colour manager that keeps the colour it is given, as the application's does.
struct fuzz_colors : c_color_mgr {
  Rgb current{20, 40, 200};
  c_mix_table table;
  Rgb get_select_color() const override { return current; }
  Rgb get_back_color() const override { return Rgb(255, 255, 255); }
  void set_select_color(Rgb c) override { current = c; }
  bool is_transparent_color() const override { return false; }
  uint8_t get_layer_mask_color() const override { return 255; }
  const c_mix_table& get_mix_table() const override { return table; }
};

// The services above plus what painting stored strokes needs: a colour
// manager, a brush manager whose tips and textures are found by name (their
// files do not exist), and the brush engine. The current brush sprays by time,
// so the times of stored strokes reach the dab walk; it is small and sprays
// a dab every 5 ms, so that a stroke held still for a minute (the longest walk
// between two samples) costs thousands of small dabs rather than 60000.
inline void make_painting_services() {
  static bool made = [] {
    c_services& s = make_services();
    s.add<c_color_mgr>(std::make_unique<fuzz_colors>());
    auto* brushes = new c_brush_mgr;
    brushes->add_bitmap_source("round", "/nonexistent/round.png", "/");
    brushes->add_texture("paper", "/nonexistent/paper.png", "/");
    auto* spray = new c_brush;
    spray->set_size(2, false);
    spray->params[3].value_f64 = 500;  // the next dab after max(1, 500 × 1 × 0.01) ms
    spray->params[23].value_i32 = 1;
    brushes->set_current_brush(spray, false);
    s.add(std::make_unique<BrushEngine>());
    return true;
  }();
  (void)made;
}

// Canvases of more than 16 megapixels are valid but only cost time here. The
// PSD header (and the .kv one, laid out alike) gives height and width as
// big-endian words at offsets 14 and 18.
inline bool psd_canvas_too_large(const uint8_t* data, size_t size) {
  if (size < 22) return false;
  uint64_t h = uint64_t(data[14]) << 24 | data[15] << 16 | data[16] << 8 | data[17];
  uint64_t w = uint64_t(data[18]) << 24 | data[19] << 16 | data[20] << 8 | data[21];
  return w * h > (uint64_t(1) << 24);
}

// Reads the input with load, which must return a picture or fail with
// kv_error, and drops the picture.
inline int load_and_drop(const uint8_t* data, size_t size, Pic* (*load)(TileMgr*, c_read_stream*)) {
  make_services();
  auto stream = psdtest::stream_of(std::string(reinterpret_cast<const char*>(data), size));
  try {
    delete load(get_tile_mgr(), stream.get());
  } catch (const kv_error&) {
  }
  return 0;
}

}  // namespace paint::fuzz

// What the reader fuzz targets share: the services a reader needs, made once
// for the process, and loading one input as a picture that is then dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/services.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/services.h"
#include "../psd_emitter.h"

namespace paint::fuzz {

// Raster services and mode flags, kept for the life of the process.
inline void make_services() {
  static c_services* services = [] {
    auto* s = new c_services;
    add_raster_services(*s);
    s->add(std::make_unique<c_mode_flags>());
    return s;
  }();
  (void)services;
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

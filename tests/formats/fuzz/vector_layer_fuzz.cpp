// libFuzzer entry for the vector-layer file: any input must load whole,
// be refused or fail with the load message, without touching memory it does
// not own (`make fuzz`). There is no brush engine, so nothing is painted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/services.h"
#include "brush/brush_mgr.h"
#include "formats/vector_layer_file.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "raster/services.h"
#include "../psd_emitter.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static c_services* services = [] {
    auto* s = new c_services;
    add_raster_services(*s);
    s->add(std::make_unique<c_mode_flags>());
    // Tips and textures to be found by name (their files do not exist).
    auto* brushes = new c_brush_mgr;
    brushes->add_bitmap_source("round", "/nonexistent/round.png", "/");
    brushes->add_texture("paper", "/nonexistent/paper.png", "/");
    return s;
  }();
  (void)services;
  auto stream = psdtest::stream_of(std::string(reinterpret_cast<const char*>(data), size));
  Pic pic(get_tile_mgr(), 64, 48);
  Layer* layer = pic.layers->new_layer(0);
  pic.rebuild_layer_tree();
  pic.current_layer = layer;
  layer->vector_layer = 1;
  load_vector_layer(&pic, layer, stream.get());
  return 0;
}

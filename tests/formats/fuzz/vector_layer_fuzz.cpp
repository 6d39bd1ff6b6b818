// libFuzzer entry for the vector-layer file: any input must load whole,
// be refused or fail with the load message, without touching memory it does
// not own (`make fuzz`). The strokes are painted through the brush engine,
// whose current brush sprays by time.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/vector_layer_file.h"
#include "fuzz_setup.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::make_painting_services();
  auto stream = psdtest::stream_of(std::string(reinterpret_cast<const char*>(data), size));
  Pic pic(get_tile_mgr(), 64, 48);
  Layer* layer = pic.layers->new_layer(0);
  pic.rebuild_layer_tree();
  pic.current_layer = layer;
  layer->vector_layer = 1;
  load_vector_layer(&pic, layer, stream.get());
  return 0;
}

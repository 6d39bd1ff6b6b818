// libFuzzer entry for the .kv reader: any input must load or fail with
// "error" or "nop", without touching memory it does not own (`make fuzz`).
// No brush engine is set up, so vector layers are read but not painted: the
// target covers the file's parsing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/services.h"
#include "formats/kv_loader.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/services.h"
#include "../psd_emitter.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Canvases of more than 16 megapixels are valid but only cost time here.
  if (size >= 22) {
    uint64_t h = uint64_t(data[14]) << 24 | data[15] << 16 | data[16] << 8 | data[17];
    uint64_t w = uint64_t(data[18]) << 24 | data[19] << 16 | data[20] << 8 | data[21];
    if (w * h > (uint64_t(1) << 24)) return 0;
  }
  static c_services* services = [] {
    auto* s = new c_services;
    add_raster_services(*s);
    s->add(std::make_unique<c_mode_flags>());
    return s;
  }();
  (void)services;
  auto stream = psdtest::stream_of(std::string(reinterpret_cast<const char*>(data), size));
  try {
    delete load_kv_picture(get_tile_mgr(), stream.get());
  } catch (const kv_error&) {
  }
  return 0;
}

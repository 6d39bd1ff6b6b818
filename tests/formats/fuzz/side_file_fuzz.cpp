// libFuzzer entry for the ruler side file: any input must read or fail with
// "error", without touching memory it does not own (`make fuzz`).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/services.h"
#include "formats/side_file.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/services.h"
#include "../psd_emitter.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static c_services* services = [] {
    auto* s = new c_services;
    add_raster_services(*s);
    s->add(std::make_unique<c_mode_flags>());
    return s;
  }();
  (void)services;
  auto stream = psdtest::stream_of(std::string(reinterpret_cast<const char*>(data), size));
  Pic pic(get_tile_mgr(), 8, 8);
  try {
    read_side_file_body(&pic, stream.get());
  } catch (const kv_error&) {
  }
  return 0;
}

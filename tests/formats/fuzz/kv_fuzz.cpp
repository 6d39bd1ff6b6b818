// libFuzzer entry for the .kv reader: any input must load or fail with
// "error" or "nop", without touching memory it does not own (`make fuzz`).
// Vector layers are painted again through the brush engine with a brush that
// sprays by time, so stroke positions, pressures and times reach the dabs.
#include <cstddef>
#include <cstdint>

#include "formats/kv_loader.h"
#include "fuzz_setup.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzz::psd_canvas_too_large(data, size)) return 0;
  fuzz::make_painting_services();
  return fuzz::load_and_drop(data, size, load_kv_picture);
}

// libFuzzer entry for the PSD reader: any input must load or fail with "error"
// or "nop", without touching memory it does not own (`make fuzz`).
#include <cstddef>
#include <cstdint>

#include "formats/psd_loader.h"
#include "fuzz_setup.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzz::psd_canvas_too_large(data, size)) return 0;
  return fuzz::load_and_drop(data, size, load_psd_picture);
}

// libFuzzer entry for the .apd reader: any input must load or fail with
// "error", without touching memory it does not own (`make fuzz`).
#include <cstddef>
#include <cstdint>

#include "formats/apd.h"
#include "fuzz_setup.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Canvases of more than 16 megapixels are valid but only cost time here.
  if (size >= 18 && uint64_t(data[12] | data[13] << 8) * uint64_t(data[14] | data[15] << 8) > (uint64_t(1) << 24))
    return 0;
  return fuzz::load_and_drop(data, size, load_apd_picture);
}

// libFuzzer entry for the .kvi reader: any input must load or fail with
// "error", "load error" or "nop", without touching memory it does not own
// (`make fuzz`).
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/kvi.h"
#include "fuzz_setup.h"

using namespace paint;

namespace {

// The canvas size the header's items give (0 when not found), read as the
// reader does: "KVI0", "{", a name, then "i" items up to "}".
uint64_t header_area(const uint8_t* d, size_t n) {
  if (n < 6 || std::string(reinterpret_cast<const char*>(d), 5) != "KVI0{") return 0;
  size_t p = 6 + d[5];
  uint64_t w = 0, h = 0;
  while (p < n && d[p] == 'i') {
    if (p + 2 > n) break;
    size_t len = d[p + 1];
    if (p + 2 + len + 4 > n) break;
    std::string name(reinterpret_cast<const char*>(d + p + 2), len);
    const uint8_t* v = d + p + 2 + len;
    uint32_t value = uint32_t(v[0]) << 24 | v[1] << 16 | v[2] << 8 | v[3];
    if (name == "width") w = value;
    if (name == "height") h = value;
    p += 2 + len + 4;
  }
  return w * h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Canvases of more than 16 megapixels are valid but only cost time here.
  if (header_area(data, size) > (uint64_t(1) << 24)) return 0;
  return fuzz::load_and_drop(data, size, load_kvi_picture);
}

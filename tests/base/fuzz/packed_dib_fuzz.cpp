// libFuzzer entry for the clipboard image parser: any block must be refused
// or give a layout whose table and rows lie inside it, and the bottom-up view
// built from it must read only those bytes (`make fuzz`).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/dib/dib.h"
#include "base/dib/packed_dib.h"

using namespace paint;

// The rows' sum is stored here so that their reads are kept.
volatile unsigned packed_dib_fuzz_sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so any read past it is caught.
  std::vector<uint8_t> block(data, data + size);
  c_packed_dib dib;
  if (!parse_packed_dib(block.data(), block.size(), dib)) return 0;
  const uint8_t* end = block.data() + block.size();
  if (dib.pixels < block.data() || dib.stride * dib.height > end - dib.pixels) std::abort();
  if (dib.colours && dib.colours + dib.colour_count * 4 > end) std::abort();
  if (dib.bits_per_pixel != 8 && dib.bits_per_pixel != 24 && dib.bits_per_pixel != 32) return 0;
  c_packed_dib_view source(dib);
  c_dib32b_base view32;
  c_dib24_base view24;
  c_dib8b_base view8;
  c_dib_view& view = dib.bits_per_pixel == 32 ? static_cast<c_dib_view&>(view32)
                     : dib.bits_per_pixel == 24 ? static_cast<c_dib_view&>(view24)
                                                : static_cast<c_dib_view&>(view8);
  source.attach(view);
  unsigned sum = 0;
  for (int y = 0; y < view.height; y++) {
    const uint8_t* row = view.get_ptr(0, y);
    for (int i = 0; i < view.width * view.bytes_per_pixel; i++) sum += row[i];
  }
  packed_dib_fuzz_sink = sum;
  return 0;
}

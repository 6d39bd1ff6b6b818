// libFuzzer entry for brush texts (the brush settings on the clipboard, brush
// files and the built-in sample brushes): any text must read into a brush
// whose values the engine can paint, and one short stroke is painted with it,
// without touching memory that is not its own (`make fuzz`).
#include <cstddef>
#include <cstdint>
#include <string>

#include "brush/record/brush_config.h"
#include "brush_fuzz_setup.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::services();
  c_custom_brush brush;
  read_brush_text(std::string(reinterpret_cast<const char*>(data), size), brush);
  fuzz::paint_one_stroke(brush);
  return 0;
}

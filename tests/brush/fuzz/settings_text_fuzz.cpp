// libFuzzer entry for the settings store's text files, read as a brush set
// (name, tool and forty brushes under "brush[i]"): any file must load, every
// value must convert or give its default, and the first brush paints one
// short stroke (`make fuzz`).
#include <cstddef>
#include <cstdint>

#include "base/settings/config_file.h"
#include "brush/record/brush_set.h"
#include "brush_fuzz_setup.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::brush_services& s = fuzz::services();
  s.settings.as_text = true;
  c_brush_set set(40);
  set.load(fuzz::write_input("brushset.cfg", data, size));
  for (const auto& [key, item] : set.store->items()) {
    (void)set.store->get_int(key, 0);
    (void)set.store->get_double(key, 0);
  }
  fuzz::paint_one_stroke(*set.brushes[0]);
  return 0;
}

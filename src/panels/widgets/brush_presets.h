// The brush presets the program carries: brush texts ("b.<key>=<value>"
// fields joined by "|", as brush_from_text reads them) with the names the
// sample-brush list shows. They are built once, on first use, and never change.
#pragma once

#include <string>
#include <vector>

namespace paint {

struct c_brush_preset {
  std::string name;  // the sample list's caption
  std::string text;  // the brush text
};

// The 58 presets in their fixed order.
const std::vector<c_brush_preset>& brush_presets();

// The sample list's own oil brush, which is not among the 58.
const c_brush_preset& oil_brush_preset();

}  // namespace paint

// Writing and reading one brush under a key prefix of a settings store: the form
// of brush.cfg, brush sets, brush files (".kvb") and the brush text on the
// clipboard. Keys are the prefix, ".n" and the parameter id (numeric descriptors
// in their order, then the curve texts 201..205, then the special ids), plus
// ".tool", ".layer", ".color" and the tip and texture names.
//
// Failures stay quiet: they write the debug line "save brush error" or "load
// brush error" and leave the store or the brush as it was.
#pragma once

#include <string>

namespace paint {

class c_config_file;
class c_brush;
class c_custom_brush;

void save_brush_config(c_config_file& store, const std::string& prefix, const c_brush& brush);
void load_brush_config(c_config_file& store, const std::string& prefix, c_brush& brush);

// The parameter keys, then ".bitmap_file", ".bitmap_folder", ".texture_file",
// ".texture_folder" from the custom brush's names.
void save_custom_brush(c_config_file& store, const std::string& prefix, const c_custom_brush& brush);
void load_custom_brush(c_config_file& store, const std::string& prefix, c_custom_brush& brush);

// The parameter keys, then ".bitmap_file" and ".texture_file" with the names of
// the brush's tip and texture (no folder keys).
void save_brush(c_config_file& store, const std::string& prefix, const c_brush& brush);
// The parameter keys, then the tip and texture looked up by their names, then the
// blend mode set again (kernels rebound, listeners told code 8).
void load_brush(c_config_file& store, const std::string& prefix, c_brush& brush);

// The brush text on the clipboard: the brush as a custom brush under the prefix
// "b", in the store's compact one-text form (quoted when Shift is down).
std::string make_brush_text(const c_brush& brush, bool shift_down);
// Reads a brush text back: split at CR, LF and "|", each piece one store line,
// then the custom brush under "b".
void read_brush_text(const std::string& text, c_custom_brush& brush);

}  // namespace paint

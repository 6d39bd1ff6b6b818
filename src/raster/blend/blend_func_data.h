// One blend function of a blend plug-in library. The application builds one
// record per function when it loads the libraries of its blend plug-in folder;
// a layer whose mode is such a function keeps the key "qass" and points here.
#pragma once

#include <string>

#include "platform/core/blend_plugin.h"

namespace paint {

// The "blend" and "merge" exports (platform/core/blend_plugin.h): blend paints
// a source run into a destination run in place under an alpha run (destination,
// source, alpha, bytes per pixel, alpha stride, colour channels, count, function
// index); merge writes output = source over destination with separate alpha
// runs (output, source colours, destination colours, source alpha, destination
// alpha, bytes per pixel, source alpha stride, destination alpha stride, colour
// channels, count, function index). Their return values are not used.
using blend_plugin_blend_fn = ::blend_fn;
using blend_plugin_merge_fn = ::merge_fn;

struct c_blend_func_data {
  blend_plugin_blend_fn blend = nullptr;  // never null in a loaded record
  blend_plugin_merge_fn merge = nullptr;  // null when the library has none
  std::string name;                       // display name
  std::string key;                        // 4 characters, padded with blanks
  int index = 0;                          // the function's index within its library
};

}  // namespace paint

// One blend function of a blend plug-in library. The application builds one
// record per function when it loads the libraries of its blend plug-in folder;
// a layer whose mode is such a function keeps the key "qass" and points here.
#pragma once

#include <string>

namespace paint {

// Paints a source run into a destination run in place under an alpha run:
// (destination, source, alpha, bytes per pixel, alpha stride, colour channels,
//  count, function index).
using blend_plugin_blend_fn = void (*)(unsigned char* dst, const unsigned char* src,
                                       const unsigned char* alpha, int bytes_per_pixel,
                                       int alpha_stride, int channels, int count, int index);

// Merges two runs with their own alphas into the output (which is the
// destination): (output, source colours, destination colours, source alpha,
// destination alpha, bytes per pixel, source alpha stride, destination alpha
// stride, colour channels, count, function index).
using blend_plugin_merge_fn = void (*)(unsigned char* out, const unsigned char* src,
                                       const unsigned char* dst, const unsigned char* src_alpha,
                                       const unsigned char* dst_alpha, int bytes_per_pixel,
                                       int src_alpha_stride, int dst_alpha_stride, int channels,
                                       int count, int index);

struct c_blend_func_data {
  blend_plugin_blend_fn blend = nullptr;  // never null in a loaded record
  blend_plugin_merge_fn merge = nullptr;  // null when the library has none
  std::string name;                       // display name
  std::string key;                        // 4 characters, padded with blanks
  int index = 0;                          // the function's index within its library
};

}  // namespace paint

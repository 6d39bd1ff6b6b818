// Resampling of c_image_data, colour and alpha alike.
#pragma once

#include "codec/image_data.h"

namespace paint {

// Thumbnails and brush images: a copy at the same size, area averaging when
// shrinking both ways, bilinear interpolation (edges repeated) otherwise.
// False for a zero size or an empty source.
bool resample_plain(const c_image_data& src, int w, int h, c_image_data& dst);

// Layer copies to another canvas size: samples at ((d + 0.5) * s - 0.5) per axis;
// bilinear where the result is at least as large as the source on both axes,
// with positions outside the image counting as white with alpha 0; otherwise
// each pixel averages the source area it covers.
bool resample_bilinear(const c_image_data& src, int w, int h, c_image_data& dst);

}  // namespace paint

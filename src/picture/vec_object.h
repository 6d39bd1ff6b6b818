// A vector object of a layer: an image with its own tile grid shown at a pixel
// offset beneath the layer's paint (see LayerImage).
#pragma once

#include "raster/image_object.h"

namespace paint {

class c_vec_object : public ImageObject {
public:
  // An empty grid of the picture's tiles at offset (0, 0).
  explicit c_vec_object(CPicture* picture) : ImageObject(picture) {}
};

}  // namespace paint

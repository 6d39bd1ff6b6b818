// A vector object of a layer: an image with its own tile grid shown at a pixel
// offset beneath the layer's paint (see LayerImage).
#pragma once

#include "picture/vector/pic_path.h"
#include "picture/image_object.h"

namespace paint {

class c_vec_object : public ImageObject {
public:
  // An empty grid of the picture's tiles at offset (0, 0), no outline.
  explicit c_vec_object(CPicture* picture) : ImageObject(picture) {}
  ~c_vec_object() override { delete_sub_path(outline); }

  // The closed outline the pixels were filled from, which point editing
  // changes; null for objects made otherwise (rectangles, ellipses, strokes).
  SubPath* outline = nullptr;  // owned
};

}  // namespace paint

// The rotating transform source: a copy of the current layer's pixels under
// the selection, widened to whole tiles, rendered turned about its centre
// into an image object that the layer shows over its paint as a preview.
// Pic::start_transform makes one; the canvas view turns it by pointer drags
// while the picture's transform_mode is 1.
#pragma once

#include <cstdint>

#include "picture/vec_object.h"
#include "raster/bitmap/bitmap2.h"
#include "raster/bitmap/rotate_render.h"

namespace paint {

class Layer;
class Pic;

// The render target: an image object of the picture's tile size at (0, 0).
// Its life is written to the debug log ("ctor", "dtor").
class c_vec_object2 : public c_vec_object {
public:
  explicit c_vec_object2(CPicture* picture);
  ~c_vec_object2() override;
};

class c_trans_object {
public:
  // Copies the current layer's tiles that meet the selection's tile-aligned
  // bounds into the source, renders at π/6 and shows the result over the
  // layer. Throws "error" without a current layer.
  explicit c_trans_object(Pic* picture);
  c_trans_object(const c_trans_object&) = delete;
  c_trans_object& operator=(const c_trans_object&) = delete;
  // Takes the render object off the layer (when it is still shown there) and
  // deletes it with the source.
  virtual ~c_trans_object();

  // Stores the angle (radians), renders again and marks every canvas tile the
  // old or the new image covers.
  void set_angle(double angle);
  // Renders every tile the turned source can reach; tiles it cannot reach
  // hold no block (they would be transparent), so a far corner of a large
  // picture costs nothing.
  void render();

  c_bitmap2<unsigned char, pixel_bytes>* source = nullptr;  // owned
  c_vec_object2* render_object = nullptr;         // owned; shown by the layer
  int32_t left = 0, right = 0, top = 0, bottom = 0;  // the copied area, multiples of 64
  double angle = 0.5235987755982988;  // π/6
  double scale = 1.0;
  Pic* picture = nullptr;
  Layer* layer = nullptr;
  int32_t last_x = 0, last_y = 0;  // the canvas view's last pointer position

private:
  c_rotation rotation() const;
};

}  // namespace paint

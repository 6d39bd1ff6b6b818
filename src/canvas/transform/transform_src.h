// The free transform's source: the pixels lifted out of one layer, resampled
// into a floating object for every preview, and the commit that merges that
// object back into the layer with undo.
//
// A transform is four numbers: a centre C (the source point shown at the
// canvas centre), a scale s and an angle θ. Canvas point P maps to the source
// point S(P) = C + R(θ)·((P − M) / s), M = (W/2, H/2) the canvas centre. The
// identity is C = M, s = 1, θ = 0.
//
// Sampling. Target pixel (x, y) is the bilinear blend around S(x + ½, y + ½),
// with source pixel i's centre at i + ½, so the identity and quarter turns
// about the centre hit pixel centres exactly and copy. With (u, v) the
// sample position less ½ in 16.16 fixed point, i = u >> 16, fx = (u >> 8) & 255
// and likewise j, fy:
//   w00 = (256 − fx)(256 − fy), w10 = fx(256 − fy), w01 = (256 − fx)fy, w11 = fx·fy
//   (the weights sum to 65536, so a uniform neighbourhood keeps its value)
//   alpha  = (Σ w·a + 32768) >> 16
//   colour = Σ w·a·c / Σ w·a, rounded (0 where Σ w·a = 0)
// Colours are weighted by alpha because the pixels are straight alpha: the
// colour of a transparent neighbour must not bleed into the edge. Positions
// with i in −1 … W−1 and j in −1 … H−1 are sampled, reading the transparent
// border past the canvas, so edge pixels fade out instead of being cut.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/math/point.h"
#include "canvas/transform/tf_bitmap.h"

namespace paint {

class FloatObject;
class Layer;
class Pic;
class UndoPaintData;

struct c_transform_values {
  double center_x = 0, center_y = 0, scale = 1.0, angle = 0;

  bool operator==(const c_transform_values&) const = default;
  // The identity of a W × H canvas.
  static c_transform_values identity(int width, int height) {
    return {width / 2.0, height / 2.0, 1.0, 0};
  }
  // Close enough to the identity that the resampling would copy every pixel.
  bool is_identity(int width, int height) const;
};

// S(P) for a W × H canvas; (0, 0) when the scale is 0.
c_dpoint transform_canvas_to_source(const c_transform_values& t, int width, int height, c_dpoint p);

class c_transform_src {
public:
  // Lifts the layer's pixels out of it: with a selection, the selected part
  // (lifted alpha = a × m div 255, the layer keeps a × (255 − m) div 255),
  // else everything (the layer's alpha becomes 0, its colour stays). Every
  // lifted tile is saved first into the undo record as it was. A folder holds
  // no pixels of its own and lifts nothing. Throws "error" when the source
  // bitmap cannot be had; the layer is then untouched.
  c_transform_src(Pic* picture, Layer* layer);
  ~c_transform_src();
  c_transform_src(const c_transform_src&) = delete;
  c_transform_src& operator=(const c_transform_src&) = delete;

  // Resamples the source under the transform into the floating object (a new
  // one of the picture, floating over the source layer, when null; its tiles
  // are replaced by an empty grid) and returns it. Only target tiles whose
  // preimage touches a source tile with content are built.
  FloatObject* apply(const c_transform_values& t, FloatObject* object);
  c_dpoint canvas_to_source(c_dpoint p) const;
  bool tile_needed(int col, int row) const;
  void resample_tile(FloatObject* object, int col, int row);

  // The layer gets back every lifted tile exactly as it was, unchanged by
  // any resampling (the commit of the identity).
  void put_back_lifted();
  // Hands the undo record over; the source keeps none afterwards.
  UndoPaintData* release_record();

  c_transform_values last_applied{0, 0, 1.0, 0};
  Pic* picture;
  Layer* layer;
  std::vector<uint8_t> tile_map;  // per canvas tile, row-major: 1 where the lift holds a pixel with alpha > 0
  std::unique_ptr<tf_bitmap> source;
  int32_t columns, rows;
  std::unique_ptr<UndoPaintData> record;

private:
  void lift_tile(int col, int row);
};

// Merges what the source last previewed (built now when the preview is
// missing or stale against t) into its layer: the source's record becomes
// the picture's pending paint record, is pushed, and the floating object is
// dropped into the layer, saving the further tiles it changes into the same
// record. The identity puts the lifted tiles back untouched instead.
void commit_transform_layer(Pic* picture, c_transform_src* src, const c_transform_values& t);
// Lifts the layer, applies t and merges as above; returns the record, which
// the caller pushes (a folder's layers go into one UndoSet).
UndoPaintData* free_transform_apply_layer(Pic* picture, Layer* layer, const c_transform_values& t);
// Every pixel layer inside the folder transformed by t, pushed as one UndoSet.
void commit_transform_folder(Pic* picture, Layer* folder, const c_transform_values& t);

}  // namespace paint

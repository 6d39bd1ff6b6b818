// The sketch-line brushes: the stroke is drawn like any brush, and at every new
// pen sample thin connecting lines run from the sample to earlier samples near
// it, chosen at random with a density that falls as the neighbourhood fills.
//
// Parameter 60 ("ST r") is the connection radius, reached at full pressure;
// parameter 61 ("ST d") × 0.1 the density D: a point among c near ones is
// connected with probability min(1, D / c).
//
//   ST      (id 300)  remembers samples across strokes, paint operations and
//                     pictures until the layer is cleared, and connects only to
//                     samples on painted pixels (or off the canvas)
//   ST Line (id 301)  remembers the samples of the running paint operation
//
// Only samples given to stroke_move are remembered, never the stroke's first.
#pragma once

#include <memory>

#include "base/ptrvector.h"
#include "brush/types/brush_type.h"

namespace paint {

struct STPoint {
  double x = 0, y = 0, pressure = 0;
};

// A set of remembered samples; it owns its points.
class STLayerData {
public:
  STLayerData() = default;
  ~STLayerData();
  STLayerData(const STLayerData&) = delete;
  STLayerData& operator=(const STLayerData&) = delete;

  void add(double x, double y, double pressure);
  // Deletes every point.
  void clear();

  ptrvector<STPoint> points;  // owned
};

class c_bt_ST : public c_brush_type {
public:
  // A remembered point connects only when its work-surface alpha is at least this.
  static constexpr int painted_alpha = 300;

  c_bt_ST();
  void stroke_move(double x, double y, double p, double t) override;
  // The layer's paint is gone: forget every point.
  void layer_cleared(CLayer* layer) override;

  std::unique_ptr<STLayerData> points;
};

class c_bt_ST_line : public c_brush_type {
public:
  c_bt_ST_line() : c_brush_type(301) {}
  void stroke_move(double x, double y, double p, double t) override;
  // Forgets the previous paint operation's points.
  void begin_paint() override;

  STLayerData points;
};

}  // namespace paint

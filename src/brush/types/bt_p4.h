// The p4 brush (type id 13): five chains of dots anchored at the first dab of
// a paint operation, drawn again at every dab.
#pragma once

#include <memory>

#include "base/ptrvector.h"
#include "brush/types/brush_type.h"

namespace paint {

// One node of a chain; deleting a node deletes the rest of its chain.
class c_ki {
public:
  explicit c_ki(double radius) : radius(radius) {}

  std::unique_ptr<c_ki> next;
  double x = 0, y = 0;
  // The node's size as a fraction of the radius of the operation's first dab.
  double radius;
};

class c_bt_p4 : public c_brush_type {
public:
  static constexpr int chain_count = 5;
  static constexpr int nodes_per_chain = 11;

  // Each chain: a head of 0.1 and ten further nodes of 0.1 × 1.2^k.
  c_bt_p4();
  ~c_bt_p4() override;

  // The first dab of the operation places node k of chain i at
  // (x + 10 i k, y + 10 k) and fixes the dot radii at the node's fraction of r;
  // every dab then draws all 55 dots there.
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
  void begin_paint() override;

  ptrvector<c_ki> chains;  // the heads, owned
  bool first = false;
  double anchor_radius = 0;  // the first dab's radius
};

}  // namespace paint

/*
 * Draws a fixed figure of dots again at every dab. The constructor builds the chains once;
 * begin_paint sets first, and the next draw_dab then places the nodes and stores the radius. Later
 * dabs supply only their colour, as their position and radius are ignored.
 */
#include "brush/types/bt_p4.h"

#include <cmath>

namespace paint {

c_bt_p4::c_bt_p4() : c_brush_type(13) {
  for (int i = 0; i < chain_count; ++i) {
    auto* head = new c_ki(0.1);
    c_ki* tail = head;
    for (int k = 1; k < nodes_per_chain; ++k) {
      // The last node, k = 10, has about 0.62 of the anchor radius.
      tail->next = std::make_unique<c_ki>(0.1 * std::pow(1.2, k));
      tail = tail->next.get();
    }
    chains.push_back(head);
  }
}

c_bt_p4::~c_bt_p4() {
  // Deleting the head frees the whole chain through next.
  for (int i = 0; i < chains.size(); ++i) delete chains[i];
}

void c_bt_p4::begin_paint() {
  first = true;
  c_brush_type::begin_paint();
}

void c_bt_p4::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  if (first) {
    first = false;
    anchor_radius = r;
    for (int i = 0; i < chains.size(); ++i) {
      int k = 0;
      for (c_ki* node = chains[i]; node; node = node->next.get(), ++k) {
        // All heads share the dab's point; the chains fan out with k, chain 4 ending at (x + 400,
        // y + 100).
        node->x = x + 10.0 * i * k;
        node->y = y + 10.0 * k;
      }
    }
  }
  for (int i = 0; i < chains.size(); ++i)
    for (c_ki* node = chains[i]; node; node = node->next.get())
      draw_symmetric(paper, node->x, node->y, node->radius * anchor_radius, color);
}

}  // namespace paint

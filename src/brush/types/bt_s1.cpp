/*
 * Draws one normal dab, reads back the alpha it left as a grey image and has the engine stamp that
 * image from then on. begin_paint arms the capture, draw_dab carries it out once, and end_paint
 * withdraws the tip, which the object owns while the engine uses it.
 */
#include "brush/types/bt_s1.h"

#include <cmath>

#include "base/dib/dib.h"
#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "brush/tips/brush_tip.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {
// The tip lasts for the rest of the operation; end_paint ends it.
constexpr int operation_dabs = 1000000;
}  // namespace

c_bt_s1::c_bt_s1() : c_brush_type(5) {}

c_bt_s1::~c_bt_s1() = default;

void c_bt_s1::begin_paint() {
  c_brush_type::begin_paint();
  first = true;
}

void c_bt_s1::end_paint() { engine->set_tip_override(nullptr, 1); }

void c_bt_s1::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  c_brush_type::draw_dab(paper, x, y, r, color);
  if (!first) return;
  // Cleared before the checks, so a capture that fails is not tried again within the operation.
  first = false;
  if (!brush || !paper || !paper->paper || !std::isfinite(x) || !std::isfinite(y)) return;
  const int n = int(brush->size);
  auto next = std::make_unique<c_dib24>();
  if (n < 1 || !next->create(n, n)) return;
  next->fill(0, 0, 0);
  const int h = n / 2;
  const int left = int(x - h), top = int(y - h);
  prepare_area(left, top, int(x + h) - left + 1, int(y + h) - top + 1);
  const be_bitmap* b = paper->paper;
  for (int i = 0; i < n; ++i) {
    const int py = top + i;
    if (py < 0 || py >= b->height) continue;
    for (int k = 0; k < n; ++k) {
      const int px = left + k;
      if (px < 0 || px >= b->width) continue;
      unsigned char* p = next->get_ptr(k, i);
      p[0] = p[1] = p[2] = uint8_t(255 - (b->at(px, py).a >> 8));
    }
  }
  auto t = std::make_unique<BrushBitmap>(*next);
  // The engine is pointed at the new tip before the assignment below deletes the old one.
  engine->set_tip_override(t.get(), operation_dabs);
  tip = std::move(t);
  image = std::move(next);
}

}  // namespace paint

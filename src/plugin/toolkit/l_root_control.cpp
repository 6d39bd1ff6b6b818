/*
 * Routes a window's mouse input to its controls. A press hit-tests the tree, stores the control
 * found as that button's target and hands it a localized copy of the event; the release goes to
 * the same control, wherever the pointer is by then. Moves follow the left button's target alone.
 * Repaint requests and the screen position go through the host record's callbacks, which are
 * tested before use.
 */
#include "plugin/toolkit/l_root_control.h"

#include "plugin/graphics/l_graphics.h"
#include "plugin/graphics/l_graphics_style.h"
#include "plugin/toolkit/l_control_manager.h"

namespace kvplus {

LMouseEvent localized(const LMouseEvent& e, LControl& c) {
  const LPoint at = c.absolute_position();
  LMouseEvent out = e;
  out.x = e.x - at.x;
  out.y = e.y - at.y;
  // With a manager, the button states come from it and not from the event, so handlers that test
  // left_down see the manager's state.
  if (LControlManager* m = get_control_manager()) {
    out.left_down = m->left_down;
    out.middle_down = m->middle_down;
    out.right_down = m->right_down;
  }
  return out;
}

void LRootControl::press(std::shared_ptr<LControl>& target, LMouseEvent* e, void (LControl::*down)(LMouseEvent*)) {
  std::shared_ptr<LControl> hit = hit_test_descendants(e->x, e->y);
  if (!hit || !hit->enabled) return;
  target = hit;
  LMouseEvent local = localized(*e, *hit);
  (hit.get()->*down)(&local);
}

void LRootControl::release(std::shared_ptr<LControl>& target, LMouseEvent* e, void (LControl::*up)(LMouseEvent*)) {
  if (!target) return;
  // The target is cleared before the handler runs, so a nested release cannot reach it again; t
  // keeps the control alive until the call returns.
  std::shared_ptr<LControl> t = std::move(target);
  target.reset();
  LMouseEvent local = localized(*e, *t);
  (t.get()->*up)(&local);
}

void LRootControl::left_button_down(LMouseEvent* e) { press(left_target, e, &LControl::left_button_down); }
void LRootControl::left_button_up(LMouseEvent* e) { release(left_target, e, &LControl::left_button_up); }
void LRootControl::right_button_down(LMouseEvent* e) { press(right_target, e, &LControl::right_button_down); }
void LRootControl::right_button_up(LMouseEvent* e) { release(right_target, e, &LControl::right_button_up); }
void LRootControl::middle_button_down(LMouseEvent* e) { press(middle_target, e, &LControl::middle_button_down); }
void LRootControl::middle_button_up(LMouseEvent* e) { release(middle_target, e, &LControl::middle_button_up); }

void LRootControl::mouse_move(LMouseEvent* e) {
  if (!left_target) return;
  // The local owner keeps the control alive even if its handler clears left_target.
  std::shared_ptr<LControl> t = left_target;
  LMouseEvent local = localized(*e, *t);
  t->mouse_move(&local);
}

void LRootControl::draw_background(LGraphics* g) { g->fill_rect({0, 0, width, height}, {0.7f, 0.7f, 0.7f, 1.0f}); }

LPoint LRootControl::screen_position() {
  if (!record || !record->host_client_to_screen) return {x, y};
  float out[2] = {0, 0};
  record->host_client_to_screen(record, out);
  return {out[0], out[1]};
}

std::shared_ptr<LGraphicsStyle> LRootControl::get_style(LGraphics* g) {
  // The style is built with the g of the first call and kept; later calls get the same one.
  if (!style) style = std::make_shared<LGraphicsStyle>(g);
  return style;
}

void LRootControl::invalidate_rect(float ix, float iy, float w, float h) {
  if (record && record->host_invalidate_rect) record->host_invalidate_rect(record, ix, iy, w, h);
}

void LPopupRootControl::draw_background(LGraphics* g) {
  g->fill_rect({0, 0, width, height}, {0.7f, 0.7f, 0.7f, 1.0f});
  g->draw_rect({0, 0, width, height}, {0, 0, 0, 0.3f});
}

}  // namespace kvplus

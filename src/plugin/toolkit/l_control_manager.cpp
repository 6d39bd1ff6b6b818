/*
 * Turns the host's mouse events into calls on controls. For moves a drag comes first, then the
 * pressed control, and hover changes only when there is neither. A held drag_payload is what marks
 * a drag; begin_drag sets it, and the left release clears it together with the press. The hovered,
 * pressed and drop-target controls are held by shared pointers, so they stay alive even when they
 * leave the tree.
 */
#include "plugin/toolkit/l_control_manager.h"

#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

namespace {

LControlManager* g_control_manager = nullptr;

// The button bytes stay zero, and a hovered control gets this record as it is, so a control that
// tests left_down, as LHsvControl does, ignores plain hovering.
LMouseEvent root_event(const widget_mouse_event* e) { return LMouseEvent{e->x, e->y, 0, 0, 0}; }

}  // namespace

LControlManager* get_control_manager() { return g_control_manager; }

LRootControl* root_of(const widget_host_record* record) {
  return record ? static_cast<LRootControl*>(record->root) : nullptr;
}

LControlManager::LControlManager() { g_control_manager = this; }

LControlManager::~LControlManager() {
  // With two managers the later one is current, and destroying the earlier one must not unset it.
  if (g_control_manager == this) g_control_manager = nullptr;
}

LDragEvent LControlManager::drag_at(LControl& receiver, float root_x, float root_y) const {
  const LPoint at = receiver.absolute_position();
  return LDragEvent{drag_source, drag_payload, root_x - at.x, root_y - at.y};
}

void LControlManager::left_button_down(const widget_mouse_event* e) {
  left_down = 1;
  LRootControl* root = root_of(e->record);
  if (!root) return;
  std::shared_ptr<LControl> hit = root->hit_test(e->x, e->y);
  if (!hit || !hit->enabled) return;
  // Set before the handler runs, so the handler already finds its control captured. A disabled
  // control stops the press; nothing behind it is tried.
  pressed = hit;
  LMouseEvent local = localized(root_event(e), *hit);
  hit->left_button_down(&local);
}

void LControlManager::left_button_up(const widget_mouse_event* e) {
  left_down = 0;
  if (dragging()) {
    LRootControl* root = root_of(e->record);
    // Searched anew at the release point instead of taking drop_target, so the drop does not
    // depend on an earlier move.
    std::shared_ptr<LControl> target =
        root ? root->find_drop_target(LDragEvent{drag_source, drag_payload, e->x, e->y}, e->x, e->y) : nullptr;
    if (target) {
      LDragEvent local = drag_at(*target, e->x, e->y);
      target->drop(&local);
    }
    drag_payload.reset();
    // The drag took the press: without this the source would keep every later
    // move that no button holds, and hover would never change again.
    pressed.reset();
    return;
  }
  if (pressed) {
    // Moved out first, so the handler runs with nothing pressed while p still owns the control.
    std::shared_ptr<LControl> p = std::move(pressed);
    pressed.reset();
    LMouseEvent local = localized(root_event(e), *p);
    p->left_button_up(&local);
  }
}

void LControlManager::right_button_down(const widget_mouse_event* e) {
  right_down = 1;
  LMouseEvent ev = root_event(e);
  if (LRootControl* root = root_of(e->record)) root->right_button_down(&ev);
}

void LControlManager::right_button_up(const widget_mouse_event* e) {
  right_down = 0;
  LMouseEvent ev = root_event(e);
  if (LRootControl* root = root_of(e->record)) root->right_button_up(&ev);
}

void LControlManager::middle_button_down(const widget_mouse_event* e) {
  middle_down = 1;
  LMouseEvent ev = root_event(e);
  if (LRootControl* root = root_of(e->record)) root->middle_button_down(&ev);
}

void LControlManager::middle_button_up(const widget_mouse_event* e) {
  middle_down = 0;
  LMouseEvent ev = root_event(e);
  if (LRootControl* root = root_of(e->record)) root->middle_button_up(&ev);
}

void LControlManager::mouse_move(const widget_mouse_event* e) {
  LRootControl* root = root_of(e->record);
  if (dragging()) {
    std::shared_ptr<LControl> target =
        root ? root->find_drop_target(LDragEvent{drag_source, drag_payload, e->x, e->y}, e->x, e->y) : nullptr;
    // Going from A to B gives A drag_leave, then B drag_enter and, in the same move, drag_over;
    // when no target is found, only the leave is sent.
    if (target != drop_target) {
      if (std::shared_ptr<LControl> old = drop_target) {
        LDragEvent local = drag_at(*old, e->x, e->y);
        old->drag_leave(&local);
      }
      drop_target = target;
      if (target) {
        LDragEvent local = drag_at(*target, e->x, e->y);
        target->drag_enter(&local);
      }
    }
    if (std::shared_ptr<LControl> t = drop_target) {
      LDragEvent local = drag_at(*t, e->x, e->y);
      t->drag_over(&local);
    }
    return;
  }
  if (pressed) {
    std::shared_ptr<LControl> p = pressed;
    LMouseEvent local = localized(root_event(e), *p);
    p->mouse_move(&local);
    return;
  }
  std::shared_ptr<LControl> hit = root ? root->hit_test(e->x, e->y) : nullptr;
  set_hover(hit);
  if (hit) {
    LMouseEvent ev = root_event(e);  // root coordinates, no buttons
    hit->mouse_move(&ev);
  }
}

void LControlManager::mouse_wheel(const widget_wheel_event* e) {
  LRootControl* root = root_of(e->record);
  if (!root) return;
  LWheelEvent ev{e->x, e->y, e->delta, 0};
  std::shared_ptr<LControl> hit = root->hit_test_descendants(e->x, e->y);
  // The start is below the root, but the climb can reach the root itself. The same record is
  // passed on at each step, in root coordinates.
  for (LControl* c = hit.get(); c; c = c->parent) {
    if (!c->enabled) continue;
    // Taken unless the control declines (the default sets it to 0).
    ev.handled = 1;
    c->mouse_wheel(&ev);
    if (ev.handled) return;
  }
}

void LControlManager::kill_focus() { set_hover(nullptr); }

// An empty payload does not count as a drag, because dragging() asks only whether one is held.
void LControlManager::begin_drag(std::shared_ptr<LControl> source, std::any payload) {
  drag_source = std::move(source);
  drag_payload = std::move(payload);
}

void LControlManager::begin_drag(int layer, std::shared_ptr<LControl> source) {
  if (g_control_manager) g_control_manager->begin_drag(std::move(source), HLayer{layer});
}

void LControlManager::set_hover(std::shared_ptr<LControl> control) {
  if (control == hover) return;
  // The old control is told before hover changes and the new one after, so in both handlers hover
  // still names the control being told.
  if (std::shared_ptr<LControl> old = hover) old->mouse_leave();
  hover = control;
  if (control) control->mouse_enter();
}

}  // namespace kvplus

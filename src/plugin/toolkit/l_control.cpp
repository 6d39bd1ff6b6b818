/*
 * Runs the tree of controls: ownership, invalidation, layout and painting of nested rectangles.
 * Changes climb through the parent pointers as invalidations and cleared laid_out flags; the work
 * comes back down in paint, which lays out a flagged control, renews its device resources and goes
 * through its children. A child's position lies in its parent's scrolled space, so a step down
 * subtracts the child's offset and adds the scroll, and a step up does the reverse.
 */
#include "plugin/toolkit/l_control.h"

#include <algorithm>

#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/graphics/l_graphics_style.h"
#include "plugin/toolkit/l_control_manager.h"

namespace kvplus {

LControl::~LControl() {
  // Children are shared and can outlive this control, so no pointer back to it may stay behind; a
  // child that already names another parent is left alone.
  for (const auto& child : children)
    if (child->parent == this) child->parent = nullptr;
}

void LControl::draw_background(LGraphics* g) {
  if (draw_background_flag) g->fill_rect({0, 0, width, height}, {0.8f, 0.8f, 0.8f, 1.0f});
}

// Moves the origin and clip into each child's space and puts both back afterwards. With scroll_y
// 30 and a clip of y 0 to 40, the view is 30 to 70; a child at y 50 with height 40 gets the origin
// moved by 20 and a clip from 0 to 20.
void LControl::paint_children(LGraphics* g) {
  const LRect entry_clip = g->clip;
  // The visible part of this control, in its children's space.
  const LRect view{entry_clip.x + scroll_x, entry_clip.y + scroll_y, entry_clip.width, entry_clip.height};
  // A copy: a child's paint may change the list (device resources, layout).
  const std::vector<std::shared_ptr<LControl>> list = children;
  for (const auto& child : list) {
    const float dx = child->x - scroll_x, dy = child->y - scroll_y;
    g->origin_x += dx;
    g->origin_y += dy;
    const float left = std::max(child->x, view.x), top = std::max(child->y, view.y);
    const float right = std::min(child->x + child->width, view.x + view.width);
    const float bottom = std::min(child->y + child->height, view.y + view.height);
    // Edges that meet count as touching.
    if (child->visible && left <= right && top <= bottom) {
      g->clip = {left - child->x, top - child->y, right - left, bottom - top};
      if (child->clip_to_bounds) {
        const LPoint at = child->absolute_position();
        if (!g->backend) throw std::runtime_error("no_impl");
        g->backend->push_clip_layer(at.x, at.y, child->width, child->height);
        child->paint(g);
        g->backend->pop_clip_layer();
      } else {
        child->paint(g);
      }
    }
    g->origin_x -= dx;
    g->origin_y -= dy;
    g->clip = entry_clip;
  }
}

std::shared_ptr<LGraphics> LControl::get_graphics() { return parent ? parent->get_graphics() : nullptr; }

LPoint LControl::screen_position() {
  if (!parent) return {x, y};
  const LPoint p = parent->screen_position();
  return {p.x + x - parent->scroll_x, p.y + y - parent->scroll_y};
}

void LControl::set_size_and_redraw(float w, float h) {
  if (w == width && h == height) return;
  width = w;
  height = h;
  if (parent) invalidate();
  request_layout();
}

LRect LControl::client_rect() {
  return {inset_left(), inset_top(), width - inset_right() - inset_left(), height - inset_bottom() - inset_top()};
}

// The parent is asked first, so a missing style is normally made at the top of the chain and
// shared by the controls below. One made while detached stays with the control after it gets a
// parent.
std::shared_ptr<LGraphicsStyle> LControl::get_style(LGraphics* g) {
  if (style) return style;
  if (parent)
    if (auto inherited = parent->get_style(g)) return inherited;
  style = std::make_shared<LGraphicsStyle>(g);
  return style;
}

void LControl::update_layout() {
  if (layout_depth != 0) return;
  laid_out = 0;
  for (const auto& child : children) child->update_layout();
}

void LControl::run_layout(LLayoutContext* c) {
  // A counter, because layouts can nest: a layout that calls set_height on its own control comes
  // here again, and the end of the inner pass must leave the depth at 1, not 0.
  ++layout_depth;
  laid_out = 1;
  layout(c);
  --layout_depth;
  laid_out = 1;
}

void LControl::set_width(LLayoutContext* c, float w) {
  if (w != width) {
    width = w;
    resized(width, height);
  }
  run_layout(c);
}

void LControl::set_height(LLayoutContext* c, float h) {
  if (h != height) {
    height = h;
    resized(width, height);
  }
  run_layout(c);
}

void LControl::set_size(LLayoutContext* c, float w, float h) {
  if (w != width || h != height) {
    width = w;
    height = h;
    resized(width, height);
  }
  run_layout(c);
}

void LControl::insert_child(int index, std::shared_ptr<LControl> child) {
  if (auto content = get_content()) return content->insert_child(index, std::move(child));
  // Saved before set_parent overwrites it. A child that is already here keeps its place in the
  // list, since set_parent does nothing for the same parent, and only child_added is called.
  LControl* old_parent = child->parent;
  child->set_parent(this);
  if (old_parent && old_parent != this) old_parent->child_removed(child);
  child_added(index, child);
}

void LControl::remove_child(std::shared_ptr<LControl> child) {
  if (auto content = get_content()) return content->remove_child(std::move(child));
  LControl* old_parent = child->parent;
  child->set_parent(nullptr);
  if (old_parent) old_parent->child_removed(child);
}

void LControl::clear_children() {
  if (auto content = get_content()) return content->clear_children();
  // Copied because remove_child erases from children while the loop runs.
  const std::vector<std::shared_ptr<LControl>> list = children;
  for (const auto& child : list) remove_child(child);
}

std::vector<std::shared_ptr<LControl>> LControl::get_children() {
  if (auto content = get_content()) return content->get_children();
  return children;
}

int LControl::child_count() {
  if (auto content = get_content()) return content->child_count();
  return int(children.size());
}

LRootControl* LControl::root_context() { return parent ? parent->root_context() : nullptr; }

void LControl::invalidate_rect(float ix, float iy, float w, float h) {
  // Only the parent's visible flag is tested, so a control that has just been hidden can still
  // have its old area repainted.
  if (parent && parent->visible) parent->invalidate_rect(ix + x - parent->scroll_x, iy + y - parent->scroll_y, w, h);
}

void LControl::set_bounds(float nx, float ny, float w, float h) {
  if (nx == x && ny == y && w == width && h == height) return;
  if (parent) invalidate();
  const bool moved_now = nx != x || ny != y, resized_now = w != width || h != height;
  x = nx;
  y = ny;
  width = w;
  height = h;
  if (moved_now) moved(x, y);
  if (resized_now) {
    resized(width, height);
    // Repeats what the default resized does, for overrides that do not call it.
    update_layout();
  }
  if (parent) invalidate();
}

void LControl::request_layout() {
  LControl* last = this;
  if (layout_depth == 0) {
    laid_out = 0;
    // The ancestors on the way must be flagged too, because paint lays out only flagged controls.
    // The climb ends below one whose layout is running, as that one is already arranging its
    // children.
    for (LControl* p = parent; p && p->layout_depth == 0; p = p->parent) {
      p->laid_out = 0;
      last = p;
    }
  }
  last->invalidate();
}

void LControl::set_parent(LControl* new_parent) {
  if (new_parent == parent) return;
  std::shared_ptr<LControl> self = shared_from_this();  // throws before anything changes
  if (parent) {
    // Must run while the old parent is still set, since the invalidation climbs through it; self
    // keeps the control alive when the list lets go.
    invalidate();
    auto& list = parent->children;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
  }
  parent = new_parent;
  if (parent) {
    parent->children.push_back(self);
    invalidate();
  }
}

void LControl::bring_to_front() {
  std::shared_ptr<LControl> self = shared_from_this();
  if (!parent) return;
  auto& list = parent->children;
  list.erase(std::remove(list.begin(), list.end(), self), list.end());
  list.push_back(self);
  parent->invalidate();
}

bool LControl::is_hover() {
  LControlManager* m = get_control_manager();
  return m && m->hover.get() == this;
}

void LControl::paint(LGraphics* g) {
  if (!laid_out) {
    LLayoutContext c{g};
    run_layout(&c);
  }
  // A generation of -1 means nothing was made yet, so the first paint only creates; a later change
  // releases the old resources first.
  if (resource_generation != g->generation) {
    if (resource_generation >= 0) release_device_resources();
    resource_generation = g->generation;
    create_device_resources(g);
  }
  draw_background(g);
  paint_children(g);
  draw(g);
}

std::shared_ptr<LControl> LControl::hit_test(float px, float py) {
  // The right and bottom edges are outside: at width 100, 99.5 hits and 100 misses, so a shared
  // edge belongs to one control. Parts of children beyond this rectangle cannot be hit.
  if (px < 0 || px >= width || py < 0 || py >= height) return nullptr;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const auto& child = *it;
    if (!child->visible) continue;
    if (auto hit = child->hit_test(px - child->x + scroll_x, py - child->y + scroll_y)) return hit;
  }
  if (hit_testable && visible) return shared_from_this();
  return nullptr;
}

std::shared_ptr<LControl> LControl::hit_test_descendants(float px, float py) {
  auto hit = hit_test(px, py);
  return hit.get() == this ? nullptr : hit;
}

std::shared_ptr<LControl> LControl::find_drop_target(const LDragEvent& drag, float px, float py) {
  if (px < 0 || px >= width || py < 0 || py >= height) return nullptr;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const auto& child = *it;
    if (!child->visible) continue;
    if (auto found = child->find_drop_target(drag, px - child->x + scroll_x, py - child->y + scroll_y)) return found;
  }
  // The children were asked first, so a disabled control can still hold a target. After a refusal
  // the search goes on with the siblings behind this control and then with its parent.
  if (!visible || !enabled) return nullptr;
  LDragEvent local = drag;
  local.x = px;
  local.y = py;
  return accepts_drag(local) ? shared_from_this() : nullptr;
}

LPoint LControl::absolute_position() { return position_relative_to(nullptr); }

// An ancestor that is not on the parent chain is never met, so the result is then the absolute
// position.
LPoint LControl::position_relative_to(LControl* ancestor) {
  if (!parent) return {x, y};
  if (parent == ancestor) return {x - parent->scroll_x, y - parent->scroll_y};
  const LPoint p = parent->position_relative_to(ancestor);
  return {p.x + x - parent->scroll_x, p.y + y - parent->scroll_y};
}

}  // namespace kvplus

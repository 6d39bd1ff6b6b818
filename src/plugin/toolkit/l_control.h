// The control base of the plug-in's widget toolkit: a rectangle with float
// geometry in its parent's child space, children in paint order, a plain
// pointer to its parent, and the virtual operations for input, layout and
// painting.
//
// Controls live under shared pointers; a parent owns its children, and each
// control can hand out a shared owner of itself (enable_shared_from_this):
// set_parent, insert_child and bring_to_front throw std::bad_weak_ptr, before
// changing anything, on a control no shared pointer owns.
//
// Layout is lazy: set_bounds and set_size_and_redraw only clear laid-out
// flags, and the next paint lays out each flagged control once; set_width,
// set_height and set_size, which layouts use on their children, lay the child
// out at once. A paint walks only the children that touch the clip.
#pragma once

#include <memory>
#include <vector>

#include "plugin/graphics/geometry.h"
#include "plugin/toolkit/l_events.h"

namespace kvplus {

class LGraphics;
class LGraphicsStyle;
class LRootControl;

// What every layout call carries: the graphics of the paint that caused it,
// for measuring text (null when no paint is under way).
struct LLayoutContext {
  LGraphics* graphics = nullptr;
};

class Object {
public:
  virtual ~Object() = default;
};

class LControl : public Object, public std::enable_shared_from_this<LControl> {
public:
  LControl() = default;
  // Clears the children's parent pointers and releases them.
  ~LControl() override;
  LControl(const LControl&) = delete;
  LControl& operator=(const LControl&) = delete;

  // --- input (empty unless said otherwise) ---
  virtual void left_button_down(LMouseEvent*) {}
  virtual void left_button_up(LMouseEvent*) {}
  virtual void right_button_down(LMouseEvent*) {}
  virtual void right_button_up(LMouseEvent*) {}
  virtual void middle_button_down(LMouseEvent*) {}
  virtual void middle_button_up(LMouseEvent*) {}
  virtual void mouse_enter() {}
  virtual void mouse_leave() {}
  // Declines: handled = 0.
  virtual void mouse_wheel(LWheelEvent* e) { e->handled = 0; }
  virtual void mouse_move(LMouseEvent*) {}
  virtual void drag_enter(LDragEvent*) {}
  virtual void drag_leave(LDragEvent*) {}
  virtual void drag_over(LDragEvent*) {}
  virtual void drop(LDragEvent*) {}
  virtual void reserved_event1(int*) {}
  virtual void reserved_event2(int*) {}

  // --- geometry and painting ---
  // After set_bounds moved the control.
  virtual void moved(float /*x*/, float /*y*/) {}
  // After a size change; schedules a new layout of the subtree.
  virtual void resized(float /*width*/, float /*height*/) { update_layout(); }
  // Fills the control grey (0.8) when draw_background_flag is set.
  virtual void draw_background(LGraphics* g);
  virtual void paint_children(LGraphics* g);
  // The control's own drawing, on top of its children.
  virtual void draw(LGraphics*) {}
  virtual void create_device_resources(LGraphics*) {}
  virtual void release_device_resources() {}
  virtual bool accepts_drag(LDragEvent) { return false; }
  // The parent's; the root answers its own.
  virtual std::shared_ptr<LGraphics> get_graphics();
  // The parent's screen position plus this control's offset in it.
  virtual LPoint screen_position();
  // Stores a new size without resized; invalidates and requests a layout.
  virtual void set_size_and_redraw(float width, float height);
  virtual float layout_width() { return width; }
  virtual float layout_height() { return height; }
  virtual float get_width() { return width; }
  virtual float get_height() { return height; }
  // The rectangle inside the insets.
  virtual LRect client_rect();
  // Own style, else the parent's, else a new one bound to g and kept.
  virtual std::shared_ptr<LGraphicsStyle> get_style(LGraphics* g);
  // Clears laid_out on the subtree, unless a layout of this control runs.
  virtual void update_layout();
  virtual void layout(LLayoutContext*) {}
  // Store the size (resized when it changed), then lay out at once.
  virtual void set_width(LLayoutContext* c, float width);
  virtual void set_height(LLayoutContext* c, float height);
  virtual void set_size(LLayoutContext* c, float width, float height);
  // The control that holds the children, when not this one (a scroll box's
  // body); the child-list operations go there.
  virtual std::shared_ptr<LControl> get_content() { return nullptr; }
  // Appends the child whatever the index; only child_added sees the index.
  virtual void insert_child(int index, std::shared_ptr<LControl> child);
  virtual void remove_child(std::shared_ptr<LControl> child);
  virtual void clear_children();
  virtual std::vector<std::shared_ptr<LControl>> get_children();
  virtual int child_count();
  // The root of the tree, or null when detached.
  virtual LRootControl* root_context();
  // Own coordinates; climbs to the root while the parents are visible.
  virtual void invalidate_rect(float x, float y, float w, float h);
  virtual bool is_item_container() { return false; }
  virtual float inset_left() { return 0; }
  virtual float inset_right() { return 0; }
  virtual float inset_top() { return 0; }
  virtual float inset_bottom() { return 0; }
  virtual float spacing() { return 0; }
  virtual void child_added(int /*index*/, std::shared_ptr<LControl> /*child*/) {}
  virtual void child_removed(std::shared_ptr<LControl> /*child*/) {}

  // --- non-virtual ---
  // The one way to move and resize: nothing for unchanged values; otherwise
  // invalidates the old area, stores, tells moved/resized, invalidates anew.
  void set_bounds(float x, float y, float w, float h);
  void set_position(float x, float y) { set_bounds(x, y, width, height); }
  void invalidate() { invalidate_rect(0, 0, width, height); }
  // Marks the ancestors (up to one in a layout pass) for a new layout and
  // invalidates the last one reached.
  void request_layout();
  void set_parent(LControl* parent);
  // To the end of the parent's children (painted last, hit first).
  void bring_to_front();
  // Whether the control manager's hover control is this one.
  bool is_hover();
  // One control's paint step: lay out when flagged, make device resources
  // for a new graphics generation, then background, children, own drawing.
  void paint(LGraphics* g);
  // The topmost visible, hit-testable control at a point of this control's
  // coordinates, or null; the enabled flag is the router's business.
  std::shared_ptr<LControl> hit_test(float x, float y);
  // As hit_test, but never this control.
  std::shared_ptr<LControl> hit_test_descendants(float x, float y);
  // The deepest visible, enabled control that accepts the drag.
  std::shared_ptr<LControl> find_drop_target(const LDragEvent& drag, float x, float y);
  // Relative to the root (or to the ancestor, its own offset left out).
  LPoint absolute_position();
  LPoint position_relative_to(LControl* ancestor);

  std::shared_ptr<LGraphicsStyle> style;
  int layout_depth = 0;
  int dock = 2;  // 1 left, 2 top, 3 right, 4 bottom, 5 fill; others not placed
  int resource_generation = -1;
  float scroll_x = 0, scroll_y = 0;
  unsigned char laid_out = 0;
  unsigned char clip_to_bounds = 0;
  unsigned char draw_background_flag = 0;
  unsigned char hit_testable = 1;
  std::vector<std::shared_ptr<LControl>> children;
  float x = 0, y = 0;
  float width = 100, height = 20;
  unsigned char visible = 1;
  unsigned char enabled = 1;
  LControl* parent = nullptr;

protected:
  // Lays the control out now, as a paint would.
  void run_layout(LLayoutContext* c);
};

// Makes a control under a shared pointer, so that it can hand out owners of
// itself.
template <class T, class... Args>
std::shared_ptr<T> make_control(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace kvplus

/*
 * Scrolls a stack of controls and keeps two bars in step with it. Thumb drags and button repeats
 * go through move_to into the box's offsets, and the wheel changes offset_y directly; both then
 * run apply_scroll. That clamps the offsets, passes them to the body and copies lengths and
 * position to the bars. For a bar with an owner, the box's offsets are therefore the source and
 * its position a copy.
 */
#include "plugin/toolkit/l_scroll.h"

#include <algorithm>

#include "plugin/graphics/l_graphics.h"

namespace kvplus {

namespace {

constexpr float cross = 15;  // the bar's thickness

std::shared_ptr<LScrollBar::Button> make_button(LScrollBar* bar, float step, bool page) {
  auto b = make_control<LScrollBar::Button>(bar);
  b->repeat_interval = 100;
  b->repeat_at_press = 1;
  if (page) {
    b->fill_colour = {0.5f, 0.7f, 0.5f, 0.15f};
    b->pressed_colour = {0.5f, 0.7f, 0.5f, 0.18f};
    b->frame_colour = {0, 0, 0, 0.1f};
  }
  // The closure holds a raw bar pointer, so the button must not repeat once the bar is gone. A
  // negative step moves towards the start.
  b->on_repeat = [bar, step] { bar->move_to(bar->position + step); };
  return b;
}

}  // namespace

LScrollBar::LScrollBar(bool is_vertical, LScrollBox* owner_box) : vertical(is_vertical), owner(owner_box) {
  auto lb = make_button(this, -20, false), pb = make_button(this, -200, true);
  auto lf = make_button(this, 20, false), pf = make_button(this, 200, true);
  auto th = make_control<Thumb>(this);
  line_back = lb.get(), page_back = pb.get(), line_forward = lf.get(), page_forward = pf.get(), thumb = th.get();
  for (std::shared_ptr<LControl> c : {std::shared_ptr<LControl>(lb), std::shared_ptr<LControl>(pb),
                                      std::shared_ptr<LControl>(lf), std::shared_ptr<LControl>(pf),
                                      std::shared_ptr<LControl>(th)})
    append_child(*this, c);
}

void LScrollBar::place(LControl& part, float start, float size) {
  if (vertical)
    part.set_bounds(0, start, cross, size);
  else
    part.set_bounds(start, 0, size, cross);
}

// The two arrows and the 5 that layout adds to the thumb's size come off the length: a bar of 200
// has a track of 165.
float LScrollBar::track() { return (length() - cross) - cross - 5; }

void LScrollBar::layout(LLayoutContext*) {
  const unsigned char show = view_length > content_length ? 0 : 1;
  for (LControl* part : {static_cast<LControl*>(thumb), static_cast<LControl*>(page_back),
                         static_cast<LControl*>(page_forward)})
    if (part->visible != show) {
      part->visible = show;
      part->invalidate();
    }
  place(*line_back, 0, cross);
  place(*line_forward, length() - cross, cross);
  // Without content the division is skipped and the thumb keeps its last bounds.
  if (content_length > 0) {
    // For t = 165, content 400, view 100 and position 300, the thumb starts at 138.75 and is 46.25
    // long, so it ends at 185, just where the forward arrow of a 200 bar begins.
    const double t = track();
    const float start = float(double(position) * t / content_length + cross);
    const float size = float(double(view_length) * t / content_length + 5);
    place(*thumb, start, size);
  }
  // Read after the thumb is placed, because the page areas fill what it leaves between the arrows.
  const float thumb_start = vertical ? thumb->y : thumb->x;
  const float thumb_end = thumb_start + (vertical ? thumb->height : thumb->width);
  place(*page_back, cross, thumb_start - cross);
  place(*page_forward, thumb_end, length() - cross - thumb_end);
}

void LScrollBar::move_to(float p) {
  if (owner) {
    (vertical ? owner->offset_y : owner->offset_x) = p;
    // Clamps the new offset and writes it back into this bar's position, so position is not set
    // here.
    owner->apply_scroll();
    return;
  }
  position = p;
  update_layout();
}

void LScrollBar::Thumb::left_button_down(LMouseEvent* e) {
  // The thumb moves during the drag, so its own origin is added to get bar coordinates that do not
  // shift with it.
  press_x = x + e->x;
  press_y = y + e->y;
  press_position = bar->position;
}

void LScrollBar::Thumb::follow(LMouseEvent* e) {
  const float t = bar->track();
  // A bar too short for its arrows has no track, and the division below needs t above zero.
  if (t <= 0) return;
  const float moved = bar->vertical ? (y + e->y) - press_y : (x + e->x) - press_x;
  // The reverse of the scaling in layout: with t = 165 and content 400, moving the pointer 33
  // scrolls by 80. Counting from the press keeps clamped steps from adding up to an error.
  bar->move_to(moved * bar->content_length / t + press_position);
}

void LScrollBar::Thumb::draw(LGraphics* g) {
  g->fill_rect({0, 0, width, height}, {0.5f, 0.7f, 0.5f, 0.2f});
  g->draw_rect({0, 0, width, height}, {0, 0, 0, 0.5f});
}

LScrollBox::Body::Body(LScrollBox* owner_box) : owner(owner_box) { clip_to_bounds = 1; }

void LScrollBox::Body::set_size_and_redraw(float w, float h) {
  content_width = w;
  content_height = h;
  if (owner) owner->apply_scroll();
}

void LScrollBox::Body::update_layout() {
  laid_out = 0;
  for (const auto& child : children) child->update_layout();
}

void LScrollBox::Body::layout(LLayoutContext* c) {
  const float y = stack_children(*this, c, inset_left(), inset_right(), inset_top(), spacing());
  set_size_and_redraw(width, y + inset_bottom());
}

LScrollBox::LScrollBox() {
  // Attached directly: the child-list operations of a scroll box go to its body.
  auto v = make_control<LScrollBar>(true, this), h = make_control<LScrollBar>(false, this);
  vertical_bar = v.get();
  horizontal_bar = h.get();
  v->set_parent(this);
  h->set_parent(this);
  auto b = make_control<Body>(this);
  b->set_parent(this);
  body = b;
}

void LScrollBox::mouse_wheel(LWheelEvent* w) {
  // A positive delta scrolls towards the top.
  offset_y -= float(int(w->delta));
  apply_scroll();
}

void LScrollBox::layout(LLayoutContext*) {
  if (vertical_only) {
    horizontal_bar->visible = 0;
    // The 17 is a margin of 1 on each side plus the bar's 15: at width 200 the body spans 1 to 184
    // and the bar 184 to 199.
    body->set_bounds(1, 1, width - 17, height - 2);
    body->update_layout();
    vertical_bar->set_bounds(width - 16, 1, 15, height - 2);
  } else {
    horizontal_bar->visible = 1;
    body->set_bounds(1, 1, width - 17, height - 17);
    body->update_layout();
    vertical_bar->set_bounds(width - 16, 1, 15, height - 17);
    horizontal_bar->set_bounds(1, height - 16, width - 17, 15);
  }
  apply_scroll();
  invalidate();
}

void LScrollBox::apply_scroll() {
  const float view_w = body->width, view_h = body->height;
  content_width = body->layout_width();
  content_height = body->layout_height();
  // The max with 0 comes last because the upper limit is negative when the content is shorter than
  // the view: content 80 in a view of 100 gives at most −20, then 0.
  offset_y = std::max(0.0f, std::min(offset_y, content_height - view_h));
  offset_x = std::max(0.0f, std::min(offset_x, content_width - view_w));
  // The body is repainted only when an offset moved; the bars are updated regardless, as the
  // lengths can change alone.
  if (offset_x != body->scroll_x || offset_y != body->scroll_y) {
    body->scroll_x = offset_x;
    body->scroll_y = offset_y;
    body->invalidate();
  }
  horizontal_bar->content_length = content_width;
  horizontal_bar->view_length = view_w;
  horizontal_bar->position = offset_x;
  horizontal_bar->update_layout();
  vertical_bar->content_length = content_height;
  vertical_bar->view_length = view_h;
  vertical_bar->position = offset_y;
  vertical_bar->update_layout();
}

}  // namespace kvplus

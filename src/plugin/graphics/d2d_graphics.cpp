/*
 * Draws controls onto a render target, one frame at a time. paint() obtains the target through
 * create_target, which differs between the window and memory kinds, then opens the frame, clips
 * it, runs the root's painting and closes it. The drawing calls made in between share one brush
 * and one text format, both created when first needed, and shift their coordinates by the owner's
 * origin. Without a target they do nothing.
 */
#include "plugin/graphics/d2d_graphics.h"

#include "plugin/graphics/l_graphics.h"

namespace kvplus {

namespace draw2d = paint::draw2d;

void D2dGraphics::resize(float, float) {}

// Brush and text format go with the target, so the next paint starts from nothing and builds all
// three again on demand.
result_code D2dGraphics::discard_target() {
  brush.reset();
  text_format.reset();
  target.reset();
  return result_ok;
}

// A frame without a root_paint or an owner is still opened and closed, with nothing drawn in it.
result_code D2dGraphics::paint(const std::function<void()>& root_paint) {
  const result_code made = create_target();
  if (made != result_ok) return made;
  target->begin_draw();
  if (root_paint && owner) {
    // Every drawing call adds the origin, so a shift left over from an earlier frame would
    // displace this one.
    owner->origin_x = owner->origin_y = 0;
    // A control that throws still closes the frame; the entry catches it.
    struct frame_guard {
      D2dGraphics* g;
      bool done = false;
      ~frame_guard() {
        if (!done && g->target) g->target->end_draw();
      }
    } guard{this};
    push_clip_layer(owner->clip.x, owner->clip.y, owner->clip.width, owner->clip.height);
    root_paint();
    pop_clip_layer();
    // Marks the normal path, where end_draw below closes the frame; otherwise the guard would
    // close it a second time.
    guard.done = true;
  }
  if (!target->end_draw()) {
    discard_target();
    return result_recreate_target;
  }
  return result_ok;
}

// Turns a size into edges, so 10, 20, 30, 40 becomes the rectangle 10, 20, 40, 60. The owner's
// origin is not added here. Each push needs its own pop.
void D2dGraphics::push_clip_layer(float x, float y, float w, float h) {
  if (target) target->push_clip({x, y, x + w, y + h});
}

void D2dGraphics::pop_clip_layer() {
  if (target) target->pop_clip();
}

// One brush is recoloured for every call, so a colour lasts only until the next drawing call sets
// its own.
void D2dGraphics::set_color(const LColor& c) {
  if (brush)
    brush->set_color(c);
  else if (target) {
    brush = std::make_shared<D2dSolidColorBrush>();
    brush->set_color(c);
  }
}

void D2dGraphics::ensure_text_format() {
  // A failed creation leaves the slot empty, so the next text call tries again.
  if (text_format) return;
  auto format = draw2d::text_format::create("Verdana", 400, 12.0f);
  if (!format) return;  // text operations are skipped without a format
  format->set_word_wrapping(false);
  format->set_text_alignment(draw2d::text_alignment::center);
  format->set_paragraph_alignment(draw2d::paragraph_alignment::center);
  text_format = std::make_shared<D2dTextFormat>(std::move(format));
}

// With the origin at 100, 50, the edges 10, 20, 40, 60 become 110, 70, 140, 110.
draw2d::rect D2dGraphics::offset(float left, float top, float right, float bottom) const {
  const float ox = owner ? owner->origin_x : 0, oy = owner ? owner->origin_y : 0;
  return {left + ox, top + oy, right + ox, bottom + oy};
}

// Opaque white stands in while there is no brush.
draw2d::color D2dGraphics::current_color() const {
  const LColor c = brush ? brush->color : LColor{1, 1, 1, 1};
  return {c.r, c.g, c.b, c.a};
}

void D2dGraphics::fill_rect(const LRect& r, const LColor& c) {
  if (!target) return;
  set_color(c);
  target->fill_rectangle(offset(r.x, r.y, r.x + r.width, r.y + r.height), current_color());
}

void D2dGraphics::draw_rect(const LRect& r, const LColor& c) {
  if (!target) return;
  set_color(c);
  // A stroke one unit wide lies half on each side of its path, so the path is drawn in by 0.5. For
  // x 10 and width 20 it runs from 10.5 to 29.5 and the stroke covers exactly 10 to 30.
  target->draw_rectangle(offset(r.x + 0.5f, r.y + 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f),
                         current_color(), 1.0f);
}

void D2dGraphics::draw_line(float width, float x1, float y1, float x2, float y2, const LColor& c) {
  if (!target) return;
  set_color(c);
  // The rectangle only carries two points through the shift, so the ends may come in any order.
  const draw2d::rect ends = offset(x1, y1, x2, y2);
  target->draw_line({ends.left, ends.top}, {ends.right, ends.bottom}, current_color(), width);
}

void D2dGraphics::draw_ellipse(float cx, float cy, float rx, float ry, float width, const LColor& c) {
  if (!target) return;
  set_color(c);
  const draw2d::rect centre = offset(cx, cy, cx, cy);
  target->draw_ellipse({centre.left, centre.top}, rx, ry, current_color(), width);
}

void D2dGraphics::draw_text(int alignment, const std::string& text, const LRect& r, const LColor& c) {
  if (!target) return;
  set_color(c);
  ensure_text_format();
  if (!text_format) return;
  draw2d::text_format& f = *text_format->format;
  // Set on every call because the format is shared and would otherwise keep the previous text's
  // alignment. 0 is leading, 2 trailing, anything else centred.
  f.set_text_alignment(alignment == 0   ? draw2d::text_alignment::leading
                       : alignment == 2 ? draw2d::text_alignment::trailing
                                        : draw2d::text_alignment::center);
  target->draw_text(to_utf16(text), f, offset(r.x, r.y, r.x + r.width, r.y + r.height), current_color());
}

// Needs no target, so text can be measured outside a paint; the size is empty when no format could
// be made.
LSize D2dGraphics::measure_text(const std::string& text, float max_width, float max_height) {
  ensure_text_format();
  if (!text_format) return {};
  const auto m = text_format->format->measure(to_utf16(text), max_width, max_height);
  return {m.width, m.height};
}

void D2dGraphics::draw_bitmap(float opacity, const LBitmap& bitmap, const LRect& r) {
  if (!target || !bitmap.usable()) return;
  target->draw_bitmap(*bitmap.bitmap->bitmap, offset(r.x, r.y, r.x + r.width, r.y + r.height), opacity);
}

std::shared_ptr<LBitmap> D2dGraphics::create_bitmap(int width, int height) {
  if (!target) return nullptr;
  auto b = draw2d::bitmap::create(width, height);
  if (!b) return nullptr;
  return std::make_shared<LBitmap>(std::make_shared<D2dBitmap>(std::move(b)), LBitmap::kind_d2d);
}

std::shared_ptr<LBitmap> D2dGraphics::load_bitmap_file(const std::string& path) {
  // Loading needs a target to hold the result, as the decoded bitmap would
  // belong to it; ours do not, but loading outside a paint stays refused.
  if (!target) return nullptr;
  auto b = draw2d::load_image_file(path);
  if (!b) return nullptr;
  return std::make_shared<LBitmap>(std::make_shared<D2dBitmap>(std::move(b)), LBitmap::kind_d2d);
}

result_code D2dHwndGraphics::create_target() {
  // The target is kept between paints until discard_target drops it.
  if (target) return result_ok;
  target = draw2d::render_target::for_window(window);
  return target ? result_ok : result_fail;
}

result_code D2dMemoryGraphics::create_target() {
  if (target) return result_ok;
  target = draw2d::render_target::in_memory(width, height);
  return result_ok;
}

// Fractions are cut off, so 10.9 becomes 10. The stored size also serves a target created later.
void D2dMemoryGraphics::resize(float w, float h) {
  width = int(w);
  height = int(h);
  if (target) target->resize(width, height);
}

}  // namespace kvplus

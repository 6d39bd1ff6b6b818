// The canvas view's transient feedback: the brush outline at the pointer, the
// brush-size circle and the layer pop-up. The circle and the pop-up are drawn
// straight onto the window and erased by copying their box back from the
// render buffer, so neither ever starts a tiled redraw.
#include <cmath>

#include "base/math/truncate.h"
#include "brush/record/brush.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/core/clock.h"
#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/graphics.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// The pop-up's frame: R 0xE1, G 0x0A, B 0x0A.
constexpr TColor popup_frame_colour = 658145;
constexpr int popup_font_size = 12;

// Copies a window rectangle of the render buffer onto the window.
void copy_back(CanvasView& v, int x, int y, int w, int h) {
  // An empty box is a normal case here: a layer without a name has a label of size 0.
  if (!v.canvas || !v.render_buffer || !v.render_buffer->bits || w <= 0 || h <= 0) return;
  HDC window = v.canvas->Handle();
  HDC memory = CreateCompatibleDC(window);
  // The bitmap selected before is put back ahead of DeleteDC, so the render buffer's bitmap is not
  // left selected in a context that goes away.
  HGDIOBJ old = SelectObject(memory, v.render_buffer->handle());
  BitBlt(window, x, y, w, h, memory, x, y, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
}

// Whether the brush outline follows the pointer: the brush's own switch (the
// brush panel's "ブラシ円" box), off unless the brush asks for it.
bool brush_outline_shown(const c_brush* brush) { return brush && brush->params[bp::outline].value_i32 != 0; }

}  // namespace

void draw_rect_outline(c_dib24_base& buffer, int left, int top, int right, int bottom, uint32_t colour) {
  auto put = [&](int x, int y) {
    // Clipping is done pixel by pixel, so a mark may lie partly or wholly outside the buffer.
    if (x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) return;
    uint8_t* p = buffer.get_ptr(x, y);
    p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
  };
  for (int x = left; x <= right; ++x) put(x, top), put(x, bottom);
  // The rows above already drew the corners, so the columns leave out the top and bottom lines.
  for (int y = top + 1; y < bottom; ++y) put(left, y), put(right, y);
}

void CanvasView::on_overlay(c_dib24* composition) { draw_tool_overlay(composition); }

void CanvasView::on_presented(int x, int y, int w, int h) {
  if (tools) tools->restore_band_in(x, y, w, h);
}

// ---------------------------------------------------------------------------
// The brush outline.

void CanvasView::update_brush_outline(int x, int y) {
  if (view_dragging || control_on_canvas || !pic) return;
  Pic* p = static_cast<Pic*>(pic);
  c_brush* brush = get_current_brush();
  // The half pixel takes the middle of the window pixel rather than its corner.
  const c_dpoint c = view_to_canvas(x + 0.5, y + 0.5);
  const double r = (brush ? brush->size : 0) / 2;
  // The margin of 3 window pixels leaves room around the line: a radius of 20 on screen gives 23,
  // and a box 46 wide.
  const double big_r = canvas_to_view_length(r) + 3;
  if (SubPath* old = p->brush_outline) {
    // The picture is told of the change while the old path still exists, and its pointer is
    // cleared before the delete.
    p->sub_path_changed(old, -2, 0);
    p->brush_outline = nullptr;
    delete old;
  }
  auto* outline = new SubPath();
  add_ellipse_to_sub_path(outline, c.x - r, c.y - r, c.x + r, c.y + r);
  p->brush_outline = outline;
  // outline_x to outline_h still hold the box of the previous outline here. Presenting it before
  // they are overwritten below removes the old line, also when the current brush shows no outline.
  if (edit_path) {
    clear_edit_path();
    present_rect(outline_x, outline_y, outline_w, outline_h);
  }
  if (!brush_outline_shown(brush)) return;
  // The view gets a copy of its own, because the picture's outline is deleted at the next pointer
  // update.
  add_edit_sub_path(outline->clone());
  outline_x = trunc_to_int(x - big_r);
  outline_y = trunc_to_int(y - big_r);
  outline_w = outline_h = trunc_to_int(2 * big_r);
  present_rect(outline_x, outline_y, outline_w, outline_h);
}

// ---------------------------------------------------------------------------
// The brush-size circle.

void CanvasView::brush_circle_draw() {
  const double d = std::hypot(circle.radius_point.x - circle.center.x, circle.radius_point.y - circle.center.y);
  // Calls with nearly the same radius leave the circle as it is. Hiding sets last_radius to 0, so
  // after a hide a radius above 0.1 is drawn again.
  if (std::fabs(circle.last_radius - d) <= 0.1) return;
  // The old circle has to go before the box is overwritten, since hiding copies back the box
  // stored in circle.
  brush_circle_hide();
  circle.left = circle.center.x - d;
  circle.right = circle.center.x + d;
  circle.top = circle.center.y - d;
  circle.bottom = circle.center.y + d;
  if (canvas) {
    TPen* pen = canvas->Pen();
    TBrush* fill = canvas->Brush();
    const TPenMode old_mode = pen->Mode();
    const TBrushStyle old_style = fill->Style();
    pen->SetColor(clBlack);
    pen->SetWidth(1);
    // Merging a black pen with the inverted screen leaves just the inverted screen, so the line
    // shows on white and on black alike.
    pen->SetMode(pmMergePenNot);
    fill->SetStyle(bsClear);
    canvas->Ellipse(trunc_to_int(circle.left), trunc_to_int(circle.top), trunc_to_int(circle.right),
                    trunc_to_int(circle.bottom));
    pen->SetMode(old_mode);
    fill->SetStyle(old_style);
  }
  circle.shown = true;
  circle.last_radius = d;
}

void CanvasView::brush_circle_hide() {
  if (!circle.shown) return;
  // The box is widened by a pixel on each side so that the pen line on its edge is covered too.
  copy_back(*this, trunc_to_int(circle.left - 1), trunc_to_int(circle.top - 1),
            trunc_to_int(circle.right - circle.left + 2), trunc_to_int(circle.bottom - circle.top + 2));
  circle.shown = false;
  circle.last_radius = 0;
  circle.flash_time = 0;
}

void CanvasView::show_brush_circle(double size, bool show) {
  if (!show) {
    brush_circle_hide();
    return;
  }
  circle.center = c_dpoint(client_width / 2, client_height / 2);
  // The size is a diameter in canvas pixels, hence the half. The point lies on the rim to the
  // right of the centre, and brush_circle_draw gets the radius back as their distance.
  circle.radius_point = c_dpoint(circle.center.x + canvas_to_view_length(size) * 0.5, circle.center.y);
  brush_circle_draw();
}

void CanvasView::flash_brush_circle(double size) {
  // Hiding comes before the time is set because it zeroes flash_time. With the circle already
  // hidden, the hide inside brush_circle_draw returns at once and leaves the new time alone, which
  // idle needs to end the flash.
  brush_circle_hide();
  circle.flash_time = timeGetTime();
  show_brush_circle(size, true);
}

// ---------------------------------------------------------------------------
// The layer pop-up.

POINT CanvasView::layer_popup_position(Layer* layer, int x, int y) {
  c_dib24* thumb = CLayer::get_thumbnail(layer);
  const int w = thumb ? thumb->width : 0;
  const int h = thumb ? thumb->height : 0;
  const int th = canvas && layer ? canvas->TextHeight(layer->name) : 0;
  POINT p{x + 20, y + 10};
  // Near the right edge the pop-up flips to the other side of the pointer: with a client width of
  // 1000, x = 900 and a thumbnail 100 wide, 1000 < 1020 puts it at 790. The bottom edge is handled
  // likewise, with the height of the name added.
  if (client_width < x + w + 20) p.x = x - w - 10;
  if (client_height < h + th + y + 10) p.y = y - h - 10;
  return p;
}

void CanvasView::layer_popup_show(Layer* layer, int x, int y) {
  if (!layer || !pic || !canvas) return;
  // The layer and position are kept even if there is no thumbnail yet, because idle calls again
  // with these values while the pop-up is held.
  popup.layer = layer;
  popup.x = x;
  popup.y = y;
  c_dib24* thumb = CLayer::get_thumbnail(layer);
  if (!thumb || !thumb->bits) return;
  TFont* font = canvas->Font();
  const int old_size = font->Size();
  // The size is set before the position is worked out, as layer_popup_position measures the name
  // with the canvas font.
  font->SetSize(popup_font_size);
  const POINT at = layer_popup_position(layer, x, y);
  const std::string& name = layer->name;
  popup.label_x = at.x;
  popup.label_y = at.y;
  // The 4 extra pixels are a margin of 2 on each side of the text. Without a name the label is
  // empty and the thumbnail moves up into its place.
  popup.label_w = name.empty() ? 0 : canvas->TextWidth(name) + 4;
  popup.label_h = name.empty() ? 0 : canvas->TextHeight(name) + 4;
  TBrush* fill = canvas->Brush();
  const TColor old_colour = fill->Color();
  const TBrushStyle old_style = fill->Style();
  if (!name.empty()) {
    fill->SetStyle(bsSolid);
    fill->SetColor(clWhite);
    canvas->FillRect(RECT{popup.label_x, popup.label_y, popup.label_x + popup.label_w, popup.label_y + popup.label_h});
    canvas->TextOut(popup.label_x + 2, popup.label_y + 2, name);
  }
  font->SetSize(old_size);
  popup.thumb_x = at.x;
  popup.thumb_y = at.y + popup.label_h;
  popup.thumb_w = thumb->width;
  popup.thumb_h = thumb->height;
  HDC window = canvas->Handle();
  HDC memory = CreateCompatibleDC(window);
  HGDIOBJ old = SelectObject(memory, thumb->handle());
  BitBlt(window, popup.thumb_x, popup.thumb_y, popup.thumb_w, popup.thumb_h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  fill->SetStyle(bsSolid);
  fill->SetColor(popup_frame_colour);
  canvas->FrameRect(RECT{popup.thumb_x, popup.thumb_y, popup.thumb_x + popup.thumb_w, popup.thumb_y + popup.thumb_h});
  fill->SetColor(old_colour);
  fill->SetStyle(old_style);
  popup.drawn = true;
  busy = true;
}

void CanvasView::layer_popup_hide() {
  if (!popup.drawn) return;
  // The label and the thumbnail differ in width, so each is restored from its own box, as stored
  // when the pop-up was drawn.
  copy_back(*this, popup.label_x, popup.label_y, popup.label_w, popup.label_h);
  copy_back(*this, popup.thumb_x, popup.thumb_y, popup.thumb_w, popup.thumb_h);
  popup.drawn = false;
  busy = false;
}

// ---------------------------------------------------------------------------
// The tool overlay of the tiled redraw: marks on the hovered vector stroke
// and the selected strokes' points, then the marks of a stroke to continue.

void CanvasView::draw_tool_overlay(c_dib24* target) {
  if (!pic || !target) return;
  if (vector_edit_mode == 2 || get_current_tool_id() == tool_shape) {
    c_pen_points* hovered = nullptr;
    // A hovered stroke is looked for only while nothing is selected, so the marks of a selection
    // are not mixed with those of the stroke under the pointer.
    if (selected_strokes.empty() && (shape_mode == 9 || shape_mode == 10)) hovered = hovered_stroke();
    if (hovered) {
      // The points the trace follows: the stroke's own points, whether it
      // was drawn freehand (no path) or flattened from a path.
      const uint32_t colour = key_state.shift ? 0xFF0000u : 0xC8C8C8u;  // 0x00BBGGRR
      const ptrvector<c_pen_point>& points = hovered->points;
      for (int i = 0; i < points.size(); ++i) {
        const c_dpoint w = canvas_to_view(points[i]->x, points[i]->y);
        const int x = trunc_to_int(w.x), y = trunc_to_int(w.y);
        // The two outlines, 3 × 3 and 5 × 5 pixels, together fill a square around the point and
        // leave its centre pixel untouched.
        for (int d = 1; d <= 2; ++d) draw_rect_outline(*target, x - d, y - d, x + d, y + d, colour);
      }
    }
    for (c_pen_points* s : selected_strokes) draw_path_points(*target, s);
  }
  if (continued_stroke) {
    Layer* layer = pic->get_current_layer();
    // The stroke's marks appear only while the current layer holds it. The list is searched for
    // the pointer before the stroke is used, so one that has left the layer is not drawn.
    if (layer && layer->pen_strokes.index_of(continued_stroke) >= 0) draw_stroke_marks(*target, continued_stroke);
  }
}

}  // namespace paint

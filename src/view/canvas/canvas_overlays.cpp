// The canvas view's transient feedback: the brush outline at the pointer, the
// brush-size circle and the layer pop-up.
#include "view/canvas/canvas_view.h"

#include "picture/pic.h"

namespace paint {

void CanvasView::on_overlay(c_dib24* composition) { draw_tool_overlay(composition); }
void CanvasView::draw_tool_overlay(c_dib24*) {}
void CanvasView::update_brush_outline(int, int) {}
void CanvasView::show_brush_circle(double, bool) {}
void CanvasView::flash_brush_circle(double) {}
void CanvasView::brush_circle_draw() {}
void CanvasView::brush_circle_hide() {}
void CanvasView::layer_popup_show(Layer*, int, int) {}
void CanvasView::layer_popup_hide() {}
POINT CanvasView::layer_popup_position(Layer*, int x, int y) { return POINT{x + 20, y + 10}; }

}  // namespace paint

// The canvas view's feedback on the window: the brush outline, the brush-size
// circle, the layer pop-up and the size slider; and the tool set's objects.
#include "canvas_test_util.h"

#include "sgui/widgets/slider2.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "picture/vector/pic_path.h"
#include "canvas/tools/command.h"
#include "canvas/tools/koma_guide.h"
#include "canvas/tools/m_bezier.h"
#include "platform/gui/vcl/stdctrls.h"
#include "canvas/tools/timer.h"

namespace paint::test {
namespace {

class CanvasOverlay : public canvas_fixture {
protected:
  // Every pixel of the view's window surface.
  std::vector<COLORREF> surface() {
    std::vector<COLORREF> v;
    HDC dc = GetDC(hwnd());
    for (int y = 0; y < cv()->client_height; ++y)
      for (int x = 0; x < cv()->client_width; ++x) v.push_back(GetPixel(dc, x, y));
    ReleaseDC(hwnd(), dc);
    return v;
  }
  // A w × h thumbnail of one grey for the layer.
  void give_thumbnail(Layer* l, int w, int h, uint8_t grey) {
    delete l->preview;
    l->preview = new c_dib24();
    ASSERT_TRUE(l->preview->create(w, h));
    for (int y = 0; y < h; ++y) std::memset(l->preview->get_ptr(0, y), grey, size_t(w) * 3);
  }
  // A picture with something on it, so that copying back shows real pixels.
  void scribble() {
    use_tool(tool_brush);
    drag(10, 10, 200, 150);
    drag(200, 20, 20, 160);
  }
};


TEST_F(CanvasOverlay, CircleAndPopUpDrawnThenErasedLeaveTheWindowAsItWas) {
  open_view();
  scribble();
  cv()->present_all();
  pump();
  const std::vector<COLORREF> before = surface();

  cv()->show_brush_circle(60, true);
  EXPECT_TRUE(cv()->circle.shown);
  EXPECT_NE(surface(), before);
  cv()->show_brush_circle(60, false);
  EXPECT_FALSE(cv()->circle.shown);
  EXPECT_EQ(surface(), before);

  layer->name = "Layer 1";
  give_thumbnail(layer, 30, 20, 90);
  cv()->layer_popup_show(layer, 50, 40);
  EXPECT_TRUE(cv()->popup.drawn);
  EXPECT_TRUE(cv()->busy);
  // Frame in 658145 (R 0xE1, G 0x0A, B 0x0A) around the thumbnail, below the label.
  const auto& p = cv()->popup;
  EXPECT_EQ(p.label_x, 70);
  EXPECT_EQ(p.label_y, 50);
  EXPECT_EQ(p.thumb_y, p.label_y + p.label_h);
  EXPECT_GT(p.label_h, 4);
  EXPECT_EQ(kvtest::pixel(hwnd(), p.thumb_x, p.thumb_y), RGB(0xE1, 0x0A, 0x0A));
  EXPECT_EQ(kvtest::pixel(hwnd(), p.thumb_x + 5, p.thumb_y + 5), RGB(90, 90, 90));
  EXPECT_EQ(kvtest::pixel(hwnd(), p.label_x + 1, p.label_y + 1), RGB(255, 255, 255));
  cv()->layer_popup_hide();
  EXPECT_FALSE(cv()->popup.drawn);
  EXPECT_FALSE(cv()->busy);
  EXPECT_EQ(surface(), before);
}

TEST_F(CanvasOverlay, TheCircleIsNotRedrawnForTheSameSize) {
  open_view();
  cv()->show_brush_circle(40, true);
  const double left = cv()->circle.left;
  EXPECT_EQ(cv()->circle.last_radius, 20);
  // A mark inside the circle's box: a redraw would erase it (the hide copies
  // the box back from the render buffer).
  HDC dc = GetDC(hwnd());
  SetPixel(dc, 110, 90, RGB(1, 2, 3));
  ReleaseDC(hwnd(), dc);
  cv()->show_brush_circle(40.1, true);  // 0.05 window pixels of radius: the same
  EXPECT_EQ(kvtest::pixel(hwnd(), 110, 90), RGB(1, 2, 3));
  cv()->show_brush_circle(44, true);
  EXPECT_EQ(kvtest::pixel(hwnd(), 110, 90), RGB(255, 255, 255));
  EXPECT_EQ(cv()->circle.left, left - 2);
  // At half scale the circle has the brush's diameter in window pixels.
  cv()->set_view(120, 90, 0.5, 0);
  cv()->show_brush_circle(100, true);
  EXPECT_EQ(cv()->circle.right - cv()->circle.left, 50);
  EXPECT_EQ(cv()->circle.center.x, 120);
}

TEST_F(CanvasOverlay, PopUpPlacementAndLabel) {
  open_view();
  give_thumbnail(layer, 40, 30, 128);
  layer->name = "ink";
  const int th = cv()->canvas->TextHeight("ink");
  // (x + 20, y + 10), flipped left when x + w + 20 passes the client width,
  // up when h + th + y + 10 passes the client height (240 × 180).
  struct {
    int x, y;
    int px, py;
  } cases[] = {
      {10, 10, 30, 20},
      {180, 10, 200, 20},                 // 180 + 40 + 20 = 240: still fits
      {181, 10, 181 - 50, 20},            // 241 > 240: to the left
      {10, 180 - 40 - th, 30, 190 - 40 - th},  // exactly fits
      {10, 181 - 40 - th, 30, 181 - 40 - th - 40},
  };
  for (auto& c : cases) {
    const POINT p = cv()->layer_popup_position(layer, c.x, c.y);
    EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
    EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
  }
  // An empty name: no label at all, the thumbnail at the pop-up position.
  layer->name.clear();
  cv()->layer_popup_show(layer, 10, 10);
  EXPECT_EQ(cv()->popup.label_w, 0);
  EXPECT_EQ(cv()->popup.label_h, 0);
  EXPECT_EQ(cv()->popup.thumb_y, 20);
  cv()->layer_popup_hide();
  // Without a thumbnail nothing is drawn.
  delete layer->preview;
  layer->preview = nullptr;
  cv()->layer_popup_show(layer, 10, 10);
  EXPECT_FALSE(cv()->popup.drawn);
}

TEST_F(CanvasOverlay, LayerPickShowsThePopUpAndMakesTheLayerCurrent) {
  open_view();
  scribble();
  Layer* top = pic->layers->new_layer(1);
  pic->rebuild_layer_tree();
  pic->current_layer = top;
  give_thumbnail(layer, 20, 20, 60);
  use_tool(tool_pick_layer);
  press(100, 76);  // on the first stroke, on the lower layer
  EXPECT_EQ(pic->current_layer, layer);
  EXPECT_TRUE(cv()->popup.drawn);
  EXPECT_TRUE(cv()->popup.held);
  release(100, 76);
  EXPECT_FALSE(cv()->popup.held);
  EXPECT_TRUE(cv()->popup.drawn);  // the idle step hides it later
  // The next press hides it first.
  use_tool(tool_hand);
  press(5, 170);
  EXPECT_FALSE(cv()->popup.drawn);
  release(5, 170);
}

TEST_F(CanvasOverlay, BrushSizeDragSetsTwiceTheDistance) {
  open_view();
  use_tool(tool_brush_size_drag);
  cv()->set_view(120, 90, 2.0, 0);
  press(100, 100);
  move(120, 100);  // 20 window pixels at scale 2: 10 canvas pixels
  EXPECT_DOUBLE_EQ(brush.size, 20);
  EXPECT_TRUE(cv()->circle.shown);
  EXPECT_DOUBLE_EQ(cv()->circle.right - cv()->circle.left, 40);  // the diameter in window pixels
  release(120, 100);
  EXPECT_FALSE(cv()->circle.shown);
}

TEST_F(CanvasOverlay, BrushOutlineFollowsThePointer) {
  open_view();
  brush.set_size(20, false);
  brush.params[bp::outline].value_i32 = 1;
  move(100, 60, Qt::NoButton);
  SubPath* outline = pic->brush_outline;
  ASSERT_NE(outline, nullptr);
  ASSERT_GT(outline->items.size(), 0);
  // Every anchor lies on the circle of radius 10 about the pointer's centre.
  for (int i = 0; i < outline->items.size(); ++i) {
    const c_path_point& a = outline->items[i]->anchor;
    EXPECT_NEAR(std::hypot(a.x - 100.5, a.y - 60.5), 10, 1e-9);
  }
  ASSERT_NE(cv()->edit_path, nullptr);
  EXPECT_EQ(cv()->edit_path->sub_paths.size(), 1);
  EXPECT_EQ(cv()->outline_x, 100 - 13);
  EXPECT_EQ(cv()->outline_w, 26);
  move(40, 30, Qt::NoButton);
  EXPECT_NE(pic->brush_outline, nullptr);
  EXPECT_EQ(cv()->edit_path->sub_paths.size(), 1);
  EXPECT_EQ(cv()->outline_x, 40 - 13);

  // With the brush's switch off the picture still keeps the outline (its
  // area is what the next move repaints), but the view shows none, and the
  // one shown before goes.
  brush.params[bp::outline].value_i32 = 0;
  move(60, 50, Qt::NoButton);
  ASSERT_NE(pic->brush_outline, nullptr);
  const c_path_point& a = pic->brush_outline->items[0]->anchor;
  EXPECT_NEAR(std::hypot(a.x - 60.5, a.y - 50.5), 10, 1e-9);
  EXPECT_EQ(cv()->edit_path, nullptr);
}

// Holding the key bound to the brush tool command puts the size slider on the
// canvas and suspends the outline; any key release takes it off.
TEST_F(CanvasOverlay, SizeSliderWhileTheBrushKeyIsHeld) {
  open_view();
  host->brush_key = 'B';
  canvas_view_key_down(cv(), 'B');
  ASSERT_NE(cv()->size_slider.slider, nullptr);
  TControl* slider = cv()->size_slider.slider.get();
  EXPECT_EQ(slider->Parent(), view->window);
  EXPECT_EQ(slider->Left(), 0);
  EXPECT_EQ(slider->Top(), 0);
  EXPECT_EQ(slider->Width(), 100);
  EXPECT_EQ(slider->Height(), 20);
  EXPECT_TRUE(cv()->control_on_canvas);
  EXPECT_EQ(cv()->pending_key_up, &cv()->size_slider);
  move(100, 60, Qt::NoButton);
  EXPECT_EQ(pic->brush_outline, nullptr);
  canvas_view_key_up(cv(), 'X');
  EXPECT_EQ(slider->Parent(), nullptr);
  EXPECT_FALSE(cv()->control_on_canvas);
  EXPECT_EQ(cv()->pending_key_up, nullptr);
  move(100, 60, Qt::NoButton);
  EXPECT_NE(pic->brush_outline, nullptr);
  // Another key shows nothing.
  canvas_view_key_down(cv(), 'C');
  EXPECT_FALSE(cv()->control_on_canvas);
}

// ---------------------------------------------------------------------------
// The tool set.

TEST_F(CanvasOverlay, ToolObjectsForwardAndClearTheCurrentTool) {
  open_view();
  c_ctools* t = cv()->tools.get();
  // Through the rectangle or ellipse tool the release clears the current tool
  // first; the curve tool stays current.
  shape_mode = 3;
  use_tool(tool_shape);
  cv()->tool_press(10, 10, 0);
  ASSERT_EQ(t->current_tool, t->rect_tool.get());
  cv()->tool_release(20, 20, 0);
  EXPECT_EQ(t->current_tool, nullptr);
  shape_mode = 1;
  cv()->tool_press(10, 10, 0);
  ASSERT_EQ(t->current_tool, t->circle_tool.get());
  cv()->tool_release(20, 20, 0);
  EXPECT_EQ(t->current_tool, nullptr);
  shape_mode = 5;
  cv()->tool_press(10, 10, 0);
  cv()->tool_release(20, 20, 0);
  EXPECT_EQ(t->current_tool, t->curve_tool.get());
  // The trace tool's release clears the trace drag.
  shape_mode = 9;
  cv()->tool_press(10, 10, 0);
  t->trace_drag_active = true;
  cv()->tool_release(20, 20, 0);
  EXPECT_FALSE(t->trace_drag_active);
  shape_mode = 3;
  // The vector curve and quadrilateral tools ignore drag and release: with the
  // freehand forwarding they would open a stroke.
  use_tool(tool_brush);
  tool_data->brush_shape_mode = 9;
  cv()->tool_press(10, 10, 0);
  ASSERT_EQ(t->current_tool, t->rect2_tool.get());
  cv()->tool_drag(30, 30, 0);
  cv()->tool_release(30, 30, 0);
  EXPECT_EQ(t->current_tool, t->rect2_tool.get());
  EXPECT_FALSE(cv()->stroke_active);
  tool_data->brush_shape_mode = 1;
  // finish_pending_input reaches the current tool object.
  struct finishing : c_ctool {
    int finished = 0;
    void finish() override { ++finished; }
  } f;
  t->set_current_tool(&f);
  cv()->finish_pending_input();
  EXPECT_EQ(f.finished, 1);
  t->current_tool = nullptr;
}

TEST_F(CanvasOverlay, PendingCommandHearsTheNextCommand) {
  open_view();
  struct counting : c_command {
    int runs = 0, id = 0;
    void execute(int next) override { ++runs, id = next; }
  } cmd;
  pic->set_command(36001, &cmd);
  EXPECT_EQ(cmd.runs, 0);
  pic->set_command(5, nullptr);
  EXPECT_EQ(cmd.runs, 1);
  EXPECT_EQ(cmd.id, 5);
  pic->set_command(6, nullptr);
  EXPECT_EQ(cmd.runs, 1);  // told once, then forgotten
  // The curve command belongs to its tool set and view.
  c_ctools* t = cv()->tools.get();
  EXPECT_EQ(t->curve_command.owner, t);
  EXPECT_EQ(t->curve_command.view, cv());
  EXPECT_EQ(t->curve_command.picture, pic.get());
}

TEST_F(CanvasOverlay, TimerTicksUntilDestroyed) {
  // The count lives outside the timer, so a tick that still reached it after
  // its destruction shows here.
  struct counting : c_timer {
    explicit counting(int& ticks) : ticks(ticks) {}
    int& ticks;
    void tick() override { ++ticks; }
  };
  int ticks = 0;
  auto timer = std::make_unique<counting>(ticks);
  EXPECT_EQ(timer->timer->Interval(), 50u);
  EXPECT_TRUE(timer->timer->Enabled());
  for (int i = 0; i < 2000 && ticks < 2; ++i) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(ticks, 2);
  timer.reset();
  const int seen = ticks;
  // Three intervals' worth of messages.
  for (int i = 0; i < 30; ++i) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ticks, seen);
}

// Destroying the view frees the tool objects, the tracer and the guide data
// with its lines and points (the checked tree's leak check sees the rest).
TEST_F(CanvasOverlay, ViewLifeWithGuidesAndTablet) {
  open_view();
  c_ctools* t = cv()->tools.get();
  t->koma_guides->lines.push_back(std::make_unique<c_koma_guide_line>());
  t->koma_guides->points.push_back(std::make_unique<c_dpoint>(1, 2));
  t->points.push_back(std::make_unique<Pos2d>());
  t->traces.push_back(std::make_unique<c_ctools::vec_trace_data>());
  EXPECT_NE(cv()->get_tablet(), nullptr);
  m_bezier candidate({0, 0}, {1, 0}, {2, 1}, {3, 1});
  EXPECT_NE(candidate.data, nullptr);
  view.reset();
  // A view that never used the tablet deletes nothing extra.
  open_view();
  EXPECT_EQ(cv()->tablet, nullptr);
  view.reset();
}

}  // namespace
}  // namespace paint::test

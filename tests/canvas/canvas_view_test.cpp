// The canvas window and its view: what mouse input does to the picture, who
// gets a press, the window's own messages, and recovery from a failing tool.
#include "canvas_test_util.h"

#include <stdexcept>

#include "canvas/canvas_registry.h"

namespace paint::test {
namespace {

using CanvasView_ = canvas_fixture;

// The window shows what the picture holds at a window point.
COLORREF shown(HWND h, int x, int y) { return kvtest::pixel(h, x, y); }

TEST_F(CanvasView_, ABrushDragPaintsThePictureAndTheWindowWithOneUndoRecord) {
  open_view();
  use_tool(tool_brush);
  ASSERT_EQ(shown(hwnd(), 100, 40), RGB(255, 255, 255));
  const int records = pic->undo_stack.size();
  drag(40, 40, 160, 40);
  // Scale 1 about the canvas centre: window and canvas pixels coincide.
  EXPECT_GT(alpha_at(100, 40), 0);
  EXPECT_GT(alpha_at(60, 40), 0);
  EXPECT_EQ(alpha_at(100, 120), 0);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_FALSE(cv()->stroke_active);
  EXPECT_EQ(cv()->press_tool_id, 0);
  EXPECT_EQ(pic->operation_object, nullptr);
  pump();
  const COLORREF c = shown(hwnd(), 100, 40);
  EXPECT_LT(GetRValue(c), 128) << std::hex << c;
  EXPECT_EQ(shown(hwnd(), 100, 120), RGB(255, 255, 255));
}

TEST_F(CanvasView_, WindowMessagesItAnswersItself) {
  open_view();
  EXPECT_EQ(SendMessageA(hwnd(), WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(SendMessageA(hwnd(), WM_GETDLGCODE, 0, 0) & 3, 3);
  EXPECT_EQ(SendMessageA(hwnd(), 0x7FF0, 0, 0), 1);
  // Proximity: the low word of lParam alone decides.
  EXPECT_EQ(SendMessageA(hwnd(), 0x7FF5, 0, 0x00010001), 1);
  EXPECT_TRUE(cv()->pen_in_proximity);
  SendMessageA(hwnd(), 0x7FF5, 0, 0x00010000);
  EXPECT_FALSE(cv()->pen_in_proximity);
  SendMessageA(hwnd(), 0x7FF8, 0, 0);
  // The wheel: delta 0 is a step out, like any delta ≤ 0; about the centre.
  struct {
    int delta;
    double scale;
  } wheel[] = {{0, 0.5}, {-120, 0.25}, {120, 0.5}, {240, 1.0}};
  for (auto& w : wheel) {
    POINT p{5, 7};
    ClientToScreen(hwnd(), &p);
    SendMessageA(hwnd(), WM_MOUSEWHEEL, WPARAM(uint16_t(int16_t(w.delta))) << 16, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(cv()->scale, w.scale) << w.delta;
    EXPECT_EQ(cv()->center_x, 120);
    EXPECT_EQ(cv()->center_y, 90);
  }
}

TEST_F(CanvasView_, ViewHandleWithoutWindowAnswersNothing) {
  c_view v(pic.get(), true);
  EXPECT_EQ(v.get_canvas_view(), nullptr);
  EXPECT_EQ(v.get_window(), nullptr);
  EXPECT_EQ(v.get_angle(), 0);
  EXPECT_FALSE(v.get_mirror());
  int budget = 10;
  bool done = false;
  v.idle(&budget, &done);
  EXPECT_EQ(v.serial, 1);
  open_view();
  EXPECT_EQ(view->serial, 2);
  // Scripts find the view by its number in the canvas registry, and no
  // longer once it is gone.
  const int id = canvas_id(cv());
  ASSERT_GE(id, 0);
  EXPECT_EQ(find_canvas(id), cv());
  cv()->set_angle(0.5, true);
  cv()->set_mirror_h(true);
  EXPECT_EQ(view->get_angle(), 0.5);
  EXPECT_TRUE(view->get_mirror());
  view.reset();
  EXPECT_EQ(find_canvas(id), nullptr);
}

// A press that the tool refuses keeps the press tool id at 0: its drag and
// release do nothing either. Wand and bucket each make one undo record.
TEST_F(CanvasView_, RefusedPressesAndTheFills) {
  open_view();
  struct {
    int tool;
    bool visible;
    bool folder;
    size_t records;  // after a click at (50, 50)
  } cases[] = {
      {tool_brush, false, false, 0},  {tool_eraser, false, false, 0}, {tool_brush, true, true, 0},
      {tool_bucket, false, false, 0}, {tool_bucket, true, false, 1},  {tool_magic_wand, true, false, 1},
      {tool_magic_wand, false, false, 1},
  };
  for (auto& c : cases) {
    Pic& p = *pic;
    const int before = p.undo_stack.size();
    layer->visible = c.visible;
    layer->kind = c.folder ? layer_kind_open_folder : layer_kind_layer;
    use_tool(c.tool);
    press(50, 50);
    if (c.records == 0) { EXPECT_EQ(cv()->press_tool_id, 0) << c.tool; }
    move(60, 50);
    move(70, 50);
    release(70, 50);
    EXPECT_EQ(size_t(p.undo_stack.size() - before), c.records) << c.tool << " visible " << c.visible;
    EXPECT_FALSE(cv()->stroke_active);
    layer->kind = layer_kind_layer;
    layer->visible = 1;
    if (c.tool == tool_brush) { EXPECT_EQ(alpha_at(60, 50), 0); }
  }
  // The bucket on a visible layer painted the whole empty layer.
  use_tool(tool_bucket);
  const int before = pic->undo_stack.size();
  press(50, 50);
  release(50, 50);
  EXPECT_EQ(pic->undo_stack.size(), before + 1);
  EXPECT_GT(alpha_at(200, 170), 0);
}

// A mode that records what reaches it.
struct recording_mode : c_ui_mode {
  std::vector<std::string> seen;
  void press(int x, int y) override { seen.push_back("press " + std::to_string(x) + "," + std::to_string(y)); }
  void drag(int, int) override { seen.push_back("drag"); }
  void release(int, int) override { seen.push_back("release"); }
  void right_press(int, int) override { seen.push_back("right_press"); }
  void right_drag(int, int) override { seen.push_back("right_drag"); }
  void right_release(int, int) override { seen.push_back("right_release"); }
};

TEST_F(CanvasView_, LeftButtonPrecedence) {
  open_view();
  use_tool(tool_brush);
  // A waiting script takes the click: the point at the press, status 1 and
  // the script resumed at the release; nothing paints.
  cv()->script_wait = true;
  cv()->script_prompt = "click";
  drag(30, 40, 90, 40);
  EXPECT_FALSE(cv()->script_wait);
  EXPECT_EQ(cv()->script_prompt, "");
  EXPECT_EQ(cv()->script_status, 1);
  EXPECT_EQ(host->resumed, 1);
  EXPECT_EQ(cv()->script_point.x, 30);
  EXPECT_EQ(cv()->script_point.y, 40);
  EXPECT_EQ(alpha_at(60, 40), 0);
  // Escape ends the wait with status 0, and still reaches the tools.
  cv()->script_wait = true;
  canvas_view_key_down(cv(), 27);
  EXPECT_FALSE(cv()->script_wait);
  EXPECT_EQ(cv()->script_status, 0);
  EXPECT_EQ(host->resumed, 2);

  // An active mode takes both buttons.
  recording_mode mode;
  cv()->active_mode = &mode;
  drag(10, 20, 14, 20);
  press(30, 30, Qt::RightButton);
  move(34, 30, Qt::RightButton);
  release(34, 30, Qt::RightButton);
  EXPECT_EQ(mode.seen,
            (std::vector<std::string>{"press 10,20", "drag", "release", "right_press", "right_drag", "right_release"}));
  EXPECT_EQ(alpha_at(12, 20), 0);
  cv()->active_mode = nullptr;

  // With the rulers off the tools get everything. The left button counts as
  // held on the active view from the press to the release.
  host->active = cv();
  EXPECT_FALSE(is_canvas_mouse_down());
  press(30, 60);
  EXPECT_TRUE(is_canvas_mouse_down());
  move(60, 60);
  move(90, 60);
  release(90, 60);
  EXPECT_FALSE(is_canvas_mouse_down());
  EXPECT_GT(alpha_at(60, 60), 0);
}

TEST_F(CanvasView_, RightButton) {
  open_view();
  use_tool(tool_brush);
  // Ctrl with the rulers off: the layers under the point as a menu; the menu
  // took the mouse, so the right button counts as up.
  drag(20, 20, 60, 20);
  key_state.ctrl = true;
  press(40, 20, Qt::RightButton);
  ASSERT_EQ(host->menus.size(), 1);
  EXPECT_EQ(host->menus[0], std::vector<Layer*>{layer});
  EXPECT_FALSE(cv()->right_down);
  EXPECT_EQ(GetCapture(), nullptr) << "the menu has the mouse";
  release(40, 20, Qt::RightButton);
  // Where no layer has pixels: no menu, and the window keeps the mouse until
  // the release.
  press(40, 100, Qt::RightButton);
  EXPECT_EQ(host->menus.size(), 1);
  EXPECT_FALSE(cv()->right_down);
  EXPECT_EQ(GetCapture(), hwnd());
  release(40, 100, Qt::RightButton);
  EXPECT_EQ(GetCapture(), nullptr);
  // Exactly Alt with the rulers off does nothing; nothing left the mouse.
  key_state = c_key_state{};
  key_state.alt = true;
  press(40, 20, Qt::RightButton);
  EXPECT_TRUE(cv()->right_down);
  release(40, 20, Qt::RightButton);
  EXPECT_FALSE(cv()->right_down);
  EXPECT_EQ(host->menus.size(), 1);
}

// Which routine or tool object a press selects, seen as the tool set's
// current tool object.
TEST_F(CanvasView_, PressTableByToolAndMode) {
  open_view();
  c_ctools* t = cv()->tools.get();
  struct row {
    int tool;
    int mode;  // brush shape mode, or the tool's own mode
    const char* keys;
    bool vector_brush_layer;
    c_ctool* expected;
  };
  const row rows[] = {
      {tool_brush, 1, "", false, nullptr},
      {tool_brush, 1, "shift", true, t->vec_brush_move.get()},
      {tool_brush, 1, "ctrl", true, t->vec_brush_move.get()},
      {tool_brush, 4, "", false, t->curve_tool.get()},
      {tool_brush, 4, "ctrl", false, t->freehand_tool.get()},
      {tool_select_brush, 5, "", false, t->circle_tool.get()},
      {tool_eraser, 6, "", false, t->rect_tool.get()},
      {tool_brush, 9, "", false, t->rect2_tool.get()},
      {tool_brush, 2, "", false, nullptr},
      {tool_shape, 1, "", false, t->circle_tool.get()},
      {tool_shape, 4, "", false, t->rect_tool.get()},
      {tool_shape, 5, "", false, t->curve_tool.get()},
      {tool_shape, 8, "", false, t->poly_tool.get()},
      {tool_shape, 9, "", false, t->vec_trace_tool.get()},
      {tool_shape, 11, "", false, nullptr},
      {tool_vector, 2, "", false, t->circle_tool.get()},
      {tool_vector, 4, "", false, t->rect_tool.get()},
      {tool_vector, 6, "", false, t->vec_curve_tool.get()},
      {tool_vector, 7, "", false, t->vec_freehand_tool.get()},
      {tool_vector, 20, "", false, nullptr},
      {tool_hand, 0, "", false, nullptr},
  };
  for (const row& r : rows) {
    key_state = c_key_state{};
    key_state.shift = std::string(r.keys) == "shift";
    key_state.ctrl = std::string(r.keys) == "ctrl";
    layer->vector_layer = r.vector_brush_layer;
    use_tool(r.tool);
    tool_data->brush_shape_mode = uint8_t(is_brush_tool(r.tool) ? r.mode : 1);
    if (r.tool == tool_shape) shape_mode = r.mode;
    if (r.tool == tool_vector) vector_mode = r.mode;
    cv()->tool_press(50, 50, 0);
    EXPECT_EQ(t->current_tool, r.expected) << r.tool << " mode " << r.mode << " " << r.keys;
    EXPECT_EQ(cv()->press_tool_id, r.tool);
    if (r.expected) {
      EXPECT_EQ(r.expected->owner, t);
      EXPECT_EQ(r.expected->view, cv());
    }
    if (r.expected == t->vec_brush_move.get()) { EXPECT_EQ(t->vec_brush_move->mode, key_state.ctrl ? 1 : 0); }
    cv()->tool_release(50, 50, 0);
    EXPECT_EQ(cv()->press_tool_id, 0);
  }
  key_state = c_key_state{};
  shape_mode = 3;
  vector_mode = 6;
  layer->vector_layer = 0;
  tool_data->brush_shape_mode = 1;
  // The press tool id drives the release even when the effective tool changed.
  use_tool(tool_brush);
  const int records = pic->undo_stack.size();
  cv()->tool_press(50, 50, 0);
  EXPECT_TRUE(cv()->stroke_active);
  use_tool(tool_hand);
  cv()->tool_drag(60, 50, 0);
  cv()->tool_release(70, 50, 0);
  EXPECT_FALSE(cv()->stroke_active);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_GT(alpha_at(60, 50), 0);
}

// The freehand tool object whose drag throws once the stroke is open.
struct throwing_freehand : c_freehand_tool {
  void drag(int x, int y, int extra) override {
    c_freehand_tool::drag(x, y, extra);
    throw std::runtime_error("tool failed");
  }
};

TEST_F(CanvasView_, AToolThatThrowsMidStrokeLeavesNothingStuck) {
  open_view();
  c_view second(pic.get(), false);
  second.canvas_view->antialias = false;
  second.canvas_view->set_view(120, 90, 1.0, 0);
  pump();
  c_ctools* t = cv()->tools.get();
  t->freehand_tool = std::make_unique<throwing_freehand>();
  // Brush shape mode 4 with exactly Ctrl goes through the freehand tool object.
  use_tool(tool_brush);
  tool_data->brush_shape_mode = 4;
  key_state.ctrl = true;
  const int records = pic->undo_stack.size();
  press(20, 100);
  EXPECT_TRUE(cv()->stroke_active);
  EXPECT_EQ(pic->operation_object, cv());
  move(40, 100);  // throws; dropped at the window's entry
  EXPECT_TRUE(cv()->left_down);  // the button flags stay as set before the call
  release(40, 100);
  EXPECT_FALSE(cv()->stroke_active);
  EXPECT_EQ(cv()->press_tool_id, 0);
  EXPECT_FALSE(cv()->busy);
  EXPECT_EQ(pic->operation_object, nullptr);
  EXPECT_EQ(pic->command_id, 0);
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_EQ(alpha_at(30, 100), 0);

  // A new stroke paints, and the second view shows it.
  key_state = c_key_state{};
  tool_data->brush_shape_mode = 1;
  drag(40, 60, 160, 60);
  EXPECT_GT(alpha_at(100, 60), 0);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  second.canvas_view->update_changed_tiles();
  pump();
  EXPECT_LT(GetRValue(shown(second.window->Handle(), 100, 60)), 128);
  // Undo and redo work.
  pic->undo();
  EXPECT_EQ(alpha_at(100, 60), 0);
  pic->redo();
  EXPECT_GT(alpha_at(100, 60), 0);
}

TEST_F(CanvasView_, GesturePointsKeepTheLatestThousand) {
  open_view();
  for (int i = 0; i < 1003; ++i) cv()->add_gesture_point(i, -i);
  ASSERT_EQ(cv()->gestures.size(), 1000u);
  EXPECT_EQ(cv()->gestures.front()->x, 3);
  EXPECT_EQ(cv()->gestures.back()->y, -1002);
  EXPECT_FALSE(cv()->gestures.back()->pen_queued);
}

// Closing a picture's view after painting in it and opening another view must
// leave nothing of the old window behind in the window system (a tab closed and
// another picture opened).
TEST_F(CanvasView_, AViewOpensAfterAPaintedViewWasClosed) {
  use_tool(tool_brush);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    open_view();
    drag(40, 40, 160, 40);
    EXPECT_GT(alpha_at(100, 40), 0);
    view.reset();
    pump();
  }
  open_view();
  drag(40, 80, 160, 80);
  EXPECT_GT(alpha_at(100, 80), 0);
  pump();
  EXPECT_LT(GetRValue(shown(hwnd(), 100, 80)), 128);
}

}  // namespace
}  // namespace paint::test

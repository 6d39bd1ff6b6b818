// What the running program reaches only through the hosts and ports its lower
// floors call up to: kv7's own start-up, driven with the mouse and the
// commands as a user would, shows the brush circle and outline on the active
// view, merges a stroke at the brush's "ps opacity", pops the layer menu on
// the canvas, maps panel window 2 on the layout page, puts the HSV picker in
// its colour group, keeps the tool box's colour box on the current colours and
// gives the tool option window the current tool's options.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/program_run.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/services/color_mgr.h"
#include "entry/program.h"
#include "app/main_form.h"
#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "commands/execute_command.h"
#include "panels/color/color_sliders.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "picture/anime_logger.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/menus.h"
#include "script/script_host.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/layout_page/layout_ctrl.h"
#include "sgui/panels/ctrl_list.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/slider.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;
using kvtest::active_canvas_view;
using kvtest::active_canvas_window;
using kvtest::pump;

// Every control of the type under root, root included, depth first.
template <class T>
std::vector<T*> find_all(TControl* root) {
  std::vector<T*> out;
  std::function<void(TControl*)> walk = [&](TControl* c) {
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    if (auto* w = dynamic_cast<TWinControl*>(c))
      for (int i = 0; i < w->ControlCount(); ++i) walk(w->Controls(i));
  };
  if (root) walk(root);
  return out;
}

// Mouse input at a point of a control, delivered to the window under it (a
// windowless control gets it through its parent, as the window system does).
HWND window_of(TControl* c, int& x, int& y) {
  while (c && !dynamic_cast<TWinControl*>(c)) {
    x += c->Left();
    y += c->Top();
    c = c->Parent();
  }
  return c ? static_cast<TWinControl*>(c)->Handle() : nullptr;
}
void press(TControl* c, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
  HWND h = window_of(c, x, y);
  kvtest::mouse(h, QEvent::MouseButtonPress, x, y, button, button);
  pump();
}
void drag_to(TControl* c, int x, int y) {
  HWND h = window_of(c, x, y);
  kvtest::mouse(h, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
  pump();
}
void hover(TControl* c, int x, int y) {
  HWND h = window_of(c, x, y);
  kvtest::mouse(h, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
  pump();
}
void release(TControl* c, int x, int y) {
  HWND h = window_of(c, x, y);
  kvtest::mouse(h, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
  pump();
}
void click(TControl* c, int x, int y) {
  press(c, x, y);
  release(c, x, y);
}

// What a control shows at one of its points.
COLORREF shown(TControl* c, int x, int y) {
  pump();
  HWND h = window_of(c, x, y);
  return kvtest::pixel(h, x, y);
}

class ProgramHostsTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // "Save the changes?" at the end: no.
    test_hooks().message_box = [](const message_box_call&) { return IDNO; };
    key_state = {};
  }
  void TearDown() override { key_state = {}; }
  // Runs the program with the scenario posted once its windows exist; the
  // scenario ends by closing window 0.
  void run(std::function<void()> scenario) {
    EXPECT_EQ(kvtest::run_program_with(program_start_hooks(), scenario), 0);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

// The brush window's size slider, dragged, shows the circle of the new size
// in the middle of the active view and takes it away when let go. The
// outline at the pointer follows the brush's "ブラシ円" box, which is off for
// a new brush.
TEST_F(ProgramHostsTest, TheBrushWindowShowsTheCircleAndTheOutlineOnTheActiveView) {
  run([] {
    execute_command(cmd::file_new_with_last_size);  // a new picture in a view
    CanvasView* canvas = active_canvas_view();
    ASSERT_NE(canvas, nullptr);
    execute_command(cmd::window_brush);
    pump();
    TToolForm* brush_form = get_app()->brush_form;
    ASSERT_TRUE(brush_form && brush_form->Visible());
    sgui::TKVSlider* size = nullptr;
    for (sgui::TKVSlider* s : find_all<sgui::TKVSlider>(brush_form))
      if (s->user_id == bp::size) size = s;
    ASSERT_NE(size, nullptr);
    c_brush* brush = get_current_brush();
    ASSERT_NE(brush, nullptr);

    const int y = size->Height() - 4;
    press(size, int(size->ValueToPos(size->value)), y);
    drag_to(size, size->Width() / 2, y);
    EXPECT_TRUE(size->dragging);
    EXPECT_TRUE(canvas->circle.shown);
    const double diameter = canvas->canvas_to_view_length(brush->size);
    EXPECT_GT(diameter, 10);
    EXPECT_NEAR(canvas->circle.right - canvas->circle.left, diameter, 1e-9);
    TCUI* canvas_window = active_canvas_window();
    ASSERT_NE(canvas_window, nullptr);
    EXPECT_NEAR((canvas->circle.left + canvas->circle.right) / 2, canvas_window->ClientWidth() / 2, 1e-9);
    release(size, size->Width() / 2, y);
    EXPECT_FALSE(canvas->circle.shown);

    // The outline: none with the box off, one once the box is ticked.
    ASSERT_EQ(brush->params[bp::outline].value_i32, 0);
    hover(canvas_window, 100, 80);
    EXPECT_NE(get_active_pic()->brush_outline, nullptr);
    EXPECT_EQ(canvas->edit_path, nullptr);
    sgui::TKVCheckBox* circle_box = nullptr;
    for (sgui::TKVCheckBox* b : find_all<sgui::TKVCheckBox>(brush_form))
      if (b->Caption() == "ブラシ円") circle_box = b;
    ASSERT_NE(circle_box, nullptr);
    ASSERT_TRUE(circle_box->Visible());
    click(circle_box, 4, circle_box->Height() / 2);
    EXPECT_EQ(brush->params[bp::outline].value_i32, 1);
    hover(canvas_window, 110, 90);
    ASSERT_NE(canvas->edit_path, nullptr);
    EXPECT_EQ(canvas->edit_path->sub_paths.size(), 1);
  });
}

// A brush whose "ps opacity" is below full paints its stroke at full strength
// and lays it over the layer at that opacity when it ends.
TEST_F(ProgramHostsTest, APsOpacityBelowFullLaysTheStrokeOverTheLayerAtThatOpacity) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    CanvasView* canvas = active_canvas_view();
    TCUI* window = active_canvas_window();
    ASSERT_TRUE(pic && canvas && window);
    auto stroke = [&] {
      press(window, 40, 60);
      for (int x = 50; x <= 120; x += 10) drag_to(window, x, 60);
      release(window, 120, 60);
    };
    auto alpha = [&](Layer* layer) {
      const c_dpoint c = canvas->view_to_canvas(80, 60);
      unsigned char px[4] = {};
      get_layer_pixel(px, layer, int(c.x), int(c.y));
      return int(px[3]);
    };
    ASSERT_EQ(get_brush_param(bp::ps_opacity, 0), 256);
    Layer* full = pic->get_current_layer();
    stroke();
    execute_command(cmd::layer_new);
    Layer* half = pic->get_current_layer();
    ASSERT_NE(half, full);
    set_brush_param(bp::ps_opacity, 128);
    stroke();
    ASSERT_GT(alpha(full), 20);
    EXPECT_NEAR(alpha(half), alpha(full) / 2, 2);
  });
}

// Ctrl + right press where a stroke lies, with the rulers off: the layer menu
// pops up at the pointer with the layers painted there.
// The drawing recorder's log plays back through the engine the program gives
// the picture: a logged stroke (pressure on the pen's 0-4096 scale) paints the
// current layer as one undo record.
TEST_F(ProgramHostsTest, ALoggedStrokePlaysBackOntoTheActivePicture) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    ASSERT_TRUE(pic && get_anime_replay_engine());
    c_anime_logger log;
    log.commands.push_back(new cac_be_begin_paint(2));
    auto* stroke = new cac_stroke;
    for (int i = 0; i <= 10; ++i)
      stroke->points.push_back(new cac_stroke::c_point{float(20 + 8 * i), 40.0f, 4096.0f, 10 * i});
    log.commands.push_back(stroke);
    log.commands.push_back(new cac_be_end_paint);
    const int records = pic->undo_stack.size();
    EXPECT_EQ(log.replay(pic), pic);
    EXPECT_EQ(pic->undo_stack.size(), records + 1);
    unsigned char px[4] = {};
    get_layer_pixel(px, pic->get_current_layer(), 60, 40);
    EXPECT_GT(int(px[3]), 0);
  });
}

TEST_F(ProgramHostsTest, CtrlRightPressOnTheCanvasPopsTheLayerMenu) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::layer_new);  // a second layer, current: the stroke goes there
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* painted = pic->get_current_layer();
    TCUI* window = active_canvas_window();
    ASSERT_NE(window, nullptr);
    press(window, 60, 60);
    drag_to(window, 100, 60);
    drag_to(window, 140, 60);
    release(window, 140, 60);

    std::vector<std::string> seen;
    std::vector<Layer*> listed;
    kvtest::later close_menu([&] {
      QWidget* popup = QApplication::activePopupWidget();
      seen.push_back(popup ? "menu open" : "no menu");
      if (TMainForm* form = get_main_form()) listed = form->popup_layers;
      if (popup) popup->close();
    });
    key_state.ctrl = true;
    int x = 100, y = 60;
    kvtest::mouse(window->Handle(), QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
    pump();
    key_state.ctrl = false;
    EXPECT_EQ(seen, std::vector<std::string>{"menu open"});
    EXPECT_EQ(listed, std::vector<Layer*>{painted});
  });
}

// Panel window 2 holds a panel column: the layout page maps it at a sixth of
// its place on the screen, and its colour group starts with the HSV picker.
TEST_F(ProgramHostsTest, PanelWindow2IsOnTheLayoutMapWithTheHSVPickerInItsColourGroup) {
  run([] {
    execute_command(cmd::window_panel_2);
    pump();
    TToolForm* form = get_app()->panel2_form;
    ASSERT_TRUE(form && form->Visible());
    sgui::TKVPanel* panel = form->settings_panel;
    ASSERT_NE(panel, nullptr);

    // Its groups by default: the pressure curves and the colour group, whose
    // first entry after the header is the picker, made and shown.
    std::vector<THSVControl*> pickers = find_all<THSVControl>(panel);
    ASSERT_EQ(pickers.size(), 1u);
    EXPECT_TRUE(pickers[0]->Visible());
    EXPECT_GT(pickers[0]->Height(), 50);
    EXPECT_EQ(find_all<THSVSliders>(panel).size(), 1u);

    execute_command(cmd::window_layout_page);
    pump();
    std::vector<sgui::TLayoutCtrl*> pages = find_all<sgui::TLayoutCtrl>(get_active_main_form());
    ASSERT_EQ(pages.size(), 1u);
    sgui::LKVPanel* box = nullptr;
    sgui::TLayoutDesktop* map = pages[0]->desktop;
    for (int i = 0; i < map->ControlCount(); ++i)
      if (auto* p = dynamic_cast<sgui::LKVPanel*>(map->Controls(i)); p && p->panel == panel) box = p;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((std::vector<int>{box->Left(), box->Top(), box->Width(), box->Height()}),
              (std::vector<int>{form->Left() / 6, form->Top() / 6, form->Width() / 6, form->Height() / 6}));

    // Hidden, the window is left off a new map.
    execute_command(cmd::window_panel_2);
    ASSERT_FALSE(form->Visible());
    EXPECT_EQ(get_sgui_host()->floating_panels(), std::vector<sgui::TKVPanel*>{});
  });
}

// The tool box's colour box is the colour panel's control: it follows a
// colour set in the colour window and one set by a script, and its slots and
// transparent switch answer clicks.
TEST_F(ProgramHostsTest, TheToolBoxColourBoxFollowsTheColoursAndTakesClicks) {
  run([] {
    TToolBoxForm* tool_box = get_app()->tool_box_form;
    ASSERT_NE(tool_box, nullptr);
    auto* box = dynamic_cast<TFBColorControl*>(tool_box->color_box);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(tool_box->Visible() && box->Visible());
    ColorMgr* colours = get_app_color_mgr();
    ASSERT_NE(colours, nullptr);
    ASSERT_EQ(colours->get_color_index(), 0);
    // The large icons' box: the slots 22 square in opposite corners.
    ASSERT_EQ(box->Width(), 40);
    TControl* front = box->box0;
    TControl* back = box->box1;
    EXPECT_EQ((std::vector<int>{back->Left(), back->Top()}), (std::vector<int>{18, 18}));

    // The colour window's red slider pulled to its end.
    execute_command(cmd::window_color);
    pump();
    std::vector<TRGBControl*> rgb = find_all<TRGBControl>(get_app()->color_form);
    ASSERT_EQ(rgb.size(), 1u);
    TRGBSlider* red = rgb[0]->red;
    press(red, 10, red->Height() / 2);
    drag_to(red, red->Width() + 50, red->Height() / 2);
    release(red, red->Width() + 50, red->Height() / 2);
    ASSERT_EQ(colours->get_color_at(0).r, 255);
    EXPECT_EQ(shown(front, 6, 6), RGB(255, colours->get_color_at(0).g, colours->get_color_at(0).b));

    // A script's colour.
    ASSERT_NE(kas::get_angel_script(), nullptr);
    kas::get_angel_script()->run_console("set_select_color(20, 40, 200);");
    EXPECT_EQ(shown(front, 6, 6), RGB(20, 40, 200));
    kas::get_angel_script()->run_console("set_back_color(250, 240, 10);");
    EXPECT_EQ(shown(back, back->Width() - 4, back->Height() - 4), RGB(250, 240, 10));

    // A click on the back slot makes it current; one on the switch turns the
    // transparent colour on, and a click on a slot turns it off again.
    click(back, back->Width() - 4, back->Height() - 4);
    EXPECT_EQ(colours->get_color_index(), 1);
    click(box->transparent_button, 4, 4);
    EXPECT_TRUE(colours->is_transparent_color());
    click(front, 4, 4);
    EXPECT_EQ(colours->get_color_index(), 0);
    EXPECT_FALSE(colours->is_transparent_color());
  });
}

// The tools' option panels exist in the program: the tool option window
// holds the brush's at start and the lasso's once the lasso is chosen.
TEST_F(ProgramHostsTest, TheToolOptionWindowHoldsTheCurrentToolsOptions) {
  run([] {
    c_paint_app* app = get_app();
    c_tool_data* tools = get_tool_data();
    ASSERT_TRUE(app->tool_option_form && tools);
    TPanel* brush_options = tools->get_option_panel(2);
    TPanel* lasso_options = tools->get_option_panel(13);
    ASSERT_TRUE(brush_options && lasso_options);
    EXPECT_NE(brush_options, lasso_options);
    EXPECT_EQ(app->tool_option_panel, brush_options);
    EXPECT_EQ(brush_options->Parent(), app->get_tool_option_host());
    // The brush shapes' mode buttons.
    EXPECT_GE(find_all<TSpeedButton>(brush_options).size(), 6u);

    execute_command(cmd::tool_lasso);
    EXPECT_EQ(app->tool_option_panel, lasso_options);
    EXPECT_EQ(lasso_options->Parent(), app->get_tool_option_host());
    EXPECT_EQ(brush_options->Parent(), nullptr);
  });
}

}  // namespace

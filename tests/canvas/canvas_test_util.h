// A canvas view in a real (offscreen) window: the services a stroke needs, a
// host that puts the view's window on the test's form and records what the
// view asks of the application, and mouse input synthesised as the window
// system delivers it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../brush/brush_test_util.h"
#include "../platform/gui/vcl/vcl_test_util.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "brush/engine/brush_engine.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/key_state.h"
#include "platform/gui/gdi.h"
#include "raster/tiles/services.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"

namespace paint::test {

// Places windows on the form; answers zoom steps by halving and doubling;
// records scripts resumed, layer menus and cursors.
struct canvas_test_host : c_canvas_host {
  TForm* form = nullptr;
  int width = 240, height = 180;
  int views_made = 0;
  int resumed = 0;
  std::vector<std::vector<Layer*>> menus;
  int brush_key = 0;  // the key bound to the brush tool command
  CanvasView* active = nullptr;
  std::vector<c_pen_points*> pressure_targets;  // strokes handed to the pressure editor

  int next_view_number() override { return ++views_made; }
  void add_view(c_view* view) override {
    view->window->SetParent(form);
    view->window->SetBounds(0, 0, width, height);
    view->window->HandleNeeded();
  }
  void resume_script() override { ++resumed; }
  void popup_layer_menu(const std::vector<Layer*>& layers, int, int) override { menus.push_back(layers); }
  int command_for_key(int key, bool, bool, bool) override { return key == brush_key ? 35841 : 0; }
  double zoom_step(double scale, bool larger) override { return larger ? scale * 2 : scale / 2; }
  CanvasView* active_canvas_view() override { return active; }
  void set_vec_prs_target(c_pen_points* stroke, PicView*) override { pressure_targets.push_back(stroke); }
};

class canvas_fixture : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    key_state = c_key_state{};
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    registry = services.add(std::make_unique<c_param_registry>());
    registry->register_table({});
    colors = static_cast<test_colors*>(services.add<c_color_mgr>(std::make_unique<test_colors>()));
    mgr = std::make_unique<c_brush_mgr>();
    brush.set_size(6, false);
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    tool_data = services.add(std::make_unique<c_tool_data>());
    form = new TForm(Application);
    form->SetBounds(20, 20, 300, 240);
    form->Show();
    host = static_cast<canvas_test_host*>(services.add<c_canvas_host>(std::make_unique<canvas_test_host>()));
    host->form = form;
    pump();
    pic = std::make_unique<Pic>(get_tile_mgr(), 240, 180);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }
  void TearDown() override {
    view.reset();
    pic.reset();
    delete form;
    services.remove<BrushEngine>();
    mgr.reset();
    key_state = c_key_state{};
    clear_key_state();
    vcl_fixture::TearDown();
  }
  // A view handle of the picture at scale 1 centred on the canvas.
  void open_view() {
    view = std::make_unique<c_view>(pic.get(), false);
    cv()->antialias = false;
    cv()->set_view(120, 90, 1.0, 0);
    pump();
  }
  CanvasView* cv() { return view->canvas_view; }
  HWND hwnd() { return view->window->Handle(); }

  void press(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    kvtest::mouse(hwnd(), QEvent::MouseButtonPress, x, y, b, b);
    Application->ProcessMessages();
  }
  void move(int x, int y, Qt::MouseButtons held = Qt::LeftButton) {
    kvtest::mouse(hwnd(), QEvent::MouseMove, x, y, Qt::NoButton, held);
    Application->ProcessMessages();
  }
  void release(int x, int y, Qt::MouseButton b = Qt::LeftButton) {
    kvtest::mouse(hwnd(), QEvent::MouseButtonRelease, x, y, b, Qt::NoButton);
    Application->ProcessMessages();
  }
  // A left drag from (x0, y0) to (x1, y1) in steps of about 4 pixels.
  void drag(int x0, int y0, int x1, int y1) {
    press(x0, y0);
    const int n = std::max(1, int(std::hypot(x1 - x0, y1 - y0) / 4));
    for (int i = 1; i <= n; ++i) move(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
    release(x1, y1);
  }
  // The layer's alpha at canvas pixel (x, y).
  int alpha_at(int x, int y) {
    unsigned char px[4] = {0, 0, 0, 0};
    layer->get_pixel(px, x, y);
    return px[3];
  }
  void use_tool(int id) {
    tool_data->tool_id = int16_t(id);
    tool_data->temp_tool_id = 0;
  }
  // Holds a modifier down or lets it go as the program hears it: the window
  // system's key state, and the application's key handler telling the tool
  // state, which may put a temporary tool in place of the selected one.
  void hold_key(int vk, bool down) {
    set_key_down(vk, down);
    const int shift_bits = vk == 16 ? 1 : vk == 18 ? 2 : vk == 17 ? 4 : 0;
    if (down)
      tool_data->key_down(vk, shift_bits);
    else
      tool_data->key_up(vk);
  }

  c_services services;
  c_param_registry* registry = nullptr;
  test_colors* colors = nullptr;
  c_brush brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  c_tool_data* tool_data = nullptr;
  canvas_test_host* host = nullptr;
  TForm* form = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  std::unique_ptr<c_view> view;
};

}  // namespace paint::test

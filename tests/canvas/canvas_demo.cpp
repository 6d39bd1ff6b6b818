// A canvas window painted by the mouse, for a look under a real X server:
// strokes on two layers drawn through the window's own mouse entries, then the
// brush outline at the pointer and the layer pop-up of the layer-pick tool.
// Prints "ready" once all is on screen and closes after the given milliseconds
// (KV_DEMO=canvas_demo KV_SHOT_SIZE=420x330 scripts/screenshot.sh). With
// KV_DEMO_TOOL=<tool>[:<mode>] the pick is left out and the tool stays
// current for clicks and drags from outside (an XTest pointer); keys typed
// into the window reach the view (Enter finishes a click-built shape). With
// KV_DEMO_VECTOR=1 the ink layer holds vector strokes and one of them is
// selected for point editing (F), showing its anchors and handles.
// With KV_DEMO_RULER=<kind> (4 or 9) a ruler is shown with a stroke snapped
// to it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../brush/brush_test_util.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "brush/engine/brush_engine.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/tiles/services.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;

// Puts the view's window on the demo's form.
struct demo_host : c_canvas_host {
  TForm* form = nullptr;
  void add_view(c_view* view) override {
    view->window->SetParent(form);
    view->window->SetBounds(0, 0, 400, 300);
    view->window->HandleNeeded();
  }
};

// A stroke through the view's mouse entries, as the window delivers them.
void stroke(CanvasView* v, double x0, double y0, double x1, double y1, double bend) {
  const int n = 40;
  for (int i = 0; i <= n; ++i) {
    const double t = double(i) / n;
    const int x = int(x0 + (x1 - x0) * t + bend * std::sin(t * 3.14159));
    const int y = int(y0 + (y1 - y0) * t - bend * std::sin(t * 3.14159) * 0.5);
    if (i == 0)
      v->mouse_down(0, x, y);
    else
      v->mouse_move(x, y);
  }
  v->mouse_up(0, int(x1), int(y1));
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 4000;
  Application->Initialize();
  c_services services;
  add_raster_services(services);
  services.add(std::make_unique<c_mode_flags>());
  services.add(std::make_unique<c_param_registry>())->register_table({});
  auto* colors = static_cast<test::test_colors*>(services.add<c_color_mgr>(std::make_unique<test::test_colors>()));
  c_brush brush;
  auto mgr = std::make_unique<c_brush_mgr>();
  mgr->set_current_brush(&brush, false);
  services.add(std::make_unique<BrushEngine>());
  c_tool_data* tools = services.add(std::make_unique<c_tool_data>());
  auto* host = static_cast<demo_host*>(services.add<c_canvas_host>(std::make_unique<demo_host>()));

  auto* form = new TForm(Application);
  form->SetBounds(0, 0, 420, 330);
  form->SetCaption("canvas");
  host->form = form;
  form->Show();

  auto pic = std::make_unique<Pic>(get_tile_mgr(), 600, 400);
  Layer* sketch = pic->layers->new_layer(0);
  sketch->name = "Sketch";
  Layer* ink = pic->layers->new_layer(1);
  ink->name = "Ink";
  pic->rebuild_layer_tree();
  pic->current_layer = sketch;

  auto view = std::make_unique<c_view>(pic.get(), false);
  CanvasView* cv = view->get_canvas_view();
  cv->set_view(300, 200, 1.0, 0);

  tools->tool_id = tool_brush;
  colors->current = Rgb(120, 160, 230);
  brush.set_size(14, false);
  for (int i = 0; i < 5; ++i) stroke(cv, 30, 60 + i * 40, 370, 40 + i * 45, 30 - i * 12);
  const bool vector_ink = std::getenv("KV_DEMO_VECTOR") != nullptr;
  if (vector_ink) ink->vector_layer = ink->vector_stroke_layer = 1;
  pic->set_current_layer(ink);
  colors->current = Rgb(30, 30, 40);
  brush.set_size(4, false);
  stroke(cv, 60, 250, 330, 70, 60);
  stroke(cv, 80, 90, 300, 260, -50);
  int budget = 1000;
  bool done = true;
  sketch->update_preview(budget, done, 1);
  ink->update_preview(budget, done, 1);
  brush.set_size(40, false);

  // Keys reach the view as the main window hands them on (Enter finishes a
  // click-built shape).
  form->KeyPreview = true;
  form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { cv->key_down(key); };

  TTimer ready(nullptr);
  ready.SetInterval(700);
  ready.OnTimer = [&](TObject*) {
    ready.SetEnabled(false);
    int b = 1000;
    bool d = true;
    cv->idle(&b, &d);
    cv->redraw();
    // The brush outline where the pointer hovers, then a layer pick on a
    // stroke of the sketch layer (the pop-up stays while the button is held).
    cv->mouse_move(300, 200);
    if (vector_ink) {
      // F over the first ink stroke: its fitted path, selected.
      cv->mouse_move(255, 145);
      cv->vector_key('F');
      cv->redraw();
    } else if (const char* ruler = std::getenv("KV_DEMO_RULER")) {
      // KV_DEMO_RULER=4: a circle ruler about the window's middle (radius
      // 100) defined with Shift, then a red stroke pulled onto it; =9: the
      // concentric kind with the circle through the hovered point.
      const int kind = std::atoi(ruler);
      pic->rulers_shown = 1;
      get_param_registry()->set_param_double(30501, kind);
      key_state.shift = true;
      cv->mouse_down(0, 200, 150);
      if (kind == 4) cv->mouse_move(300, 150);
      cv->mouse_up(0, kind == 4 ? 300 : 200, 150);
      key_state.shift = false;
      if (kind == 9) cv->mouse_move(200, 240);
      colors->current = Rgb(200, 40, 60);
      brush.set_size(6, false);
      stroke(cv, 290, 170, 190, 235, 20);
      int b2 = 1000;
      bool d2 = true;
      cv->idle(&b2, &d2);
      cv->redraw();
      cv->preview_ruler_shape();
      std::printf("ruler kind %d, shape items %d\n", kind, pic->work_sub_path ? pic->work_sub_path->items.size() : 0);
    } else if (const char* tool = std::getenv("KV_DEMO_TOOL")) {
      // "tool" or "tool:mode": the window is left to the X server's pointer
      // with that tool (a drag from outside draws its shape or outline).
      tools->tool_id = int16_t(std::atoi(tool));
      if (const char* mode = std::strchr(tool, ':')) {
        if (tools->tool_id == tool_shape) shape_mode = std::atoi(mode + 1);
        if (tools->tool_id == tool_lasso) lasso_mode = std::atoi(mode + 1);
        if (is_brush_tool(tools->tool_id)) tools->brush_shape_mode = std::atoi(mode + 1);
      }
      colors->current = Rgb(200, 40, 60);
    } else {
      tools->tool_id = tool_pick_layer;
      cv->mouse_down(0, 30, 140);
    }
    std::puts("ready");
    std::fflush(stdout);
  };
  // While the pick is held the pop-up is drawn again after every repaint, as
  // the view's idle step does.
  TTimer held(nullptr);
  held.SetInterval(100);
  held.OnTimer = [&](TObject*) {
    if (cv->popup.held && cv->popup.layer) cv->layer_popup_show(cv->popup.layer, cv->popup.x, cv->popup.y);
  };
  TTimer quit(nullptr);
  quit.SetInterval(unsigned(ms));
  quit.OnTimer = [&](TObject*) { Application->Terminate(); };
  Application->Run();
  view.reset();
  pic.reset();
  delete form;
  services.remove<BrushEngine>();
  return 0;
}

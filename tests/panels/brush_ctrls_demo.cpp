// A form with a column of brush parameter controls bound to one brush, for a
// look under a real X server. Prints "ready" once painted and closes after
// the given milliseconds (KV_DEMO=panels_brush_ctrls_demo KV_SHOT_SIZE=460x400
// scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "panels/brush/brush_param_control.h"
#include "panels/brush/brush_spline_ctrl.h"
#include "panels/brush/s_brush_check_box.h"
#include "panels/brush/s_brush_slider.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/h2_ctrl.h"
#include "sgui/panel2.h"
#include "demo_run.h"

namespace {

template <class T>
T* place(TWinControl* parent, T* c, int x, int y, int w) {
  c->SetParent(parent);
  c->SetBounds(x, y, w, c->Height());
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  Application->Initialize();
  // The brush manager writes its brushes at exit: into a folder of its own.
  paint::scoped_test_hooks hooks;
  const auto folder = std::filesystem::temp_directory_path() / "kv_brush_ctrls_demo";
  std::filesystem::create_directories(folder);
  paint::test_hooks().program_folder = folder.string();
  paint::c_services services;
  services.add(std::make_unique<paint::c_mode_flags>());
  auto mgr = std::make_unique<paint::c_brush_mgr>();
  paint::c_brush brush;
  mgr->set_current_brush(&brush, false);
  mgr->set_param(&brush, 1, 24);
  mgr->set_param(&brush, 2, 200);
  mgr->set_param(&brush, 4, 90);
  mgr->set_param(&brush, 31, 45);
  brush.curves[0] = "0 0 1200 2600 4096 4096";

  auto* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 460, 400);
  auto* panel = new sgui::TPanel2(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 460, 400);

  // Left: the panel's sliders, boxes and lists made by id.
  int y = 8;
  for (int id : {1, 2, 3, 4, 31, 37, 25, 21, 11, 30}) {
    TControl* c = paint::create_brush_param_control(id);
    place(panel, c, 8, y, 200);
    y += c->Height() + 4;
  }
  // A row pairing texture strength with the invert box.
  auto* row = new sgui::TH2Ctrl(form);
  row->SetParent(panel);
  row->SetBounds(4, y, 208, 20);
  row->left = paint::create_brush_param_control(6);
  row->right = paint::create_brush_param_control(30);
  row->left->SetParent(row);
  row->right->SetParent(row);
  row->split_ratio = 0.6;
  row->SetLayoutWidth(208);

  // Right: the compact sliders with a typed entry under way, and a curve.
  int y2 = 8;
  for (int id : {1, 2, 3, 13, 27}) {
    auto* s = new paint::s_brush_slider(form);
    s->SetHeight(18);
    place(panel, s, 230, y2, 220);
    s->SetParam(id);
    y2 += 22;
  }
  auto* typing = new paint::s_brush_slider(form);
  typing->SetHeight(18);
  place(panel, typing, 230, y2, 220);
  typing->SetParam(4);
  for (int key : {55, 190, 53}) typing->KeyInput(key);  // "7.5"
  y2 += 26;
  auto* curve = paint::create_brush_curve_control(201);
  place(panel, curve, 230, y2, 220);
  curve->Resized();

  kvtest::run_demo(form, ms);
  delete form;
  mgr.reset();
  std::filesystem::remove_all(folder);
  return 0;
}

// A running class library with a brush manager whose current brush the
// controls edit, the English/Japanese switch, a maximum brush size chosen by
// the test, and a stand-in for the application that records the receiver of
// typed keys and the brush circles the active view was asked to show.
#pragma once

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/brush_settings.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/key_state.h"
#include "platform/core/test_hooks.h"
#include "sgui/panel2.h"
#include "sgui/sgui_host.h"
#include "tools/ports/canvas_ui.h"

namespace kvtest {

struct circle_call {
  double size;
  bool show;
};

// The active view as the brush controls see it.
class recording_canvas : public paint::CCanvasUI {
public:
  void show_brush_circle(double size, bool show) override { circles.push_back({size, show}); }
  std::vector<circle_call> circles;
};

class brush_test_host : public paint::c_sgui_host {
public:
  void set_key_input_s_slider(paint::c_key_input_receiver* s) override { receiver = s; }
  paint::c_key_input_receiver* key_input_s_slider() override { return receiver; }
  paint::CCanvasUI* active_canvas() override { return canvas; }

  paint::c_key_input_receiver* receiver = nullptr;
  paint::CCanvasUI* canvas = nullptr;
};

struct max_size_setting : paint::c_brush_settings {
  double max_size = 400;
  max_size_setting() { paint::set_brush_settings(this); }
  ~max_size_setting() override { paint::set_brush_settings(nullptr); }
  double max_brush_size() const override { return max_size; }
};

class brush_ctrl_fixture : public vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("kv_brush_ctrl_" + std::to_string(::getpid()) + "_" +
              std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder);
    paint::test_hooks().program_folder = folder.string();
    services = std::make_unique<paint::c_services>();
    flags = services->add(std::make_unique<paint::c_mode_flags>());
    host = static_cast<brush_test_host*>(
        services->add<paint::c_sgui_host>(std::make_unique<brush_test_host>()));
    host->canvas = &canvas;
    mgr = std::make_unique<paint::c_brush_mgr>();
    mgr->set_current_brush(&brush, false);
    paint::clear_key_state();
  }
  void TearDown() override {
    delete form;
    mgr.reset();
    services.reset();
    paint::clear_key_state();
    std::filesystem::remove_all(folder);
    vcl_fixture::TearDown();
  }

  // A shown form with a panel to put controls on.
  sgui::TPanel2* shown_panel() {
    form = new TForm(Application);
    form->SetBounds(40, 40, 340, 300);
    auto* panel = new sgui::TPanel2(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 320, 280);
    form->Show();
    pump();
    return panel;
  }

  std::filesystem::path folder;
  max_size_setting settings;
  std::unique_ptr<paint::c_services> services;
  paint::c_mode_flags* flags = nullptr;
  brush_test_host* host = nullptr;
  recording_canvas canvas;
  paint::c_brush brush;
  std::unique_ptr<paint::c_brush_mgr> mgr;
  TForm* form = nullptr;
};

}  // namespace kvtest

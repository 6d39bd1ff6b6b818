// A running class library with the services the panel controls read: the
// parameter registry, the main settings store, picture services and the tool
// state; a stand-in for the application that keeps the idle lists, runs them
// on request and answers the active picture; a program folder of its own for
// icons; a shown form with a panel to put controls on.
#pragma once

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../sgui/layer_pic.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "platform/core/key_state.h"
#include "platform/core/test_hooks.h"
#include "sgui/graphic_control2.h"
#include "sgui/panel2.h"
#include "sgui/sgui_host.h"
#include "sgui/win_control2.h"
#include "tools/tool_data.h"

namespace kvtest {

class panel_host : public paint::c_sgui_host {
public:
  void add_idle_control(sgui::TWinControl2* c) override { controls.push_back(c); }
  void remove_idle_control(sgui::TWinControl2* c) override { std::erase(controls, c); }
  void add_idle_graphic_control(sgui::TGraphicControl2* c) override { graphics.push_back(c); }
  void remove_idle_graphic_control(sgui::TGraphicControl2* c) override { std::erase(graphics, c); }
  paint::CPicture* active_picture() override { return active; }

  // One idle step of the controls, as the application runs it.
  void idle() {
    for (auto* c : std::vector(controls)) c->IdleUpdate();
    for (auto* c : std::vector(graphics)) c->IdleUpdate();
  }

  std::vector<sgui::TWinControl2*> controls;
  std::vector<sgui::TGraphicControl2*> graphics;
  paint::CPicture* active = nullptr;
};

class panel_fixture : public vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    folder = std::filesystem::temp_directory_path() /
             ("kv_panels_" + std::to_string(::getpid()) + "_" +
              std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(folder / "icon");
    paint::test_hooks().program_folder = folder.string();
    services = std::make_unique<paint::c_services>();
    add_picture_services(*services);
    registry = services->add(std::make_unique<paint::c_param_registry>());
    store = services->add(std::make_unique<paint::c_main_config>());
    tool_data = services->add(std::make_unique<paint::c_tool_data>());
    host = static_cast<panel_host*>(services->add<paint::c_sgui_host>(std::make_unique<panel_host>()));
    paint::clear_key_state();
    form = new TForm(Application);
    form->SetBounds(40, 40, 460, 340);
    panel = new sgui::TPanel2(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 440, 320);
    form->Show();
    pump();
  }
  void TearDown() override {
    delete form;
    services.reset();
    paint::clear_key_state();
    std::filesystem::remove_all(folder);
    vcl_fixture::TearDown();
  }

  template <class T>
  T* place(int x, int y, int w, int h) {
    auto* c = new T(form);
    c->SetParent(panel);
    c->SetBounds(x, y, w, h);
    return c;
  }

  std::filesystem::path folder;
  std::unique_ptr<paint::c_services> services;
  paint::c_param_registry* registry = nullptr;
  paint::c_main_config* store = nullptr;
  paint::c_tool_data* tool_data = nullptr;
  panel_host* host = nullptr;
  TForm* form = nullptr;
  sgui::TPanel2* panel = nullptr;
};

}  // namespace kvtest

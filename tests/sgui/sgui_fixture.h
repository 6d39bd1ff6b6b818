// A running class library with the services the widgets and layer rows read
// (parameter registry, layout store, picture services, application listeners)
// and a stand-in for the application that records what the controls ask of
// it; a form with a panel to put controls on.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "layer_pic.h"
#include "platform/core/key_state.h"
#include "platform/core/test_hooks.h"
#include "sgui/panel2.h"
#include "sgui/sgui_host.h"
#include "tools/key_state.h"

namespace kvtest {

class test_host : public paint::c_sgui_host {
public:
  void add_idle_control(sgui::TWinControl2* c) override { idle_controls.push_back(c); }
  void remove_idle_control(sgui::TWinControl2* c) override { std::erase(idle_controls, c); }
  void set_key_input_slider(sgui::TKVSlider* s) override { receiver = s; }
  sgui::TKVSlider* key_input_slider() override { return receiver; }
  paint::CPicture* active_picture() override { return active; }
  paint::c_dib24* icon_dib(int id) override { return id == 0 || id == 1 ? icons[id] : nullptr; }
  TBitmap* folder_bitmap(bool open) override { return open ? open_folder : closed_folder; }
  void show_layer_option_dialog(paint::Layer* layer) override { dialogs.push_back(layer); }
  // Windows that may be made on demand are made when asked with create.
  bool* panel_auto_fold(paint::panel_window w, bool create) override {
    const int i = int(w);
    if (create) window_exists[i] = true;
    return window_exists[i] ? &auto_fold[i] : nullptr;
  }

  std::vector<sgui::TWinControl2*> idle_controls;
  sgui::TKVSlider* receiver = nullptr;
  paint::CPicture* active = nullptr;
  paint::c_dib24* icons[2] = {nullptr, nullptr};
  TBitmap* open_folder = nullptr;
  TBitmap* closed_folder = nullptr;
  std::vector<paint::Layer*> dialogs;
  bool auto_fold[12] = {};
  bool window_exists[12] = {};
};

// The screen dialogs are centred on, and a program folder with its config
// folder, where the layout settings keep their places.
inline constexpr RECT kDialogScreen{0, 0, 1280, 1024};
inline void use_dialog_screen(const std::string& program_folder) {
  paint::test_hooks().primary_screen = [] { return kDialogScreen; };
  paint::test_hooks().virtual_screen = [] { return kDialogScreen; };
  paint::test_hooks().program_folder = program_folder;
  std::filesystem::create_directories(program_folder + "/config");
}

class sgui_fixture : public vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    services = std::make_unique<paint::c_services>();
    add_picture_services(*services);
    registry = services->add(std::make_unique<paint::c_param_registry>());
    layout = services->add(std::make_unique<paint::c_layout_config>());
    host = static_cast<test_host*>(services->add<paint::c_sgui_host>(std::make_unique<test_host>()));
    release_keys();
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
    release_keys();
    vcl_fixture::TearDown();
  }

  // Makes a control of the form's, on the panel.
  template <class T>
  T* place(int x, int y, int w, int h) {
    auto* c = new T(form);
    c->SetParent(panel);
    c->SetBounds(x, y, w, h);
    return c;
  }

  static void release_keys() {
    paint::key_state = {};
    paint::clear_key_state();
  }

  std::unique_ptr<paint::c_services> services;
  paint::c_param_registry* registry = nullptr;
  paint::c_layout_config* layout = nullptr;
  test_host* host = nullptr;
  TForm* form = nullptr;
  sgui::TPanel2* panel = nullptr;
};

}  // namespace kvtest

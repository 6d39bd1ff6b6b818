// The main windows with their pages under a recording stand-in of the
// application: views are fake ones (a picture and a canvas window each), the
// message queue is kept and run by idle(), and the save prompt is answered by
// the message-box hook.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_registry.h"
#include "base/services.h"
#include "layer_pic.h"
#include "picture/layer_edit.h"
#include "platform/core/command_line.h"
#include "sgui/app_message.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"
#include "sgui/win_control2.h"

namespace kvtest {

// A view as the pages see it: its picture and its canvas window. The window
// belongs to the view, as a real view's does.
struct fake_view {
  paint::Pic* picture = nullptr;
  std::unique_ptr<sgui::TWinControl2> window;
  paint::c_view* handle() { return reinterpret_cast<paint::c_view*>(this); }
};

inline fake_view* as_fake(paint::c_view* v) { return reinterpret_cast<fake_view*>(v); }

class ui_host : public paint::c_sgui_host {
public:
  TControl* view_window(paint::c_view* v) override { return v ? as_fake(v)->window.get() : nullptr; }
  paint::Pic* view_picture(paint::c_view* v) override { return v ? as_fake(v)->picture : nullptr; }
  paint::c_view* current_view() override { return current; }
  void set_active_view(paint::c_view* v) override {
    current = v;
    told.push_back(v);
  }
  void close_view(paint::c_view* v) override {
    closed.push_back(v);
    std::erase(open_views, v);
    if (current == v) current = nullptr;
  }
  int count_views_of_picture(paint::Pic* p) override {
    return int(std::count_if(open_views.begin(), open_views.end(),
                             [&](paint::c_view* v) { return as_fake(v)->picture == p; }));
  }
  bool save_picture(paint::Pic* p) override {
    saved.push_back(p);
    if (save_works) p->push_saved_marker();
    return save_works;
  }
  std::vector<paint::Pic*> open_pictures() override { return pictures; }
  void open_file(const std::string& path) override {
    opened.push_back(path);
    if (on_open) on_open(path);
  }
  void execute_command(int id) override { commands.push_back(id); }
  bool side_panels_hidden() override { return panels_hidden; }
  void show_panels() override {
    panels_hidden = false;
    ++panels_shown;
  }
  void add_idle_handler(paint::c_idle_handler* h) override { handlers.push_back(h); }
  void remove_idle_handler(paint::c_idle_handler* h) override { std::erase(handlers, h); }
  void post_app_message(paint::c_app_message* m) override { messages.emplace_back(m); }
  paint::CPicture* active_picture() override { return active; }
  int notebook_page() override { return page; }
  // Going to a page stores the page left, as the notebook does: its picture
  // is saved.
  void notebook_go_to_page(int to) override {
    pages_gone_to.push_back(to);
    if (page_picture) page_picture->push_saved_marker();
  }

  // The application's idle step as far as the windows take part: messages,
  // idle handlers, then the UI manager's deletions.
  void idle() {
    while (!messages.empty()) {
      std::unique_ptr<paint::c_app_message> m = std::move(messages.front());
      messages.pop_front();
      m->run();
    }
    for (paint::c_idle_handler* h : std::vector<paint::c_idle_handler*>(handlers)) {
      int budget = 10;
      bool done = true;
      h->run(budget, done);
    }
    paint::ui_mgr_idle();
  }

  paint::c_view* current = nullptr;
  std::vector<paint::c_view*> told;
  std::vector<paint::c_view*> closed;
  std::vector<paint::c_view*> open_views;
  std::vector<paint::Pic*> saved;
  bool save_works = true;
  std::vector<paint::Pic*> pictures;
  std::vector<std::string> opened;
  std::function<void(const std::string&)> on_open;
  std::vector<int> commands;
  bool panels_hidden = false;
  int panels_shown = 0;
  std::vector<paint::c_idle_handler*> handlers;
  std::deque<std::unique_ptr<paint::c_app_message>> messages;
  paint::CPicture* active = nullptr;
  // The notebook's current page (-1: none) and its picture.
  int page = -1;
  paint::Pic* page_picture = nullptr;
  std::vector<int> pages_gone_to;
};

class ui_fixture : public vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    const char* argv[] = {"kv7"};
    paint::set_command_line(1, argv);
    services = std::make_unique<paint::c_services>();
    add_picture_services(*services);
    registry = services->add(std::make_unique<paint::c_param_registry>());
    registry->add_b_param(30580, "", true);
    registry->add_i_param(20001, "", 1, 30000, 800);
    registry->add_i_param(20002, "", 1, 30000, 600);
    registry->add_d_param(20003, "", 1, 2400, 72);
    layout = services->add(std::make_unique<paint::c_layout_config>());
    host = static_cast<ui_host*>(services->add<paint::c_sgui_host>(std::make_unique<ui_host>()));
  }
  void TearDown() override {
    paint::destroy_ui_mgr();
    views.clear();
    pictures.clear();
    services.reset();
    const char* argv[] = {"kv7"};
    paint::set_command_line(1, argv);
    vcl_fixture::TearDown();
  }

  // A picture (untitled, number n) the application holds.
  paint::Pic* new_picture(int w = 64, int h = 48, int number = 1) {
    pictures.push_back(build_pic(w, h, {"layer1"}));
    paint::Pic* p = pictures.back().get();
    p->untitled_number = number;
    host->pictures.push_back(p);
    return p;
  }
  // An unsaved change.
  static void modify(paint::Pic* p) { p->layer_edit.set_name(p->get_layer(0), "changed"); }
  // A view of the picture with its window, known to the application.
  paint::c_view* new_view(paint::Pic* p) {
    views.push_back(std::make_unique<fake_view>());
    fake_view* v = views.back().get();
    v->picture = p;
    v->window = std::make_unique<sgui::TWinControl2>(nullptr);
    host->open_views.push_back(v->handle());
    return v->handle();
  }
  // A view opened as the application opens one: into the UI manager's windows.
  paint::c_view* open_view(paint::Pic* p) {
    paint::c_view* v = new_view(p);
    paint::ui_add_view(v);
    host->set_active_view(v);
    return v;
  }
  void set_single_window(bool on) { registry->set_param_bool(30580, on); }
  // Answers every save prompt with the given button and logs it.
  void answer(int button) {
    paint::test_hooks().message_box = [button](const paint::message_box_call&) { return button; };
  }

  std::unique_ptr<paint::c_services> services;
  paint::c_param_registry* registry = nullptr;
  paint::c_layout_config* layout = nullptr;
  ui_host* host = nullptr;
  std::vector<std::unique_ptr<paint::Pic>> pictures;
  std::vector<std::unique_ptr<fake_view>> views;
};

}  // namespace kvtest

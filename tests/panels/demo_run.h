// What the panel demos share: a stand-in for the application that keeps the
// idle lists and the queue of application messages and runs them on request,
// and the run of a demo form under a real X server: shown, "ready" printed
// once painted (after one more idle step), closed after ms milliseconds.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/app_message.h"
#include "sgui/graphic_control2.h"
#include "sgui/ports/idle_handler.h"
#include "sgui/sgui_host.h"
#include "sgui/win_control2.h"

namespace kvtest {

class demo_host : public paint::c_sgui_host {
public:
  void add_idle_control(sgui::TWinControl2* c) override { controls.push_back(c); }
  void remove_idle_control(sgui::TWinControl2* c) override { std::erase(controls, c); }
  void add_idle_graphic_control(sgui::TGraphicControl2* c) override { graphics.push_back(c); }
  void remove_idle_graphic_control(sgui::TGraphicControl2* c) override { std::erase(graphics, c); }
  void add_idle_handler(paint::c_idle_handler* h) override { handlers.push_back(h); }
  void remove_idle_handler(paint::c_idle_handler* h) override { std::erase(handlers, h); }
  void post_app_message(paint::c_app_message* m) override { messages.emplace_back(m); }
  paint::CPicture* active_picture() override { return active; }

  // One idle step: the queued messages, the idle handlers, then the controls'
  // updates.
  void idle() {
    while (!messages.empty()) {
      auto m = std::move(messages.front());
      messages.erase(messages.begin());
      m->run();
    }
    for (auto* h : std::vector(handlers)) {
      int budget = 10;
      bool done = true;
      h->run(budget, done);
    }
    for (auto* c : std::vector(controls)) c->IdleUpdate();
    for (auto* c : std::vector(graphics)) c->IdleUpdate();
  }

  std::vector<sgui::TWinControl2*> controls;
  std::vector<sgui::TGraphicControl2*> graphics;
  std::vector<paint::c_idle_handler*> handlers;
  std::vector<std::unique_ptr<paint::c_app_message>> messages;
  paint::CPicture* active = nullptr;
};

// Shows the form and runs the class library until ms have passed; on_ready
// runs once before "ready" is printed.
inline void run_demo(TForm* form, int ms, const std::function<void()>& on_ready = {}) {
  form->Show();
  TTimer ready(nullptr);
  ready.SetInterval(300);
  ready.OnTimer = [&](TObject*) {
    if (on_ready) on_ready();
    std::puts("ready");
    std::fflush(stdout);
    ready.SetEnabled(false);
  };
  TTimer quit(nullptr);
  quit.SetInterval(unsigned(ms));
  quit.OnTimer = [&](TObject*) { Application->Terminate(); };
  Application->Run();
}

}  // namespace kvtest

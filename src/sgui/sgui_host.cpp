/*
 * Passes requests from controls and windows to the host found among the services. The host is
 * looked up anew on every call and never kept, so it may be added or withdrawn at any time between
 * calls.
 */
#include "sgui/sgui_host.h"

#include "base/services.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/app_message.h"
#include "sgui/ports/main_menu_maker.h"

namespace paint {

// The host owns a message once it is posted, so a host without a queue must still delete it.
void c_sgui_host::post_app_message(c_app_message* message) { delete message; }

c_main_menu_maker* get_main_menu_maker() {
  c_services* s = get_services();
  return s ? s->find<c_main_menu_maker>() : nullptr;
}

c_sgui_host* get_sgui_host() {
  c_services* s = get_services();
  return s ? s->find<c_sgui_host>() : nullptr;
}

void add_idle_control(sgui::TWinControl2* control) {
  if (c_sgui_host* h = get_sgui_host()) h->add_idle_control(control);
}

void remove_idle_control(sgui::TWinControl2* control) {
  if (c_sgui_host* h = get_sgui_host()) h->remove_idle_control(control);
}

void add_idle_graphic_control(sgui::TGraphicControl2* control) {
  if (c_sgui_host* h = get_sgui_host()) h->add_idle_graphic_control(control);
}

void remove_idle_graphic_control(sgui::TGraphicControl2* control) {
  if (c_sgui_host* h = get_sgui_host()) h->remove_idle_graphic_control(control);
}

void add_idle_handler(c_idle_handler* handler) {
  if (c_sgui_host* h = get_sgui_host()) h->add_idle_handler(handler);
}

void remove_idle_handler(c_idle_handler* handler) {
  if (c_sgui_host* h = get_sgui_host()) h->remove_idle_handler(handler);
}

// Takes ownership on both paths: the caller must not use the message afterwards, as it may already
// be gone.
void post_app_message(c_app_message* message) {
  if (c_sgui_host* h = get_sgui_host())
    h->post_app_message(message);
  else
    delete message;
}

void set_key_input_slider(sgui::TKVSlider* slider) {
  if (c_sgui_host* h = get_sgui_host()) h->set_key_input_slider(slider);
}

void set_key_input_s_slider(c_key_input_receiver* slider) {
  if (c_sgui_host* h = get_sgui_host()) h->set_key_input_s_slider(slider);
}

// Replaces any OnKeyDown and OnKeyUp handlers the form had. The host gets the key by value and so
// cannot clear it, which lets the control's own handling follow. A form may be wired before the
// host exists.
void forward_window_keys(TForm* form) {
  form->KeyPreview = true;
  form->OnKeyDown = [](TObject*, WORD& key, TShiftState shift) {
    if (c_sgui_host* h = get_sgui_host()) h->window_key_down(key, shift);
  };
  form->OnKeyUp = [](TObject*, WORD& key, TShiftState shift) {
    if (c_sgui_host* h = get_sgui_host()) h->window_key_up(key, shift);
  };
}

}  // namespace paint

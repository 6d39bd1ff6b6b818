// What the controls and the window framework ask of the application shell.
//
// The application shell sits above this library: it owns the lists of controls
// and handlers that want idle time, the queue of deferred application messages,
// the receiver of typed keys and the modal hook, and it runs them. Code here
// reaches them only through this interface, which the application implements
// and adds to the services at start-up. Without it (tests, start-up, shut-down)
// the calls do nothing, and a posted message is deleted unrun.
#pragma once

namespace sgui {
class TWinControl2;
class TGraphicControl2;
class TKVSlider;
}  // namespace sgui

class TBitmap;

namespace paint {

class CCanvasUI;
class CPicture;
class Layer;
class c_dib24;
class c_idle_handler;
class c_app_message;
class c_key_input_receiver;

class c_sgui_host {
public:
  virtual ~c_sgui_host() = default;

  // The controls whose IdleUpdate runs in each idle step; removal takes every
  // equal entry.
  virtual void add_idle_control(sgui::TWinControl2* /*control*/) {}
  virtual void remove_idle_control(sgui::TWinControl2* /*control*/) {}
  virtual void add_idle_graphic_control(sgui::TGraphicControl2* /*control*/) {}
  virtual void remove_idle_graphic_control(sgui::TGraphicControl2* /*control*/) {}
  // Idle handlers, appended and removed by their owners.
  virtual void add_idle_handler(c_idle_handler* /*handler*/) {}
  virtual void remove_idle_handler(c_idle_handler* /*handler*/) {}
  // Appends the message to the application's queue, which owns it from now on.
  virtual void post_app_message(c_app_message* message);
  // The one receiver of typed keys: a slider, an s-slider, or none; setting one
  // kind clears the other.
  virtual void set_key_input_slider(sgui::TKVSlider* /*slider*/) {}
  virtual sgui::TKVSlider* key_input_slider() { return nullptr; }
  virtual void set_key_input_s_slider(c_key_input_receiver* /*slider*/) {}
  virtual c_key_input_receiver* key_input_s_slider() { return nullptr; }
  // The modal hook: false when a modal dialog starts, true when it ends.
  virtual void on_modal(bool /*flag*/) {}
  // The picture of the active view, or null.
  virtual CPicture* active_picture() { return nullptr; }
  // The program icon of that id (0 "layer_visible0", 1 "layer_visible1",
  // 3 "tool_panel_visible0", 4 "tool_panel_visible1"), or null while it is not
  // loaded.
  virtual c_dib24* icon_dib(int /*id*/) { return nullptr; }
  // The open-folder or closed-folder bitmap the layer rows draw, or null.
  virtual TBitmap* folder_bitmap(bool /*open*/) { return nullptr; }
  // Runs the layer's properties dialog (its name) under a modal guard.
  virtual void show_layer_option_dialog(Layer* /*layer*/) {}
  // The canvas of the active view (feedback such as the brush circle), or null.
  virtual CCanvasUI* active_canvas() { return nullptr; }
};

// The application's host among the services, or null.
c_sgui_host* get_sgui_host();

// The same operations for callers: nothing without the host (post_app_message
// deletes the message).
void add_idle_control(sgui::TWinControl2* control);
void remove_idle_control(sgui::TWinControl2* control);
void add_idle_graphic_control(sgui::TGraphicControl2* control);
void remove_idle_graphic_control(sgui::TGraphicControl2* control);
void add_idle_handler(c_idle_handler* handler);
void remove_idle_handler(c_idle_handler* handler);
void post_app_message(c_app_message* message);
void set_key_input_slider(sgui::TKVSlider* slider);
void set_key_input_s_slider(c_key_input_receiver* slider);

}  // namespace paint

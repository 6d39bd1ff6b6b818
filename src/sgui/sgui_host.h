// What the controls and the window framework ask of the application shell.
//
// The application shell sits above this library: it owns the lists of controls
// and handlers that want idle time, the queue of deferred application messages,
// the receiver of typed keys and the modal hook, and it runs them. Code here
// reaches them only through this interface, which the application implements
// and adds to the services at start-up. Without it (tests, start-up, shut-down)
// the calls do nothing, and a posted message is deleted unrun.
//
// Filled in the program by c_app_sgui_host (app/app_hosts.cpp), added by
// publish_app (app/paint_app.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sgui {
class TWinControl2;
class TGraphicControl2;
class TKVPanel;
class TKVSlider;
}  // namespace sgui

class TBitmap;
class TControl;
class TForm;

namespace paint {

class CCanvasUI;
class CPicture;
class Layer;
class Pic;
class c_view;
class c_dib24;
class c_idle_handler;
class c_app_message;
class c_key_input_receiver;
struct c_main_title;

// The application's panel windows that have an auto-fold flag.
enum class panel_window {
  layer, color, brush, brush_set, navi, tool_option, panel1, panel2, custom1, custom2, custom3, custom4
};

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
  // The panels of the application's floating panel windows (the layout page
  // maps the shown ones).
  virtual std::vector<sgui::TKVPanel*> floating_panels() { return {}; }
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

  // --- what the pages and the UI manager ask about views and pictures ---
  // The view's canvas window (the page of its tab) and its picture; null for a
  // view without them.
  virtual TControl* view_window(c_view* /*view*/) { return nullptr; }
  virtual Pic* view_picture(c_view* /*view*/) { return nullptr; }
  // The application's current view, and making a view (or none) current.
  virtual c_view* current_view() { return nullptr; }
  virtual void set_active_view(c_view* /*view*/) {}
  // Hands the view to the application for deletion; the picture goes too when
  // no other view shows it.
  virtual void close_view(c_view* /*view*/) {}
  // How many open views show the picture.
  virtual int count_views_of_picture(Pic* /*picture*/) { return 0; }
  // Saves the picture to its file, asking for a name when it has none; false
  // when it was not saved.
  virtual bool save_picture(Pic* /*picture*/) { return false; }
  // Every open picture, in the application's order.
  virtual std::vector<Pic*> open_pictures() { return {}; }
  // The notebook's current page, or -1 when no notebook is open (edition A
  // opens one). Going to a page stores the page left when its picture is
  // modified (with its web image and thumbnail) and closes its views: going
  // to the current page is how the program's close keeps the page.
  virtual int notebook_page() { return -1; }
  virtual void notebook_go_to_page(int /*page*/) {}
  // Opens a document the user named (a drop, the command line) in a new
  // view; what cannot be opened is told.
  virtual void open_file(const std::string& /*path*/) {}
  // Runs a numbered command (menus, buttons, the start page).
  virtual void execute_command(int /*id*/) {}
  // A key pressed or released in a main window or the menu window, whichever
  // of its controls has the focus (shift: the class library's shift state).
  virtual void window_key_down(unsigned short /*key*/, unsigned /*shift*/) {}
  virtual void window_key_up(unsigned short /*key*/, unsigned /*shift*/) {}
  // The Tab key's state: whether the panel windows and side panels are
  // hidden, and showing them all again (which clears it).
  virtual bool side_panels_hidden() { return false; }
  virtual void show_panels() {}

  // The auto-fold flag of a panel window (it folds to a strip at the top
  // screen edge when the pointer leaves it), or null while the window does
  // not exist. With create the layer, colour, brush, navigator and panel 1 and
  // 2 windows are made first.
  virtual bool* panel_auto_fold(panel_window /*window*/, bool /*create*/) { return nullptr; }

  // --- what the main windows hand on from their window procedures ---
  // The parts of a main window's title that belong to the tools and the
  // canvas: the active picture's multi-click brush shape, and the status
  // text and ui mode of the view's canvas (view: the window's current one,
  // or null).
  virtual void main_title_extras(c_view* /*view*/, c_main_title& /*title*/) {}
  // The wheel over a main window or the menu window, at a client point of
  // that window: false when the active view has no canvas to take it.
  virtual bool mouse_wheel(int /*x*/, int /*y*/, int /*delta*/) { return false; }
  // The tablet pen came near (entering) or went away; the active view's
  // canvas keeps the flag.
  virtual void pen_proximity(bool /*entering*/) {}
  // An image block another program sent (its bytes are the sender's and valid
  // only during the call): into the active picture's current layer.
  virtual void paste_image_block(const void* /*data*/, std::size_t /*size*/) {}
  // The recorder program's attach and detach messages.
  virtual void attach_recorder() {}
  virtual void detach_recorder() {}
  // Where main window index first stands when the layout holds no place for
  // it (false: it keeps its designed size).
  virtual bool first_main_form_bounds(int /*index*/, int& /*left*/, int& /*top*/, int& /*width*/,
                                      int& /*height*/) {
    return false;
  }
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
// Makes the form pass every key pressed or released in it, in whichever of its
// controls has the focus, to the host's window_key_down / window_key_up
// (before the control's own handling, which still follows).
void forward_window_keys(TForm* form);

}  // namespace paint

/*
 * Passes the calls of four lower-level interfaces on to the application object and to free
 * functions of the application. The host classes keep no state of their own: the window
 * framework's host asks get_app() anew in each call that needs the application, and without one a
 * query answers null, false, -1 or an empty list and a request does nothing. Calls meant for the
 * canvas go through active_canvas_view(), which derives the canvas from the application's active
 * view at that moment. The factories at the end are the way to get these classes, since the
 * unnamed namespace hides them.
 */
#include "app/app_hosts.h"

#include <vector>

#include "app/app_access.h"
#include "app/services/color_mgr.h"
#include "app/dialog_ops.h"
#include "app/documents/notebook.h"
#include "app/services/image_block.h"
#include "app/keys/key_routing.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/services/recorder_link.h"
#include "app/windows/app_resource.h"
#include "app/windows/tool_form.h"
#include "picture/pic.h"
#include "sgui/app_message.h"
#include "sgui/graphic_control2.h"
#include "sgui/main_title.h"
#include "sgui/win_control2.h"
#include "tools/brush_shape_text.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"
#include "canvas/ui_mode.h"
#include "canvas/view_handle.h"

namespace paint {

namespace {

// What the picture reads of the application.
class c_app_paint_env : public c_paint_env {
public:
  bool transparent_color() override { return is_transparent_color(); }
  void* active_pic_view() override { return get_active_pic_view(); }
};

// The views' way to the application.
class c_app_view_host : public c_view_host {
public:
  void view_transform_changed(PicView* view) override { on_view_transform_changed(view); }
};

// What the tool state asks of the application.
class c_app_tool_host : public c_tool_host {
public:
  Pic* active_pic() override { return get_active_pic(); }
  // The paint:: prefix is needed: the member has the same name, so a plain call would find the
  // member and recurse without end. The same holds for the other prefixed calls below.
  void update_tool_cursor() override { paint::update_tool_cursor(); }
};

// The window framework's way to the application.
class c_app_sgui_host : public c_sgui_host {
public:
  void add_idle_control(sgui::TWinControl2* c) override {
    // A null control is dropped here, so the idle list gets no null entry from this call.
    // Duplicates are not checked: adding a control twice lists it twice.
    if (c_paint_app* a = get_app(); a && c) a->idle_controls.push_back(c);
  }
  void remove_idle_control(sgui::TWinControl2* c) override {
    // std::erase removes every entry equal to c, so one removal undoes repeated adds, and removing
    // a control that was never added changes nothing. A control has to be removed before it is
    // destroyed, as the list holds plain pointers.
    if (c_paint_app* a = get_app()) std::erase(a->idle_controls, c);
  }
  void add_idle_graphic_control(sgui::TGraphicControl2* c) override {
    if (c_paint_app* a = get_app(); a && c) a->idle_graphic_controls.push_back(c);
  }
  void remove_idle_graphic_control(sgui::TGraphicControl2* c) override {
    if (c_paint_app* a = get_app()) std::erase(a->idle_graphic_controls, c);
  }
  void add_idle_handler(c_idle_handler* h) override {
    if (c_paint_app* a = get_app(); a && h) a->idle_handlers.push_back(h);
  }
  void remove_idle_handler(c_idle_handler* h) override {
    if (c_paint_app* a = get_app()) std::erase(a->idle_handlers, h);
  }
  void post_app_message(c_app_message* m) override {
    // The message is taken over in both cases: queued with the application, or deleted here when
    // there is none. The caller must neither use nor delete it afterwards.
    if (c_paint_app* a = get_app())
      a->app_messages.emplace_back(m);
    else
      delete m;
  }
  // Key input goes to one slider of either kind, so setting one kind clears the other. After this
  // call key_input_s_slider is null even when s is null too; passing null therefore ends key input
  // for both kinds.
  void set_key_input_slider(sgui::TKVSlider* s) override {
    if (c_paint_app* a = get_app()) {
      a->key_input_slider = s;
      a->key_input_s_slider = nullptr;
    }
  }
  sgui::TKVSlider* key_input_slider() override {
    c_paint_app* a = get_app();
    return a ? a->key_input_slider : nullptr;
  }
  void set_key_input_s_slider(c_key_input_receiver* s) override {
    if (c_paint_app* a = get_app()) {
      a->key_input_s_slider = s;
      a->key_input_slider = nullptr;
    }
  }
  c_key_input_receiver* key_input_s_slider() override {
    c_paint_app* a = get_app();
    return a ? a->key_input_s_slider : nullptr;
  }
  void on_modal(bool flag) override {
    if (c_paint_app* a = get_app()) a->on_modal(flag);
  }
  CPicture* active_picture() override { return get_active_picture(); }
  CCanvasUI* active_canvas() override { return active_canvas_view(); }
  // Of the panel windows only panel window 2 holds a panel column; the others
  // hold contents, which the layout page has nothing to edit in.
  std::vector<sgui::TKVPanel*> floating_panels() override {
    std::vector<sgui::TKVPanel*> panels;
    // Hidden forms and forms without a settings panel are left out. The panels still belong to
    // their forms, so the result should be used at once and not kept.
    if (c_paint_app* a = get_app())
      for (TToolForm* form : a->tool_forms)
        if (form->Visible() && form->settings_panel) panels.push_back(form->settings_panel);
    return panels;
  }
  TBitmap* folder_bitmap(bool open) override {
    c_paint_app* a = get_app();
    return a ? (open ? a->folder_open_bitmap : a->folder_close_bitmap) : nullptr;
  }
  void show_layer_option_dialog(Layer* layer) override { paint::show_layer_option_dialog(layer); }
  c_view* current_view() override {
    c_paint_app* a = get_app();
    return a ? a->active_view : nullptr;
  }
  void set_active_view(c_view* view) override {
    if (c_paint_app* a = get_app()) a->set_active_view(view);
  }
  void open_file(const std::string& path) override {
    if (c_paint_app* a = get_app()) a->open_file(path);
  }
  void execute_command(int id) override {
    // The command runner is a callable in the start data that may be unset; the test keeps an
    // empty one from being called, and the command is then dropped without a report.
    if (c_paint_app* a = get_app(); a && a->start.execute_command) a->start.execute_command(id);
  }
  // The application's routing first (it may switch the view), then the view
  // that is active afterwards.
  void window_key_down(unsigned short key, unsigned shift) override {
    route_key_down(key, shift);
    canvas_view_key_down(active_canvas_view(), key);
  }
  void window_key_up(unsigned short key, unsigned shift) override {
    route_key_up(key, shift);
    canvas_view_key_up(active_canvas_view(), key);
  }
  bool side_panels_hidden() override {
    c_paint_app* a = get_app();
    return a && a->side_panels_hidden;
  }
  void show_panels() override {
    if (c_paint_app* a = get_app()) a->show_panels();
  }
  TControl* view_window(c_view* view) override { return view ? view->get_window() : nullptr; }
  Pic* view_picture(c_view* view) override { return c_view_picture(view); }
  void close_view(c_view* view) override {
    c_paint_app* a = get_app();
    if (!a || !view) return;
    // The view is deleted at the next idle step; nothing may still hold it as
    // the current one then.
    if (a->active_view == view) a->set_active_view(nullptr);
    a->close_view(view);
  }
  int count_views_of_picture(Pic* picture) override { return paint::count_views_of_picture(picture); }
  bool save_picture(Pic* picture) override {
    c_paint_app* a = get_app();
    // False covers three cases alike: no application, a null picture, and a save that did not
    // succeed.
    return a && picture && a->save(picture);
  }
  std::vector<Pic*> open_pictures() override {
    c_paint_app* a = get_app();
    // The list is returned by value, so the caller can open or close pictures while walking it.
    // The pointers in it are not kept alive by the copy.
    return a ? a->pictures : std::vector<Pic*>{};
  }
  int notebook_page() override {
    c_paint_app* a = get_app();
    // -1 stands for no notebook, so a caller must test for it before using the result as a page
    // index.
    return a && a->note ? a->note->active_page : -1;
  }
  void notebook_go_to_page(int page) override { paint::notebook_go_to_page(get_app(), page); }
  c_dib24* icon_dib(int id) override { return get_icon_dib(id); }
  bool first_main_form_bounds(int index, int& left, int& top, int& width, int& height) override {
    c_paint_app* a = get_app();
    // Only index 0 is answered. For another index, or without an application, the test stops
    // before the call and the four output values stay as the caller left them.
    return a && index == 0 && a->first_main_form_bounds(left, top, width, height);
  }
  // Gives the address of the form's own flag, so the caller can both read and change it; the
  // address is good only while that form exists. With create set, the first six cases open their
  // form before reading its pointer. The remaining cases ignore create: layer with create calls
  // open_layer_form() and then reads layer_form, while custom1 with create just reads
  // custom_forms[1] and may yield null.
  bool* panel_auto_fold(panel_window w, bool create) override {
    c_paint_app* a = get_app();
    if (!a) return nullptr;
    TToolForm* form = nullptr;
    switch (w) {
      case panel_window::layer: if (create) a->open_layer_form(); form = a->layer_form; break;
      case panel_window::color: if (create) a->open_color_form(); form = a->color_form; break;
      case panel_window::brush: if (create) a->open_brush_form(); form = a->brush_form; break;
      case panel_window::navi: if (create) a->open_navi_form(); form = a->navi_form; break;
      case panel_window::panel1: if (create) a->open_panel1_form(); form = a->panel1_form; break;
      case panel_window::panel2: if (create) a->open_panel2_form(); form = a->panel2_form; break;
      case panel_window::brush_set: form = a->brush_set_form; break;
      case panel_window::tool_option: form = a->tool_option_form; break;
      // The custom forms are indexed from 1 to match their names, so custom4 reads element 4 and
      // element 0 is not used here.
      case panel_window::custom1: form = a->custom_forms[1]; break;
      case panel_window::custom2: form = a->custom_forms[2]; break;
      case panel_window::custom3: form = a->custom_forms[3]; break;
      case panel_window::custom4: form = a->custom_forms[4]; break;
    }
    return form ? &form->auto_fold : nullptr;
  }

  void main_title_extras(c_view* view, c_main_title& title) override {
    // The command part comes from the active picture, whatever view was passed, so it is filled in
    // even when the view is null or has no canvas. Fields whose condition fails are not reset: the
    // caller has to pass a title that holds its defaults.
    if (Pic* active = get_active_pic(); active && active->command_object) {
      title.has_command = true;
      title.shape_name = brush_shape_name(active->command_id);
      title.shape_hint = brush_shape_hint(active->command_id);
    }
    CanvasView* canvas = view ? get_canvas_view(view) : nullptr;
    if (!canvas) return;
    title.status_text = canvas->status_text;
    if (canvas->active_mode) {
      title.has_ui_mode = true;
      title.ui_mode_hint = canvas->active_mode->hint_text();
    }
  }
  bool mouse_wheel(int x, int y, int delta) override {
    CanvasView* canvas = active_canvas_view();
    if (!canvas) return false;
    canvas->mouse_wheel(x, y, delta);
    // True means only that an active canvas view was given the wheel movement, not that the
    // movement changed anything.
    return true;
  }
  // The tablet's proximity counting is not built: the flag follows the
  // message, as in the canvas window.
  void pen_proximity(bool entering) override {
    if (CanvasView* canvas = active_canvas_view()) canvas->pen_in_proximity = entering;
  }
  void paste_image_block(const void* data, std::size_t size) override {
    paint::paste_image_block(get_active_pic(), data, size);
  }
  void attach_recorder() override { paint::attach_recorder(); }
  void detach_recorder() override { paint::detach_recorder(); }

private:
  // Null when there is no application, no active view, or no canvas view behind the active one, so
  // callers must allow for null. Call it afresh each time instead of keeping the result, since the
  // active view can change between calls.
  static CanvasView* active_canvas_view() {
    c_paint_app* a = get_app();
    return a && a->active_view ? get_canvas_view(a->active_view) : nullptr;
  }
};

}  // namespace

// Each factory makes a new object owned by the caller.
std::unique_ptr<c_paint_env> make_app_paint_env() { return std::make_unique<c_app_paint_env>(); }
std::unique_ptr<c_view_host> make_app_view_host() { return std::make_unique<c_app_view_host>(); }
std::unique_ptr<c_tool_host> make_app_tool_host() { return std::make_unique<c_app_tool_host>(); }
std::unique_ptr<c_sgui_host> make_app_sgui_host() { return std::make_unique<c_app_sgui_host>(); }

}  // namespace paint

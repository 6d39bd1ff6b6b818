/*
 * Passes the command handlers' requests on to the application object, to free functions of the
 * program or to the canvas view they name. The application is looked up on each call, and while
 * there is none its requests do nothing and its questions answer -1, an empty name, null or false.
 * Requests that need more than the common view first cast it to CanvasView. command_ui at the end
 * decides which object the handlers talk to: one found among the services, or the shared default.
 */
#include "commands/handlers/command_ui.h"

#include "app/app_access.h"
#include "app/services/color_mgr.h"
#include "app/dialog_ops.h"
#include "app/keys/key_form.h"
#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "app/ports/simple_panel_parts.h"
#include "app/windows/tool_form.h"
#include "app/windows/vec_prs_form.h"
#include "base/edition.h"
#include "base/ids/cmd_ids.h"
#include "base/services.h"
#include "commands/shortcut_list.h"
#include "formats/kisekae_export.h"
#include "picture/pic.h"
#include "platform/gui/input.h"
#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/ui_mgr.h"
#include "canvas/tools/ctools.h"
#include "canvas/canvas_view.h"
#include "canvas/screen_pick.h"

namespace paint {

bool c_command_ui::notebook_mode() { return edition().notebook_mode; }
// Vector layers are no edition difference: the editions differ in command
// states only by the page commands (and the grey edition's HSV tone curve).
bool c_command_ui::vector_layers_enabled() { return true; }
bool c_command_ui::grey_edition() { return edition().grey_mode; }

void c_command_ui::duplicate_picture(Pic* picture, int width, int height) {
  if (c_paint_app* app = get_app()) app->duplicate_picture(picture, width, height);
}
// The paint:: prefix matters here and in the other forwarders whose member has the same name as
// the free function: without it the name would resolve to the member, which would call itself
// without end.
void c_command_ui::close_active_view() { paint::close_active_view(); }
void c_command_ui::show_option_dialog() { paint::show_option_dialog(); }
int c_command_ui::notebook_page() {
  c_paint_app* app = get_app();
  // Page indexes start at 0, so -1 cannot be mistaken for the first page; callers test for >= 0 or
  // > 0.
  return app && app->note ? app->note->active_page : -1;
}
void c_command_ui::next_page() {
  if (c_paint_app* app = get_app()) app->next_page();
}
void c_command_ui::prev_page() {
  if (c_paint_app* app = get_app()) app->prev_page();
}
void c_command_ui::open_notebook(const std::string& name, int page) {
  if (c_paint_app* app = get_app()) app->open_notebook(name, page);
}
std::string c_command_ui::notebook_name() {
  c_paint_app* app = get_app();
  // The name is returned by value, so the caller's string stays valid after the notebook is closed
  // or replaced.
  return app && app->note ? app->note->name : std::string();
}
void c_command_ui::show_about() { paint::show_about(); }
void c_command_ui::show_shortcut_list() { paint::show_shortcut_list(); }
// The document save dialog names the output: its folder and its name without
// the extension.
void c_command_ui::export_kisekae(Pic* picture) {
  c_paint_app* app = get_app();
  // The dialog starts from the picture's own folder. It has to run before get_file_name is read,
  // and a false answer from it ends the command with nothing exported.
  if (!app || !picture || !app->save_dialog.execute(picture->folder)) return;
  export_kisekae_to(picture, app->save_dialog.get_file_name());
}

void c_command_ui::move_float_by(PicView* view, int dx, int dy) {
  // dynamic_cast gives null both for a null view and for a view that is no CanvasView, so one test
  // covers the two cases.
  if (auto* canvas = dynamic_cast<CanvasView*>(view)) canvas->move_float_by(dx, dy);
}
void c_command_ui::stroke_current_path(PicView* view) {
  if (view) view->stroke_current_path();
}
void c_command_ui::fill_current_path(PicView* view) {
  if (view) view->fill_current_path();
}
void c_command_ui::flash_brush_circle(PicView* view, double size) {
  if (auto* canvas = dynamic_cast<CanvasView*>(view)) canvas->flash_brush_circle(size);
}
// The eyedropper commands pick at the pointer wherever it is.
void c_command_ui::pick_layer_color(PicView* view, bool back) {
  auto* canvas = dynamic_cast<CanvasView*>(view);
  POINT p{0, 0};
  // The window is tested before the cursor is read because the conversion below goes through it.
  // When the cursor position cannot be had the pick is dropped, rather than made at the 0, 0 that
  // p starts with.
  if (!canvas || !canvas->window() || !GetCursorPos(&p)) return;
  // GetCursorPos answers in screen coordinates while the canvas picks in those of its window. With
  // the client area's corner at 100, 50 on the screen, a pointer at 130, 90 becomes 30, 40.
  p = canvas->window()->ScreenToClient(p);
  if (back)
    canvas->pick_back_color(p.x, p.y);
  else
    canvas->pick_color(p.x, p.y);
}
void c_command_ui::clear_koma_guides(PicView* view) {
  auto* canvas = dynamic_cast<CanvasView*>(view);
  // The canvas and its tools are both tested, since the guides are cleared through the tools
  // object.
  if (canvas && canvas->tools) canvas->tools->clear_koma_guides();
}

void c_command_ui::pick_screen_color(bool back) {
  POINT p{0, 0};
  // Here the point stays in screen coordinates, unlike in pick_layer_color, because the colour is
  // taken from the screen and no canvas is involved.
  if (!GetCursorPos(&p)) return;
  if (back)
    paint::pick_screen_back_color(p.x, p.y);
  else
    paint::pick_screen_color(p.x, p.y);
}
void c_command_ui::toggle_hsv_control_style() { paint::toggle_hsv_control_style(); }
void c_command_ui::resize_tool_box(int delta) { paint::resize_tool_box(delta); }

void c_command_ui::open_panel_form(int command_id) {
  c_paint_app* app = get_app();
  if (!app) return;
  switch (command_id) {
    case cmd::window_brush: app->open_brush_form(); break;
    case cmd::window_layer: app->open_layer_form(); break;
    case cmd::window_color: app->open_color_form(); break;
    case cmd::window_navigator: app->open_navi_form(); break;
    case cmd::window_panel_1: app->open_panel1_form(); break;
    case cmd::window_panel_2: app->open_panel2_form(); break;
    case cmd::window_layer_view: app->open_lview_form(); break;
    case cmd::window_plus_form_0:
    case cmd::window_plus_form_1:
    // The subtraction turns the id into the form's index: cmd::window_plus_form_0 gives 0. It
    // relies on the three ids being consecutive, so that the next two give 1 and 2.
    case cmd::window_plus_form_2: app->open_plus_form(command_id - cmd::window_plus_form_0); break;
    default: break;  // the others exist from the start or come from the custom panel dialog
  }
}

TForm* c_command_ui::panel_form(int command_id) {
  c_paint_app* app = get_app();
  return app ? app->get_panel_form(command_id) : nullptr;
}

// Takes one of two ways. A TToolForm goes to the application when there is one; any other form, or
// a TToolForm without an application, is simply shown or hidden according to its present
// visibility.
void c_command_ui::toggle_panel_form(TForm* form) {
  if (!form) return;
  // The application's panel windows remember a toggle as closed or opened.
  if (auto* panel = dynamic_cast<TToolForm*>(form); panel && get_app()) {
    get_app()->toggle_tool_form(panel);
    // Returning here keeps the plain show and hide below from acting on a form the application has
    // just toggled.
    return;
  }
  if (form->Visible()) {
    form->SetVisible(false);
    return;
  }
  // The form is made visible before it is given the focus, because a hidden VCL form cannot take
  // it.
  form->SetVisible(true);
  form->SetFocus();
}

void c_command_ui::toggle_panels() {
  if (c_paint_app* app = get_app()) app->toggle_panels();
}
void c_command_ui::toggle_all_tool_forms() {
  if (c_paint_app* app = get_app()) app->toggle_all_tool_forms();
}
void c_command_ui::create_custom_panel() {
  if (c_paint_app* app = get_app()) app->create_custom_panel();
}
void c_command_ui::show_vec_pressure_form() { show_vec_prs_form(); }
void c_command_ui::show_key_form() { paint::show_key_form(); }
// Asks through the virtual panel_form, so a derived class that overrides only that method changes
// this answer too.
bool c_command_ui::layer_view_exists() { return panel_form(cmd::window_layer_view) != nullptr; }
void c_command_ui::save_layout(int slot) {
  if (c_paint_app* app = get_app()) app->save_layout(slot);
}
void c_command_ui::load_layout(int slot) {
  if (c_paint_app* app = get_app()) app->load_layout(slot);
}
void c_command_ui::toggle_tool_box_icon_size() {
  if (c_paint_app* app = get_app()) paint::toggle_tool_box_icon_size(app->tool_box_form);
}
void c_command_ui::toggle_tool_box_color_box() {
  if (c_paint_app* app = get_app()) paint::toggle_tool_box_color_box(app->tool_box_form);
}

bool c_command_ui::is_tool_box_color_box_visible() {
  c_paint_app* app = get_app();
  return app && paint::is_tool_box_color_box_visible(app->tool_box_form);
}
void c_command_ui::toggle_tool_box_arrangement() {
  if (c_paint_app* app = get_app()) paint::toggle_tool_box_arrangement(app->tool_box_form);
}
// The parts are numbered from the colour part's command, cmd::window_simple_panel_color.
bool c_command_ui::simple_panel_exists() { return get_simple_panel() != nullptr; }
bool c_command_ui::is_simple_panel_part_visible(int part) {
  // Part 0 gives the colour part's own id and part 2 the id two above it, so the parts' command
  // ids must stay consecutive and in this order. The setter below uses the same sum.
  return paint::is_simple_panel_part_visible(cmd::window_simple_panel_color + part);
}
void c_command_ui::set_simple_panel_part_visible(int part, bool visible) {
  paint::set_simple_panel_part_visible(cmd::window_simple_panel_color + part, visible);
}

bool c_command_ui::has_active_main_form() { return paint::has_active_main_form(); }
bool c_command_ui::is_page_open(int page_id) { return paint::is_page_open(page_id); }
void c_command_ui::open_page(int page_id) { paint::open_page(page_id); }
void c_command_ui::toggle_tab_bar() { paint::toggle_tab_bar(); }

c_command_ui& command_ui() {
  // Built on the first call and kept until the program ends, so the reference handed out stays
  // valid when no service takes its place. The caller owns neither object.
  static c_command_ui defaults;
  c_services* s = get_services();
  // The services are searched again on each call, so a c_command_ui added later is used from the
  // next call on. A missing services object counts the same as one without a c_command_ui.
  c_command_ui* ui = s ? s->find<c_command_ui>() : nullptr;
  return ui ? *ui : defaults;
}

}  // namespace paint

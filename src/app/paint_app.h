// The application object: the one process-wide object that owns the open
// pictures and views, the idle-time lists and the deferred messages, and runs
// the idle step.
//
// It is a chain of classes, each adding one layer of state: CApp, CKVApp,
// c_app0, c_app1 and the concrete c_paint_app. Start-up adds its services and
// then the application itself to the process's services (add_app_services);
// get_app finds it there. The settings owner (the commands subsystem) is added
// before it, so the stores outlive the application.
//
// What exists so far: the idle lists, the message queue and the idle step that
// runs them; the navigator listeners; the views list and the active view; the
// zoom steps; the tool selection; the 200 ms timer. The pictures, views, panel
// windows, dialogs and the rest of the start-up join as their subsystems come.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/edition.h"
#include "sgui/dialogs/canvas_forms.h"
#include "sgui/dialogs/name_forms.h"
#include "sgui/dialogs/select_expand_form.h"

class TObject;
class TTimer;

namespace sgui {
class TWinControl2;
class TGraphicControl2;
class TKVSlider;
}  // namespace sgui

namespace paint {

class CPicture;
class Pic;
class PicView;
class c_app_message;
class c_idle_handler;
class c_navi_ui;
class c_services;
class c_string_list;
class c_view;
class s_slider;

// The running free transform as the idle step sees it: while one is set, each
// idle step runs the queued messages and its update, and nothing else.
class c_running_transform {
public:
  virtual ~c_running_transform() = default;
  // The transform's idle work; clears done while the preview is not finished.
  virtual void idle_update(bool& done) = 0;
};

class CApp {
public:
  CApp() = default;
  virtual ~CApp() = default;
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;
};

class CKVApp : public CApp {
public:
  // Not owned; each runs in the idle step's last 10 ms (see c_paint_app::idle).
  std::vector<c_idle_handler*> idle_handlers;
  std::vector<sgui::TWinControl2*> idle_controls;
  std::vector<sgui::TGraphicControl2*> idle_graphic_controls;
  // Told of view transforms and of the active view changing; not owned.
  std::vector<c_navi_ui*> navi_uis;
};

class c_app0 : public CKVApp {
public:
  c_app0();
  ~c_app0() override;

  // Opens a document by its extension in a new view. Does nothing until the
  // document readers are joined to the application.
  virtual void open_file(const std::string& path);
  // Sets the screen cursor (a number of the cursor table) on every view; empty
  // until there are views.
  virtual void set_cursor(int cursor);
  // The modal hook (c_modal_topmost): false when a modal dialog starts, true
  // when it ends. Empty.
  virtual void on_modal(bool flag);
  // Makes the view the current one and tells the navigator listeners.
  virtual void set_active_view(c_view* view);

  // Tell every application listener, in registration order.
  void notify_tool_mode_changed(int tool_id, int kind);
  void notify_ruler_enabled(bool enabled);
  void notify_ruler_changed();

  std::unique_ptr<c_string_list> zoom_list;
  // Every open view (not owned yet) and the active one.
  std::vector<c_view*> views;
  c_view* active_view = nullptr;
  // The running free transform, or null.
  c_running_transform* running_transform = nullptr;
  // Advanced by the timer; the active view's band redraw takes it.
  int redraw_stamp = 0;
};

class c_app1 : public c_app0 {
public:
  ~c_app1() override;

  // Runs the queued messages first in, first out, each once, and deletes them;
  // messages they post run in the same call, after them.
  void run_app_messages();

  // Canvas size dialog; on OK with any count not 0 adds the margins
  // ("キャンバスサイズ変更失敗" when the picture refuses). Nothing without a
  // picture.
  void canvas_size_dialog(Pic* picture);

  sgui::c_canvas_size_form canvas_size_form;

  // Owned from posting until run.
  std::deque<std::unique_ptr<c_app_message>> app_messages;
  // The one receiver of typed keys, if any; setting one clears the other.
  sgui::TKVSlider* key_input_slider = nullptr;
  s_slider* key_input_s_slider = nullptr;
};

class c_paint_app : public c_app1 {
public:
  c_paint_app();
  ~c_paint_app() override;

  // One idle step, in this order: the queued application messages; while a
  // free transform runs, its update and nothing more; then the idle handlers,
  // the idle updates of the registered windowed controls and those of the
  // graphic controls, which share 10 ms: each entry runs only while no more than
  // 10 ms have passed since the first began, and the step clears done when it
  // leaves entries for the next one. (The views, the brush engine and the
  // panels join the step with their subsystems.)
  void idle(bool& done);
  // The 200 ms timer: restarts the active view's selection-outline band once it
  // reached the bottom and advances the redraw stamp, while the view's picture
  // has a selection. There are no views yet, so it has nothing to do.
  void on_timer(TObject* sender);
  // Selects a tool: the tool state takes it and every application listener is
  // told. (Cursor, tool box and option window follow with their subsystems.)
  virtual void set_tool(int tool_id);
  // Command 33572: the free transform of the current layer. Does nothing until
  // the free transform joins.
  void free_transform();

  // The dialogs behind commands, each under a modal guard.
  // Custom panel dialog: on OK replaces the chosen custom panel window. Does
  // nothing until the dialog joins.
  void create_custom_panel();
  // New canvas dialog: on OK a picture of parameters 20001 x 20002 at the
  // edition's resolution, with the name entered.
  void new_with_dialog();
  // Tone curve dialogs on the current layer: commit on OK, revert otherwise.
  // Do nothing until the dialog joins.
  void tone_curve(Pic* picture);
  void tone_curve_hsv(Pic* picture);
  // Selection grow and shrink dialogs on the active picture: the amount
  // entered, at most 50 pixels, grows (shrinks) the selection; a negative
  // amount works the other way.
  void select_expand();
  void select_contract();
  // Either of them on a given picture; nothing without one.
  void select_expand(Pic* picture, bool contract);
  // Save-for-web dialog, then the file name, then the scaled image. Does
  // nothing until the dialog joins.
  void save_for_web(Pic* picture);

  // The dialogs the application keeps, with their last results.
  sgui::c_new_form new_form{grey_edition_flag};
  sgui::c_select_expand_form select_expand_form;
  sgui::c_layer_option_form layer_option_form;
  sgui::c_channel_option_form channel_option_form;

  TTimer* timer = nullptr;  // owned
};

// The application, or null before start-up and after exit.
c_paint_app* get_app();

// Start-up: adds the services the rest of the program finds the application
// through (mode flags, drawing environment, colour manager, application
// listeners, tool state), then the application and the window framework's host,
// and returns the application. The settings owner should be added first.
c_paint_app* add_app_services(c_services& services);

// Every view's transform change reaches here (through the views' host): every
// navigator listener is told, and the view's mirrored companion follows it, or
// is forgotten when it is no longer an open view. (The navigator views and sub
// views that track the view join with them.)
void on_view_transform_changed(PicView* view);

}  // namespace paint

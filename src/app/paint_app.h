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
// Start-up is c_paint_app::init and shut-down the destructors, each in a fixed
// order (the step names below are what a recorder hears). The pictures' views,
// panel windows, dialogs, key tables, icons, the game pad and the notebook join
// the two sequences as their subsystems come; what is not built yet is not
// named in them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/documents/notebook.h"
#include "app/windows/app_resource.h"
#include "base/edition.h"
#include "sgui/dialogs/canvas_forms.h"
#include "sgui/dialogs/file_dialogs.h"
#include "sgui/dialogs/name_forms.h"
#include "sgui/dialogs/select_expand_form.h"
#include "sgui/dialogs/tone_curve_form.h"

#include "platform/core/gdi.h"
#include "platform/gui/vcl/classes.h"
#include "tools/tool_data.h"

class TBitmap;
class TForm;
class TObject;
class TPanel;
class TTimer;
class TWinControl;

namespace sgui {
class TWinControl2;
class TGraphicControl2;
class TKVSlider;
}  // namespace sgui

namespace paint {

class CPicture;
class ClipObject;
class Filter;
class Layer;
class Pic;
class PicView;
class c_app_message;
class c_idle_handler;
class c_navi_ui;
class c_view_ctrl;
class NaviView;
class c_services;
class c_string_list;
class c_view;
class c_app_impl;
class c_key_input_receiver;
class c_config_file;
class TToolForm;
class TToolBoxForm;
class TKeyForm;

// What start-up takes from the layers above the application (the plug-in
// manager, the settings owner, the window manager, the script host) and an
// optional recorder. Each hook may be empty: the step then does nothing.
struct c_app_start {
  // Made by the main form before the application and deleted after it; told
  // whether the command line asked for the plug-ins' debug build.
  std::function<void(bool debug)> create_plugin_manager;
  std::function<void()> delete_plugin_manager;
  // Step 1.7: makes the settings owner, loads it and adds it to the services.
  std::function<void(c_services&)> create_settings;
  // Makes the tool option objects (the panels library's maker); the tool
  // state has none without it.
  tool_option_maker make_tool_option;
  // Step 14 and the second step of shut-down.
  std::function<void()> create_ui_mgr;
  std::function<void()> destroy_ui_mgr;
  // Runs a numbered command (the command library sits above the application);
  // the window framework's buttons reach it through the host.
  std::function<void(int id)> execute_command;
  // Whether a numbered command can run now, and its name with its shortcut
  // as a button's hint ("ブラシ(B)"; empty for a command the catalogue does
  // not know). The tool box asks; without them every button is enabled and
  // has no hint.
  std::function<bool(int id)> is_command_enabled;
  std::function<std::string(int id)> command_hint;
  // Step 16 (the script host runs its start-up script) and the first step of
  // shut-down.
  std::function<void()> create_script_host;
  std::function<void()> delete_script_host;
  // The hidden main form's device context (create_compatible_dc's reference);
  // the screen's without it.
  std::function<HDC()> main_form_dc;
  // Hears the name of every start-up and shut-down step as it runs.
  std::function<void(const std::string&)> record;
};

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
  virtual ~CApp();
  CApp(const CApp&) = delete;
  CApp& operator=(const CApp&) = delete;

  // Hands a named notice to every panel window ("texture_folder_changed",
  // "bitmap_folder_changed", "swatch changed", "brush_set changed", "brush_set
  // name changed"). Empty here; the application's panel windows hear it.
  virtual void send_notice(const std::string& name, void* data, int value);
  // A new memory device context compatible with the hidden main form's canvas;
  // the caller deletes it.
  virtual HDC create_compatible_dc() = 0;

  // The brush texture folder and the brush-tip image folder the pickers show
  // (settings "texture_folder", "bitmap_folder"; "/" until read).
  std::string texture_folder = "/";
  std::string bitmap_folder = "/";
  // The layer rows' folder icons, from the resources "folder_open" and
  // "folder_close"; owned.
  TBitmap* folder_open_bitmap = nullptr;
  TBitmap* folder_close_bitmap = nullptr;

  // The start hooks, kept for the shut-down half; the recorder among them.
  c_app_start start;
  void record(const std::string& step) const {
    if (start.record) start.record(step);
  }
};

class CKVApp : public CApp {
public:
  // Not owned; each runs in the idle step's last 10 ms (see c_paint_app::idle).
  std::vector<c_idle_handler*> idle_handlers;
  std::vector<sgui::TWinControl2*> idle_controls;
  std::vector<sgui::TGraphicControl2*> idle_graphic_controls;
  // Told of view transforms and of the active view changing; not owned.
  std::vector<c_navi_ui*> navi_uis;
  // The navigator views, whose frames follow the views they track; not owned.
  std::vector<NaviView*> navi_views;
  // The navigator controls and the sub-view controls (navi_ui.h); not owned.
  std::vector<c_view_ctrl*> navi_ctrls;
  std::vector<c_view_ctrl*> sub_view_ctrls;
};

class c_app0 : public CKVApp {
public:
  c_app0();
  ~c_app0() override;

  // Start-up step 1: the folder icons, the config folder (and the stale
  // temporary files of the settings and autosave folders, stale_temps.h), the
  // zoom, brush-size, recent-file and book lists, the settings owner
  // (start.create_settings) and the start sound.
  void init_folders_and_lists(c_services& services);
  // Start-up step 5, in this order: tool state, colour manager, brush manager
  // (loading every tip, texture, brush and set), the two tile managers, the
  // temp-file store, the brush engine. Services already there are kept.
  void create_services(c_services& services);
  // Start-up step 12: the adapter that follows colour and picture changes; the
  // brush engine takes the current colour.
  void create_app_impl();

  // Opens a document by its extension (ignoring case: .psd, .kvi, .apd, .kv,
  // .bmp, .jpg, .jpeg, .png) in a new active view and adds it to the recent
  // files; the picture takes the folder and name of the full path. An already
  // open file returns its picture as it is: no second view, no recent entry,
  // not made active. This is the open of a name the user gave (Open, a drop,
  // the command line, the recent files, a notebook page): null for a missing
  // file, a folder, another extension or a file that cannot be read (a
  // reader's failure, an image that decodes as nothing), each told with
  // "読み込みエラー". An open the user stopped at its progress window gives
  // null and no message.
  virtual Pic* open_file(const std::string& path);
  // The same open for a script or a plug-in, which takes null and goes on:
  // no "読み込みエラー" for a name that cannot be opened (a missing file, a
  // folder, a type no reader takes, a file that cannot be read). The readers'
  // own messages (an unsupported colour mode, a damaged ruler side file) are
  // shown, as for any open.
  Pic* open_file_untold(const std::string& path);
  // The open picture whose folder and name make the full path of the path,
  // compared exactly (case matters); null when none.
  Pic* find_picture_by_path(const std::string& path) const;
  // Moves the path to the end of the recent files (an entry equal to it
  // ignoring case goes first); nothing in the notebook edition.
  void add_recent_file(const std::string& path);
  // Sets the screen cursor (a number of the cursor table) on every view; empty
  // until there are views.
  virtual void set_cursor(int cursor);
  // The modal hook (c_modal_topmost): false when a modal dialog starts, true
  // when it ends. Empty.
  virtual void on_modal(bool flag);
  // Opens a view on the picture and makes it active (nothing for null): a
  // main window for it first when the window manager is there, then the view,
  // appended to the views. no_window makes a view without a canvas window.
  virtual void open_view(Pic* picture, bool no_window = false) = 0;
  // Takes an open picture into the application: appended to the pictures
  // (the application owns it from here) and followed by the application's
  // picture listener. The new-canvas and file-opening operations call it
  // before they open a view on the picture.
  void add_picture(Pic* picture);
  // Makes the view (or null) the active one. The navigators, sub views,
  // navigator listeners, application listeners and plug-ins are told every
  // time, even when the view already is the active one; only a change of view
  // runs the paper passes of the two pictures, moves the view to the end of
  // the views and hands its canvas view the current tool (the old one gets
  // tool 0).
  virtual void set_active_view(c_view* view);
  // The navigators, sub views and navigator listeners that follow the view
  // hear that its transform changed.
  void notify_view_transform(PicView* view);
  // Fills the current layer of the picture with the current colour as one
  // stroke, when the active canvas view shows the picture and the layer is
  // visible.
  virtual void fill(Pic* picture);
  // Crops the picture to the box of its selection; nothing without a
  // selection or with an empty one. "キャンバスサイズ変更失敗" when the
  // picture refuses the size.
  virtual void trim_canvas_to_selection(Pic* picture);

  // Tell every application listener, in registration order.
  void notify_tool_mode_changed(int tool_id, int kind);
  void notify_ruler_enabled(bool enabled);
  void notify_ruler_changed();

  std::unique_ptr<c_string_list> zoom_list;
  // Brush-size steps (brush_size_steps.h).
  std::unique_ptr<c_string_list> brush_sizes;
  // Full paths, oldest first; at most the recent-file limit is written at exit.
  std::unique_ptr<c_string_list> recent_files;
  // The lines of "config/books.txt", or null when there is none.
  std::unique_ptr<c_string_list> book_list;
  // The panel windows (app/windows/tool_form.h); each null until made.
  // Every one made and not yet freed is in tool_forms, in the order made
  // (the tool box never is); the fields own them.
  TToolForm *layer_form = nullptr, *brush_form = nullptr, *brush_set_form = nullptr, *color_form = nullptr,
            *navi_form = nullptr, *lview_form = nullptr, *tool_option_form = nullptr;
  TToolForm *panel1_form = nullptr, *panel2_form = nullptr;
  TToolForm* custom_forms[5] = {};
  TToolForm* plus_forms[3] = {};
  TToolBoxForm* tool_box_form = nullptr;
  std::vector<TToolForm*> tool_forms;
  // Custom windows a layout load or the custom panel dialog replaced: hidden,
  // kept until exit, owned.
  std::vector<TToolForm*> retired_forms;
  // The tool option panel a window shows now; the tool state owns it.
  TPanel* tool_option_panel = nullptr;
  TObjectGuard tool_option_panel_alive{nullptr};
  // The saved layouts of slots 1 to 6, each read at most once per run.
  std::unique_ptr<c_config_file> layout_stores[6];
  // A window-menu slot no code fills.
  TForm* unused_form = nullptr;
  // The small icons (layer eyes, popup arrow, tool panel eyes).
  c_app_resource app_resource;

  // Panel windows (app/windows/panel_set.cpp). Each open operation makes its
  // window when it does not exist and appends it to tool_forms.
  void open_layer_form();
  void open_brush_form();
  void open_color_form();
  void open_navi_form();
  void open_lview_form();
  void open_panel1_form();
  void open_panel2_form();
  // Plug-in panel window 0..2.
  void open_plus_form(int index);
  // Opens the brush, layer, colour, navigator, panel 1 and 2, plug-in 0..2
  // and layer-view windows whose ".closed" key reads 0 in the store.
  void restore_panel_forms(c_config_file* store);
  // Start-up: the tool box, the windows the layout settings open, the
  // brush-set and tool-option windows (always made, shown as their keys say)
  // and the custom windows with a non-empty "customN.panels".
  void create_panel_forms();
  // Shut-down: frees every window (each saves its placement) and writes the
  // custom windows' panel sets.
  void destroy_panel_forms();
  // Removes the window from tool_forms and keeps it, hidden, until exit.
  void retire_form(TToolForm* form);
  // Every window of tool_forms, in order, hears the notice.
  void send_notice(const std::string& name, void* data, int value) override;
  // The image last copied or cut (clipboard.cpp); a paste takes it while the
  // clipboard still holds what the program put there.
  std::unique_ptr<ClipObject> clip_object;
  // The brush files' dialogs ("file_dialog3", filter "kvb|*.kvb").
  c_kv_open_dialog brush_open_dialog{"file_dialog3"};
  c_kv_save_dialog brush_save_dialog{"file_dialog3"};
  // The picture listener and colour follower of the application (app_impl.h).
  std::unique_ptr<c_app_impl> app_impl;
  // The screen cursor number last given to the views.
  int current_cursor = 0;
  // The open pictures in opening order, and those whose last view closed,
  // waiting for the idle step to delete them; owned.
  std::vector<Pic*> pictures;
  std::vector<Pic*> pictures_to_delete;
  // Every open view, ordered by last activation (the active view last), and
  // the closed ones waiting for the idle step; owned.
  std::vector<c_view*> views;
  std::vector<c_view*> views_to_delete;
  // The active view: a member of views, or null.
  c_view* active_view = nullptr;
  // Numbers the pictures the new-canvas operations make: 1, 2, 3 …
  int picture_counter = 0;
  // Per open picture, the millisecond clock when it was last autosaved or
  // seen saved (0 until then).
  std::unordered_map<const Pic*, std::uint32_t> last_auto_save;
  // The running free transform, or null.
  c_running_transform* running_transform = nullptr;
  // The free transform's window while it runs modally, or null.
  TForm* modal_form = nullptr;
  // The filter a tone curve dialog edits, which the idle step previews; null
  // while no such dialog runs (c_set_active_filter sets it).
  Filter* active_filter = nullptr;
  // Advanced by the timer; the active view's band redraw takes it.
  int redraw_stamp = 0;

private:
  // open_file and open_file_untold: told, whether failures are shown.
  Pic* open_document(const std::string& path, bool told);
};

class c_app1 : public c_app0 {
public:
  ~c_app1() override;

  // The panel window a window-menu command names (cmd::window_brush,
  // window_layer, window_color, window_navigator, window_brush_set,
  // window_tool_option, window_unused_form (an unused slot),
  // window_custom_1 … 4, window_layer_view, window_plus_form_0 … 2 for the
  // plug-in panels), or null.
  TForm* get_panel_form(int command_id) const;

  // Runs the queued messages first in, first out, each once, and deletes them;
  // messages they post run in the same call, after them.
  void run_app_messages();

  // Moves the view from the views to the views to delete, and its picture to
  // the pictures to delete when no other view shows it. Whatever keeps the
  // closed view or picture forgets it here, before the idle step frees it and
  // a new one may take its address: views linked to the closed one, the
  // vector pressure editor, the notebook's pages (picture_closed). The active
  // view is the caller's to change. Nothing for null.
  void close_view(c_view* view);
  // The picture's last view closed; close_view calls it. The application
  // fills it: whatever it keeps of a picture (the notebook's pages) lets go.
  virtual void picture_closed(Pic* picture) = 0;
  // Deletes the closed views, then the closed pictures.
  void delete_closed_views();

  // Canvas size dialog; on OK with any count not 0 adds the margins
  // ("キャンバスサイズ変更失敗" when the picture refuses). Nothing without a
  // picture.
  void canvas_size_dialog(Pic* picture);

  sgui::c_canvas_size_form canvas_size_form;

  // Documents (document_ops.cpp).
  // Saves to the picture's folder and name, or through save_as when it has
  // none; a failure shows "ファイルの保存に失敗しました". False without a picture.
  bool save(Pic* picture);
  bool save_picture(Pic* picture) { return save(picture); }
  // The save dialog "file_dialog" with the picture's name offered; on OK the
  // save, after which the picture takes the chosen folder and name (also for
  // a flat image, which does not mark it saved). False on cancel (no
  // message) or failure (the message).
  bool save_as(Pic* picture);
  // The vector pair of "file_dialog3" with the .kw filter: the layer's strokes
  // saved to a file, or a file's strokes loaded into a new vector layer above
  // the current layer.
  bool save_vector_layer_as(Pic* picture, Layer* layer);
  void load_vector_layer_from(Pic* picture);
  // The save dialog "file_dialog2" with the PNG filter: the layer's own pixels.
  // Both saves report a file they could not write as save and save_as do.
  bool export_layer_png(Pic* picture, Layer* layer);
  // The open dialog "file_dialog", then open_file with the chosen name; null
  // on cancel.
  Pic* open_with_dialog();
  // A new picture of width × height in a new active view, each layer's pixels
  // resampled from the source's layer at the same index, named
  // "<name>のコピー<ext>" in the source's folder and not saved. Nothing
  // without a picture or for a side outside 1 … 30000.
  void duplicate_picture(Pic* picture, int width, int height);

  // The clipboard (clipboard.cpp), opened for the main form's window. Copy
  // and cut replace the clip object with the selected pixels of the current
  // layer (cut clears them with undo) and put them on the clipboard at once
  // as a 24-bit image over white, or 32-bit with alpha; an empty selection
  // puts nothing there after emptying it. Nothing without a picture.
  void copy(Pic* picture);
  void copy_with_alpha(Pic* picture);
  void cut(Pic* picture);
  // A new layer above the current one, made current: the clip object while
  // the clipboard is still the program's, else the clipboard's image (alpha
  // from a 32-bit image when with_alpha is set). Null without a picture, a
  // current layer or an image the paste can read.
  Layer* paste(Pic* picture, bool with_alpha);
  // The clip object's pixels as the clipboard's image: false without a clip,
  // for an empty one, or when memory runs out; "error" for a clip whose
  // bounds disagree. The clipboard must be open.
  bool render_clip_dib24();
  bool render_clip_dib32();

  // The application's file dialogs; build_file_dialog_filters gives the
  // document pair its filters. The "file_dialog3" pair here is the vector
  // layer files' (filters set at each use); the brush pair is c_app0's.
  c_kv_save_dialog save_dialog{"file_dialog"};
  c_kv_open_dialog open_dialog{"file_dialog"};
  c_kv_save_dialog save_dialog2{"file_dialog2"};
  c_kv_save_dialog save_dialog3{"file_dialog3"};
  c_kv_open_dialog open_dialog3{"file_dialog3"};

  // Owned from posting until run.
  std::deque<std::unique_ptr<c_app_message>> app_messages;
  // The one receiver of typed keys, if any; setting one clears the other.
  sgui::TKVSlider* key_input_slider = nullptr;
  c_key_input_receiver* key_input_s_slider = nullptr;

  // The application's key handling (key_routing.h).
  void key_down(WORD key, unsigned shift);
  void key_up(WORD key, unsigned shift);
  // The tool before a tool shortcut switched tools, while that key is held,
  // and when it was pressed (ms); 0 when no tool key is held.
  int held_tool = 0;
  uint32_t held_since = 0;
};

class c_paint_app : public c_app1 {
public:
  c_paint_app();
  ~c_paint_app() override;

  // The start-up sequence, once, right after the application was added to the
  // services: folders and lists (settings included), blend libraries, services,
  // the folder settings, the timer, the start tool, the application's
  // listener, the key window, the window manager, the script host.
  void init(c_services& services, c_app_start start_hooks = {});
  HDC create_compatible_dc() override;
  // Empty hooks called when the program gains or loses activation.
  void on_activate();
  void on_deactivate();

  // One idle step. In this order: the autosave check of the active picture;
  // the queued application messages; while a free transform runs, its update
  // and nothing more; nothing more either while an operation runs on the
  // active picture; the tool state's key polling; the closed views and
  // pictures deleted; then, within a budget of 45 ms (300 ms with the move
  // tool) plus 10: the filter preview, the brush engine, the views of the
  // active picture (the active one first), the plug-ins (told the deadline),
  // the temp-file paging, the sub-view and navigator controls, the active
  // picture's tile packing and layer previews, the selection outline's next
  // band; last the idle handlers and the idle updates of the registered
  // windowed and graphic controls, which share 10 ms (each entry runs only
  // while no more than 10 ms have passed since the first began), and the
  // window manager. Work left clears done, so the step is called again at
  // once. An exception leaves the step (the caller shows it); the next step
  // starts from the beginning.
  void idle(bool& done);
  // Writes an unsaved active picture to the autosave folder (program folder
  // /auto_save) every 30610 minutes, counted from the moment it was last seen
  // saved, and never while the pen hovers over the active view. The file is
  // "auto_save_" + the file name + ".psd" ("auto_save.psd" unnamed), PSD,
  // replaced only once the new one is complete. Nothing for null, while an
  // operation runs, or with the interval 0.
  void auto_save(Pic* picture);
  // The 200 ms timer: while the active view's picture has a selection (no
  // operation running, the game pad not moving the view, no selection tool in
  // the view), restarts the view's selection-outline band once it reached the
  // bottom and advances the redraw stamp, which moves the outline's pattern.
  void on_timer(TObject* sender);
  // Selects a tool: the tool state takes it, the views take its cursor, the
  // active picture's floating selection is committed, the active canvas view
  // takes the tool, and every application listener is told. (The tool box and
  // the option window follow with their subsystems.)
  virtual void set_tool(int tool_id);
  // The cursor for every view: "not allowed" (-18) on a view whose picture's
  // current layer is hidden while the current tool changes layer pixels,
  // unless parameter 30004 allows drawing on hidden layers.
  void set_cursor(int cursor) override;
  // The same test for one view, with the current tool's cursor.
  void update_view_cursor(c_view* view);
  void open_view(Pic* picture, bool no_window = false) override;
  // Command cmd::edit_free_transform: the free transform of the active
  // picture's current layer (free_transform.cpp). A modal window laid over the
  // active main window, with its own view where the active view is, lifts the
  // layer, previews the transform from the idle step and commits it however the
  // window closes; modal_form and running_transform are set while it runs.
  // Nothing without an active picture.
  void free_transform();

  // The Tab key: hides the panel windows, the tool box and the side panels
  // of every main window, or shows them again (windows marked closed stay
  // hidden). Nothing without an active main window.
  void toggle_panels();
  void show_panels();
  void hide_panels();

  // A visible window is hidden and marked closed; a hidden one is shown,
  // unmarked and focused. Nothing for null.
  void toggle_tool_form(TToolForm* form);
  void toggle_all_tool_forms();
  // Layout slots 1..6: the windows' placements and panel sets, the tool box,
  // the main windows and the key window, in "config/layoutN.cfg". A slot's
  // file is read once per run; later loads use what was read (or saved) then.
  void save_layout(int slot);
  void load_layout(int slot);
  // The custom panel dialog's result: the slot named "customN" gets a new
  // window with the panel set, or none for an empty one.
  void apply_custom_panel(const std::string& chosen, const std::string& panels);
  // Where the current tool's options go: the first "tool option" tab of the
  // windows, else the tool-option window.
  TWinControl* get_tool_option_host() const;
  // Window 0's first place, when the layout keeps none: the screen's band
  // between the panel windows of its left and its right half, less room
  // for a desktop bar at the bottom; the whole screen's width when the
  // panels leave less than 400 pixels.
  bool first_main_form_bounds(int& left, int& top, int& width, int& height) const;
  // Puts the tool's option panel (the tool state's; the empty one for a tool
  // without options) into the tool-option host in place of the one shown,
  // while the tool-option window exists.
  void place_tool_option_panel(int tool_id);
  // Folds or unfolds the windows at the top screen edge from the pointer and
  // the left button; only while the program is the active application.
  virtual void update_auto_fold();
  bool side_panels_hidden = false;

  // The dialogs behind commands, each under a modal guard.
  // Custom panel dialog, offering the custom windows' panel sets; on OK
  // apply_custom_panel.
  void create_custom_panel();
  // New canvas dialog: on OK a picture of parameters 20001 x 20002 at the
  // edition's resolution, with the name entered.
  void new_with_dialog();
  // new_canvas with the new-canvas dialog's last width, height and resolution
  // and no name (also the menu's preset sizes): a side of 0 is told, another
  // side outside 1 to 30000 makes nothing without a word.
  void new_with_last_size();
  // Tone curve dialogs on the picture's current layer, its filter active
  // while the dialog runs: commit on OK (one undo record), revert otherwise.
  // Nothing without a picture or a current layer.
  void tone_curve(Pic* picture);
  void tone_curve_hsv(Pic* picture);
  // Selection grow and shrink dialogs on the active picture: the amount
  // entered, at most 50 pixels, grows (shrinks) the selection; a negative
  // amount works the other way.
  void select_expand();
  void select_contract();
  // Either of them on a given picture; nothing without one.
  void select_expand(Pic* picture, bool contract);
  // Save-for-web dialog, then a JPEG or PNG file name (the picture's name
  // without its extension offered), then the image at the dialog's size with
  // quality 90. False without a picture, when a dialog was cancelled or the
  // file was not written.
  bool save_for_web(Pic* picture);

  // The notebook (notebook.h). Opening one first stores the open one's
  // active and last page in the main settings and goes to its active page
  // (saving it when modified, closing its views); then the notebook of the
  // program-folder subfolder of that name (created when missing) shows the
  // page, -1 meaning the page stored under name + ".active_page", and its
  // index.html is written. A name that is no plain folder name opens nothing.
  void open_notebook(const std::string& name, int page);
  // With a notebook open, the page before or after the active one.
  void prev_page();
  void next_page();
  // Start-up in the notebook edition: the notebook named by "active_note"
  // ("book01" by default) at its stored page; "book01" at page 0 without a
  // main settings file.
  void open_start_notebook();
  // The open notebook, or null; its keys are stored and it is deleted at exit.
  std::unique_ptr<c_note> note;
  // The notebook's page that showed the picture forgets it.
  void picture_closed(Pic* picture) override;

  // The dialogs the application keeps, with their last results.
  sgui::c_new_form new_form{edition().grey_mode};
  sgui::c_select_expand_form select_expand_form;
  sgui::c_layer_option_form layer_option_form;
  sgui::c_channel_option_form channel_option_form;
  sgui::c_tone_curve_form tone_curve_form{edition().grey_mode};

  TTimer* timer = nullptr;  // owned
  // The key-assignment window (key_form.h), made at start-up; owned.
  TKeyForm* key_form = nullptr;

private:
  bool initialized_ = false;
};

// The application, or null before start-up and after exit.
c_paint_app* get_app();
// The open of the script and plug-in hosts: the application's
// open_file_untold; null without the application.
Pic* open_file(const std::string& path);

// Adds the application to the services with what it is reached through (mode
// flags, drawing environment, application listeners, the window framework's
// host) and returns it, not yet initialised. start_app runs init next.
c_paint_app* publish_app(c_services& services);
// The application started: publish_app, then init with the hooks.
c_paint_app* start_app(c_services& services, c_app_start start_hooks = {});
// The services without windows or files, for code that needs the application
// but no start-up: publish_app, then create_services. The settings owner, when
// wanted, is added first.
c_paint_app* add_app_services(c_services& services);

// A panel window's Visible; false for null.
bool is_panel_form_visible(TForm* form);

// Whether the clipboard holds an image; its width and height, (0, 0) unless
// it holds an image of 8, 24 or 32 bits the paste can read.
bool clipboard_has_image();
void get_clipboard_image_size(int& width, int& height);

// The global ruler switch (0 none, else the ruler kind); 0 also takes the
// brush engine off its ruler. The application listeners are told.
void set_ruler_enabled(int kind);
int get_ruler_enabled();
// The views take the current tool's cursor; the second only when it differs
// from the one they have.
void update_tool_cursor();
void update_tool_cursor_if_changed();
// The show-selection setting (parameter 30403); switched off, every view
// redraws at once without the selection outline.
void set_select_show(bool on);
// The application's modal hook.
void app_on_modal(bool flag);

// Every view's transform change reaches here (through the views' host): the
// registered navigator views that track the view erase and redraw their
// frames, every navigator listener is told, and the view's mirrored companion
// follows it, or is forgotten when it is no longer an open view. (The sub views
// that track the view join with them.)
void on_view_transform_changed(PicView* view);

}  // namespace paint

#include "app/paint_app.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/app_access.h"
#include "app/app_hosts.h"
#include "app/services/color_mgr.h"
#include "app/dialog_ops.h"
#include "app/documents/file_dialog_filters.h"
#include "app/keys/key_form.h"
#include "app/windows/vec_prs_form.h"
#include "app/keys/key_presets.h"
#include "app/services/recorder_link.h"
#include "app/services/size_text.h"
#include "app/services/message_box.h"
#include "app/app_impl.h"
#include "app/services/brush_size_steps.h"
#include "app/ports/navi_ui.h"
#include "app/services/sounds.h"
#include "app/services/zoom_steps.h"
#include "app/pictures.h"
#include "app/ports/ui_link.h"
#include "app/windows/progress_window.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/edition.h"
#include "base/ids/cmd_ids.h"
#include "canvas/canvas_window.h"
#include "canvas/game_pad.h"
#include "canvas/view_handle.h"
#include "base/files/atomic_file.h"
#include "base/files/stream.h"
#include "base/settings/config_file.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_registry.h"
#include "base/settings/recent_limit.h"
#include "base/settings/save_options.h"
#include "formats/image_export.h"
#include "base/services.h"
#include "base/files/stale_temps.h"
#include "base/text/string_list.h"
#include "base/task_mgr.h"
#include "base/settings/tool_params.h"
#include "brush/ports/app_listener.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_engine_replay.h"
#include "brush/engine/brush_engine_source.h"
#include "brush/record/brush_mgr.h"
#include "brush/engine/stroke_brush.h"
#include "picture/blend_funcs.h"
#include "picture/edits/filter.h"
#include "picture/ports/mode_flags.h"
#include "picture/ports/paint_env.h"
#include "picture/pic.h"
#include "picture/edits/filter.h"
#include "picture/layer.h"
#include "picture/ports/plugin_notify.h"
#include "formats/psd_saver.h"
#include "tools/tool_ids.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/gui/loop.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "picture/undo/temp_files.h"
#include "picture/undo/undo_settings.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/gdi.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/resources.h"
#include "platform/gui/vcl/stdctrls.h"
#include "picture/image_object.h"
#include "raster/tiles/services.h"
#include "sgui/app_message.h"
#include "sgui/dialogs/create_custom_form.h"
#include "sgui/dialogs/save_web_form.h"
#include "sgui/ports/idle_handler.h"
#include "sgui/modal_guard.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"
#include "tools/tool_cursor.h"
#include "tools/tool_data.h"
#include "tools/tool_host.h"
#include "view/navi_view.h"
#include "view/pic_view.h"
#include "view/view_host.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"
#include "canvas/canvas_view_values.h"

namespace paint {

namespace {

// The idle handlers and control updates share this much of each step.
constexpr std::uint32_t kControlIdleMs = 10;
constexpr int kIdleBudgetMs = 45;
constexpr int kMoveToolIdleBudgetMs = 300;
constexpr int kMoveTool = 4;
constexpr unsigned kTimerMs = 200;
// Minutes between autosaves; 0 is off.
constexpr int kAutoSaveParam = 30610;
// The tool selected at start when the main settings hold none: the brush. A
// stored id beyond the tools' ids is held to them.
constexpr int kStartToolParam = 10001;
constexpr int kStartToolDefault = 2;
constexpr int kSelectShowParam = 30403;

std::string config_path(const char* name) { return get_kv_dir() + "/config/" + name; }

// A list from a file of the config folder, or null when there is no file.
std::unique_ptr<c_string_list> load_list_if_present(const char* name) {
  const std::string path = config_path(name);
  if (!FileExists(path)) return nullptr;
  auto list = std::make_unique<c_string_list>();
  list->load_from_file(path);
  return list;
}

// Where saves of the user's documents write: beside the recent files, and
// in the backup folder when one is set. Each folder once.
std::vector<std::string> document_folders(const c_string_list& recent) {
  std::vector<std::string> folders;
  for (int i = 0; i < recent.count(); ++i) folders.push_back(ExtractFileDir(recent.get(i)));
  folders.push_back(get_bak_file_folder());
  std::sort(folders.begin(), folders.end());
  folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
  std::erase_if(folders, [](const std::string& folder) { return folder.empty() || !DirectoryExists(folder); });
  return folders;
}

std::unique_ptr<TBitmap> load_folder_bitmap(const char* name) {
  auto bitmap = std::make_unique<TBitmap>();
  vcl::load_resource_bitmap(name, *bitmap);
  // The rows draw it over their own white: its background colour stays out.
  bitmap->Transparent = true;
  return bitmap;
}

// Adds the service unless one of its type is there already.
template <class T, class... A>
T* add_once(c_services& services, A&&... args) {
  if (T* there = services.find<T>()) return there;
  return services.add(std::make_unique<T>(std::forward<A>(args)...));
}

// The global ruler switch (0 none, else the ruler kind).
int ruler_enabled = 0;

// The autosave's file name: "auto_save.psd" for an unnamed picture, else
// "auto_save_" + the name, with ".psd" added unless the name ends so in any
// case, so that the program can open what it wrote.
std::string auto_save_name(const std::string& name) {
  if (name.empty()) return "auto_save.psd";
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  for (char& c : ext) c = char(std::tolower((unsigned char)c));
  return "auto_save_" + name + (ext == ".psd" ? "" : ".psd");
}

// Runs fn on the entries of a list that may change while it runs, while the
// shared time allows; false when it stopped for time.
template <class T, class F>
bool run_while_time_allows(std::vector<T*>& list, std::uint32_t start, F fn) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (timeGetTime() - start > kControlIdleMs) return false;
    fn(list[i]);
  }
  return true;
}

}  // namespace

// --- CApp ------------------------------------------------------------------------

CApp::~CApp() {
  delete folder_open_bitmap;
  delete folder_close_bitmap;
}

// The panel windows that hear notices come with the panels.
void CApp::send_notice(const std::string&, void*, int) {}

// --- c_app0 -----------------------------------------------------------------------

c_app0::c_app0() = default;

c_app0::~c_app0() {
  record("exit sound");
  play_sound_sync("korvelpaintsyuryou");

  // The settings owner writes its files as it goes. Its stores stay among the
  // services, so the recent-file limit below is still read from them.
  if (c_services* s = get_services(); s && s->find<c_param_registry>()) {
    record("settings");
    s->remove<c_param_registry>();
  }

  if (recent_files) {
    record("recent files");
    const int limit = get_recent_limit();
    while (recent_files->count() > 0 && recent_files->count() > limit) recent_files->list()->Delete(0);
    try {
      ForceDirectories(get_kv_dir() + "/config");
      c_atomic_file file(config_path("recent_files.txt"));
      const std::string text = recent_files->get_text();
      file.stream().write(text.data(), int(text.size()));
      file.commit();
    } catch (const std::exception& e) {
      dputs(std::string("recent_files.txt not written: ") + e.what());
    }
  }
}

void c_app0::init_folders_and_lists(c_services& services) {
  record("folder bitmaps");
  folder_open_bitmap = load_folder_bitmap("folder_open").release();
  folder_close_bitmap = load_folder_bitmap("folder_close").release();
  record("config folder");
  const std::string config_dir = get_kv_dir() + "/config";
  if (!DirectoryExists(config_dir)) ForceDirectories(config_dir);
  // Settings and autosaves whose save was killed left their temporary files.
  for (const char* folder : {"/config", "/kvconfig", "/auto_save"}) remove_stale_temps(get_kv_dir() + folder);
  record("zoom list");
  zoom_list = load_zoom_list();
  record("brush sizes");
  brush_sizes = load_brush_size_list();
  record("recent files");
  recent_files = load_list_if_present("recent_files.txt");
  if (!recent_files) recent_files = std::make_unique<c_string_list>();
  record("book list");
  book_list = load_list_if_present("books.txt");
  if (start.create_settings) {
    record("settings");
    start.create_settings(services);
  }
  // Saves of documents killed on the way left theirs: those of a kv7 that
  // is gone go now, not at the next save in the same folder.
  record("document temporary files");
  for (const std::string& folder : document_folders(*recent_files)) remove_stale_temps(folder);
  record("start sound");
  play_sound("korvelpaintkidou");
}

void c_app0::create_services(c_services& services) {
  record("tool state");
  c_tool_data* tools = add_once<c_tool_data>(services);
  if (tools->key_bindings.empty()) tools->create_option_objects(start.make_tool_option);
  record("colour manager");
  if (!services.find<c_color_mgr>()) services.add<c_color_mgr>(std::make_unique<ColorMgr>());
  record("brush manager");
  if (!services.find<c_brush_mgr>()) {
    c_brush_mgr* brushes = services.add(std::make_unique<c_brush_mgr>());
    brushes->on_file_error = [](const std::string& text) { message_box(text, MB_OK); };
    brushes->load_all();
  }
  record("tile managers");
  if (!services.find<TileMgr>()) add_raster_services(services);
  record("temp files");
  if (!services.find<c_temp_files>()) add_undo_services(services);
  record("brush engine");
  add_once<BrushEngine>(services);
  // The picture replays vector strokes through the engine it finds here.
  if (!services.find<c_cbrush_engine_source>())
    services.add<c_cbrush_engine_source>(std::make_unique<c_brush_engine_source>());
  // The stroke-opacity merge reads the current brush through it.
  if (!services.find<c_stroke_brush>()) add_stroke_brush(services);
  // The drawing recorder plays its log back through the engine it finds here.
  if (!services.find<c_anime_replay_engine>())
    services.add<c_anime_replay_engine>(std::make_unique<c_brush_engine_replay>());
  record("key presets");
  load_key_presets(services);
}

void c_app0::create_app_impl() {
  app_impl = std::make_unique<c_app_impl>(this);
  if (BrushEngine* engine = get_brush_engine()) {
    const Rgb c = get_select_color();
    engine->set_color(c.r | c.g << 8 | c.b << 16);
  }
}

void c_app0::add_recent_file(const std::string& path) {
  if (edition().notebook_mode) return;
  if (!recent_files) recent_files = std::make_unique<c_string_list>();
  const int old = recent_files->index_of(path);
  if (old >= 0) recent_files->list()->Delete(old);
  recent_files->add(path);
}

void c_app0::set_cursor(int) {}

void c_app0::on_modal(bool) {}

void c_app0::notify_tool_mode_changed(int tool_id, int kind) {
  if (c_app_listeners* l = get_app_listeners()) l->tool_mode_changed(tool_id, kind);
}

void c_app0::notify_ruler_enabled(bool enabled) {
  if (c_app_listeners* l = get_app_listeners()) l->ruler_enabled_changed(enabled);
}

void c_app0::notify_ruler_changed() {
  if (c_app_listeners* l = get_app_listeners()) l->ruler_changed();
}

// --- c_app1 -----------------------------------------------------------------------

c_app1::~c_app1() = default;

TForm* c_app1::get_panel_form(int id) const {
  switch (id) {
    case cmd::window_brush: return brush_form;
    case cmd::window_layer: return layer_form;
    case cmd::window_color: return color_form;
    case cmd::window_navigator: return navi_form;
    case cmd::window_brush_set: return brush_set_form;
    case cmd::window_tool_option: return tool_option_form;
    case cmd::window_unused_form: return unused_form;
    case cmd::window_custom_1:
    case cmd::window_custom_2:
    case cmd::window_custom_3:
    case cmd::window_custom_4: return custom_forms[id - cmd::window_custom_1 + 1];
    case cmd::window_panel_1: return panel1_form;
    case cmd::window_panel_2: return panel2_form;
    case cmd::window_layer_view: return lview_form;
    case cmd::window_plus_form_0:
    case cmd::window_plus_form_1:
    case cmd::window_plus_form_2: return plus_forms[id - cmd::window_plus_form_0];
    default: return nullptr;
  }
}

void c_app1::run_app_messages() {
  while (!app_messages.empty()) {
    std::unique_ptr<c_app_message> m = std::move(app_messages.front());
    app_messages.pop_front();
    m->run();
  }
}

void c_app1::canvas_size_dialog(Pic* picture) {
  if (!picture) return;
  c_modal_topmost modal;
  if (canvas_size_form.run() != 1) return;
  const sgui::c_canvas_size_form& f = canvas_size_form;
  if (f.left == 0 && f.top == 0 && f.right == 0 && f.bottom == 0) return;
  if (!picture->add_margins(f.left, f.top, f.right, f.bottom)) message_box("キャンバスサイズ変更失敗", MB_OK);
}

// --- c_paint_app ------------------------------------------------------------------

c_paint_app::c_paint_app() { zoom_list = load_zoom_list(); }

void c_paint_app::init(c_services& services, c_app_start start_hooks) {
  if (initialized_) return;
  initialized_ = true;
  start = std::move(start_hooks);

  init_folders_and_lists(services);
  record("blend libraries");
  add_once<c_blend_funcs>(services)->load_blend_dlls(get_kv_dir() + "/plugin/blend");
  // A game-pad library is optional; without one the pad does nothing.
  load_xinput_plugin();
  record("file dialog filters");
  build_file_dialog_filters(this);
  create_services(services);
  record("icons");
  app_resource.load_icons();

  if (c_config_file* main = get_config_file()) {
    record("folder settings");
    bitmap_folder = main->get_string("bitmap_folder", "/");
    texture_folder = main->get_string("texture_folder", "/");
  }
  record("vector pressure window");
  create_vec_prs_form();
  // Windows need the window system; a process without it has none.
  record("panel windows");
  if (gui_is_running()) create_panel_forms();
  record("timer");
  timer = new TTimer(nullptr);
  timer->SetInterval(kTimerMs);
  timer->OnTimer = [this](TObject* sender) { on_timer(sender); };

  record("start tool");
  if (c_config_file* main = get_config_file())
    set_tool(main->get_int_in(tool_param_key(kStartToolParam), kStartToolDefault, tool_hand, tool_zoom_out));
  else
    set_tool(get_current_tool_id());
  record("app impl");
  create_app_impl();
  record("key form");
  key_form = new TKeyForm(nullptr);
  if (start.create_ui_mgr) {
    record("ui manager");
    start.create_ui_mgr();
  }
  if (edition().notebook_mode) {
    record("notebook");
    open_start_notebook();
  }
  // Last, so that the start-up script meets a complete application.
  if (start.create_script_host) {
    record("script host");
    start.create_script_host();
  }
}

c_paint_app::~c_paint_app() {
  c_services* services = get_services();
  if (initialized_) unload_xinput_plugin();
  if (initialized_ && start.delete_script_host) {
    record("delete script host");
    start.delete_script_host();
  }
  if (initialized_ && start.destroy_ui_mgr) {
    record("destroy ui manager");
    start.destroy_ui_mgr();
  }
  if (timer) {
    record("delete timer");
    delete timer;
    timer = nullptr;
  }
  if (initialized_) {
    if (c_config_file* main = get_config_file()) {
      record("store settings");
      if (c_tool_data* t = get_tool_data()) main->set_int(tool_param_key(kStartToolParam), t->tool_id);
      main->set_string("texture_folder", texture_folder);
      main->set_string("bitmap_folder", bitmap_folder);
      if (note) {
        main->set_string("active_note", note->name);
        main->set_int(note->name + ".active_page", note->active_page);
        main->set_int(note->name + ".last_page", note->last_page);
      }
    }
  }
  note.reset();
  if (services) {
    record("delete tool state");
    services->remove<c_tool_data>();
  }
  if (key_form) {
    record("key form placement");
    if (c_layout_config* layout = get_layout_config_file()) save_key_form_placement(key_form, *layout);
    delete key_form;
    key_form = nullptr;
  }
  destroy_vec_prs_form();
  if (!services) return;
  record("delete panel windows");
  destroy_panel_forms();
  if (!views.empty() || !pictures.empty()) record("delete views and pictures");
  active_view = nullptr;
  for (c_view* v : views) views_to_delete.push_back(v);
  views.clear();
  for (Pic* p : pictures) pictures_to_delete.push_back(p);
  pictures.clear();
  delete_closed_views();

  record("release services");
  save_key_presets(*services);
  clip_object.reset();  // its tiles come from the tile manager
  services->remove<c_temp_files>();
  services->remove<c_cbrush_engine_source>();
  services->remove<c_stroke_brush>();
  services->remove<c_anime_replay_engine>();
  services->remove<BrushEngine>();
  services->remove<c_brush_mgr>();
  services->remove<ScTileMgr>();
  services->remove<TileMgr>();
  services->remove<c_color_mgr>();
  app_impl.reset();

  record("blend libraries");
  if (c_blend_funcs* blend = services->find<c_blend_funcs>()) blend->dlls.clear();
  delete_task_mgr();
  services->remove<c_blend_funcs>();
}

HDC c_paint_app::create_compatible_dc() {
  HDC reference = start.main_form_dc ? start.main_form_dc() : nullptr;
  return CreateCompatibleDC(reference);
}

void c_paint_app::on_activate() {}

void c_paint_app::on_deactivate() {}

void c_paint_app::idle(bool& done) {
  Pic* picture = get_active_pic();
  auto_save(picture);
  run_app_messages();
  if (running_transform) {
    running_transform->idle_update(done);
    return;
  }

  if (tool_box_form) tool_box_form->IdleUpdate();

  const std::uint32_t t0 = timeGetTime();
  // While an operation runs on the active picture, closed views and pictures
  // stay: the operation may still hold them.
  if (picture && pic_operation_running(picture)) return;
  if (c_tool_data* tools = get_tool_data()) tools->idle();
  delete_closed_views();

  int budget = get_current_tool_id() == kMoveTool ? kMoveToolIdleBudgetMs : kIdleBudgetMs;
  if (active_filter) active_filter->preview_step(budget, done);
  budget += 10;
  const std::uint32_t deadline = timeGetTime() + std::uint32_t(budget);

  if (get_brush_engine()) brush_engine_idle_update();
  // The active view first, then every view of its picture (the active one a
  // second time).
  if (active_view) {
    active_view->idle(&budget, &done);
    CPicture* shown = active_view->get_pic();
    for (c_view* v : std::vector<c_view*>(views))
      if (budget > 0 && active_view && v->get_pic() == shown) v->idle(&budget, &done);
    // While the game-pad moves the view the idle step runs again at once.
    if (game_pad_in_motion()) done = false;
  }
  notify_plugins_idle(int32_t(deadline));
  if (c_temp_files* temp = get_temp_files()) temp->idle_page_out(budget, done);
  for (c_view_ctrl* c : std::vector<c_view_ctrl*>(sub_view_ctrls))
    if (int32_t(timeGetTime() - deadline) < 0 && c->has_window()) c->Idle(budget, done);
  for (c_view_ctrl* c : std::vector<c_view_ctrl*>(navi_ctrls))
    if (budget > 0 && c->has_window()) c->Idle(budget, done);

  picture = get_active_pic();
  if (picture) {
    pic_compress_idle(picture, t0 + 100);
    if (budget > 0) pic_update_layer_previews(picture, budget, done, 2);
  }
  // The selection outline's next band, while the program is in front.
  if (PicView* canvas = get_active_pic_view(); canvas && Application && Application->Active()) {
    if (canvas->outline_band_row < canvas->client_height) canvas->redraw_next_band(redraw_stamp);
    if (canvas->outline_band_row < canvas->client_height) done = false;
  }

  // The layer window's buttons and the navigators' follow the commands'
  // enabled states; the navigators only while budget is left.
  if (layer_form && layer_form->main_panel) layer_form->main_panel->update_state();
  for (TToolForm* form : std::vector<TToolForm*>(tool_forms))
    if (budget > 0 && form->navi_panel) form->navi_panel->update_state();

  const std::uint32_t t3 = timeGetTime();
  bool in_time = run_while_time_allows(idle_handlers, t3, [&](c_idle_handler* h) {
    if (h->kind == 3) h->run(budget, done);
  });
  in_time = in_time && run_while_time_allows(idle_controls, t3, [](sgui::TWinControl2* c) { c->IdleUpdate(); });
  in_time = in_time &&
            run_while_time_allows(idle_graphic_controls, t3, [](sgui::TGraphicControl2* c) { c->IdleUpdate(); });
  if (!in_time) done = false;

  update_auto_fold();
  if (c_ui_link* ui = get_ui_link()) ui->idle(budget, done);
  // Closed windows and detached controls go last, outside every event.
  ui_mgr_idle();
  // A closed layer view is made anew when opened again.
  if (lview_form && lview_form->closed && !lview_form->Visible()) {
    std::erase(tool_forms, lview_form);
    delete lview_form;
    lview_form = nullptr;
  }
}

void c_paint_app::auto_save(Pic* picture) {
  // An open free transform holds the lifted pixels outside their layer until
  // it commits: a file written now would miss them.
  if (!picture || pic_operation_running(picture) || running_transform) return;
  const int interval = get_param_int(kAutoSaveParam);
  if (interval <= 0) return;
  const std::uint32_t now = timeGetTime();
  // The interval counts from the last moment the picture was seen saved.
  std::uint32_t& last = last_auto_save[picture];
  if (pic_is_saved(picture)) {
    last = now;
    return;
  }
  if (CanvasView* canvas = get_canvas_view(active_view); canvas && canvas->pen_in_proximity) return;
  if (now - last <= std::uint32_t(interval) * 60000u) return;
  last = now;

  const std::string folder = get_kv_dir() + "/auto_save";
  if (!DirectoryExists(folder)) ForceDirectories(folder);
  c_atomic_file file(folder + "/" + auto_save_name(picture->name));
  // A floating selection is written dropped into its layers and stays
  // floating in the picture, whose history is not touched.
  if (!save_psd(picture, &file.stream())) {
    dputs("auto save failed");
    return;  // the older autosave stays
  }
  file.commit();
  dputs("saved");
}

void c_paint_app::on_timer(TObject*) {
  Pic* picture = c_view_picture(active_view);
  PicView* canvas = active_view ? active_view->get_canvas_view() : nullptr;
  // While the game pad moves the view it is drawn the quick way each idle
  // step; the outline's pattern waits until it stands still.
  if (!picture || !canvas || pic_operation_running(picture) || !picture->has_selection || game_pad_in_motion() ||
      is_selection_op(uint16_t(canvas->tool_id)))
    return;
  if (canvas->outline_band_row >= canvas->client_height) canvas->outline_band_row = 0;
  ++redraw_stamp;
}

void c_paint_app::set_tool(int tool_id) {
  if (c_tool_data* t = get_tool_data()) t->set_tool(int16_t(tool_id));
  set_cursor(tool_cursor_id(tool_id));
  // Selecting any tool drops a floating selection into its layer first.
  if (Pic* picture = get_active_pic()) picture->commit_float();
  if (PicView* view = get_active_pic_view()) view->set_tool_id(tool_id);
  if (c_app_listeners* l = get_app_listeners()) l->tool_changed(tool_id);
  if (tool_box_form) tool_box_form->SelectToolButton(tool_id);
  place_tool_option_panel(tool_id);
}

void c_paint_app::toggle_panels() {
  // The key reaches here from panel windows too; with no document window in
  // front there is nothing to make room for.
  if (!has_active_main_form()) return;
  if (side_panels_hidden)
    show_panels();
  else
    hide_panels();
}

void c_paint_app::show_panels() {
  side_panels_hidden = false;
  for (TToolForm* f : tool_forms)
    if (!f->closed) f->Show();
  if (tool_box_form) tool_box_form->Show();
  if (c_ui_mgr* m = get_ui_mgr()) m->show_panels();
}

void c_paint_app::hide_panels() {
  side_panels_hidden = true;
  for (TToolForm* f : tool_forms) f->Hide();
  if (tool_box_form) tool_box_form->Hide();
  if (c_ui_mgr* m = get_ui_mgr()) m->hide_panels();
}
void c_paint_app::create_custom_panel() {
  c_modal_topmost modal;
  sgui::c_create_custom_form dialog(edition().notebook_mode);
  for (int i = 1; i <= 4; ++i)
    if (custom_forms[i]) {
      dialog.panel_exists[i - 1] = true;
      dialog.panel_contents[i - 1] = custom_forms[i]->panel_set;
    }
  if (dialog.run() == 1) apply_custom_panel(dialog.chosen_panel, dialog.contents);
}
void c_paint_app::new_with_dialog() {
  c_modal_topmost modal;
  if (new_form.run() != 1) return;
  new_canvas(get_param_int(20001), get_param_int(20002), get_param_double(new_form.resolution_param()),
             new_form.name);
}

c_set_active_filter::c_set_active_filter(Filter* filter) {
  if (c_paint_app* app = get_app()) app->active_filter = filter;
}

c_set_active_filter::~c_set_active_filter() {
  if (c_paint_app* app = get_app()) app->active_filter = nullptr;
}

namespace {

// The filter is previewed while the dialog runs; OK keeps the result as one
// undo step, anything else puts the layer back as it was.
template <class filter_kind, class run_dialog>
void run_filter_dialog(Pic* picture, run_dialog run) {
  Layer* layer = picture ? picture->current_layer : nullptr;
  if (!layer) return;
  filter_kind filter(layer);
  c_set_active_filter active(&filter);
  c_modal_topmost modal;
  if (run(&filter) == 1)
    filter.commit();
  else
    filter.revert();
}

}  // namespace

void c_paint_app::tone_curve(Pic* picture) {
  run_filter_dialog<Filter>(picture, [this](Filter* f) { return tone_curve_form.run(f); });
}

void c_paint_app::tone_curve_hsv(Pic* picture) {
  run_filter_dialog<c_filter_hsv>(picture, [this](c_filter_hsv* f) { return tone_curve_form.run_hsv(f); });
}
namespace {

// Grows the selection by n pixels (shrinks it for negative n), at most 50 at
// a time (64-bit, so that negating the most negative int stays defined).
void grow_selection(Pic* picture, long long n) {
  constexpr long long kMaxStep = 50;
  if (n > 0) picture->expand_selection(int(std::min(n, kMaxStep)));
  else if (n < 0) picture->contract_selection(int(std::min(-n, kMaxStep)));
}

}  // namespace

void c_paint_app::select_expand() { select_expand(get_active_pic(), false); }

void c_paint_app::select_contract() { select_expand(get_active_pic(), true); }

void c_paint_app::select_expand(Pic* picture, bool contract) {
  if (!picture) return;
  c_modal_topmost modal;
  sgui::c_select_expand_form& f = select_expand_form;
  if ((contract ? f.run_contract() : f.run_expand()) == 1) grow_selection(picture, contract ? -(long long)f.amount : f.amount);
}

bool c_paint_app::save_for_web(Pic* picture) {
  if (!picture) return false;
  c_modal_topmost modal;
  sgui::c_save_web_form dialog;
  if (dialog.run(picture) != 1) return false;
  save_dialog2.set_filter("jpgﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png");
  save_dialog2.set_default_ext("jpg");
  if (!save_dialog2.execute(remove_file_ext(picture->name))) return false;
  return save_picture_image(save_dialog2.get_file_name(), picture, dialog.width, dialog.height, 90) != 0;
}

// --- access -----------------------------------------------------------------------

c_paint_app* get_app() {
  c_services* s = get_services();
  return s ? s->find<c_paint_app>() : nullptr;
}

c_paint_app* publish_app(c_services& services) {
  add_once<c_mode_flags>(services);
  add_once<c_app_listeners>(services);
  if (!services.find<c_paint_env>()) services.add<c_paint_env>(make_app_paint_env());
  if (!services.find<c_tool_host>()) services.add<c_tool_host>(make_app_tool_host());
  c_paint_app* app = services.add(std::make_unique<c_paint_app>());
  if (!services.find<c_sgui_host>()) services.add<c_sgui_host>(make_app_sgui_host());
  install_recorder_link();
  if (!services.find<c_view_host>()) services.add<c_view_host>(make_app_view_host());
  if (!services.find<c_view_values>()) services.add<c_view_values>(std::make_unique<c_canvas_view_values>());
  // The readers' progress windows, where there are windows at all.
  if (gui_is_running() && !services.find<c_progress_ui>()) services.add<c_progress_ui>(make_progress_ui());
  return app;
}

c_paint_app* start_app(c_services& services, c_app_start start_hooks) {
  c_paint_app* app = publish_app(services);
  app->init(services, std::move(start_hooks));
  return app;
}

c_paint_app* add_app_services(c_services& services) {
  c_paint_app* app = publish_app(services);
  app->create_services(services);
  return app;
}

void set_ruler_enabled(int kind) {
  ruler_enabled = kind;
  // No ruler: strokes stop snapping to the one defined last.
  if (BrushEngine* engine = get_brush_engine(); engine && kind == 0) engine->ruler_mode = 0;
  // The ruler panel's kind setting holds the current kind too.
  if (c_param_registry* r = get_param_registry(); r && r->find_i_param(30501)) r->set_param_double(30501, kind);
  if (c_paint_app* a = get_app()) a->notify_ruler_enabled(kind != 0);
}

int get_ruler_enabled() { return ruler_enabled; }

void update_tool_cursor() {
  if (c_paint_app* a = get_app()) a->set_cursor(tool_cursor_id(get_current_tool_id()));
}

void update_tool_cursor_if_changed() {
  c_paint_app* a = get_app();
  if (!a) return;
  const int cursor = tool_cursor_id(get_current_tool_id());
  if (cursor != a->current_cursor) a->set_cursor(cursor);
}

void set_select_show(bool on) {
  if (c_param_registry* r = get_param_registry(); r && r->find_b_param(kSelectShowParam))
    r->set_param_bool(kSelectShowParam, on);
  if (on) return;  // the outline timer draws the ants again
  // The ants lie in the views' buffers: every view draws all its tiles again
  // without them, or they would stay frozen on screen until a scroll.
  if (c_paint_app* a = get_app())
    for (c_view* v : a->views)
      if (CanvasView* cv = v->get_canvas_view()) cv->redraw();
}

void app_on_modal(bool flag) {
  if (c_paint_app* a = get_app()) a->on_modal(flag);
}

void add_navi_ui(c_navi_ui* listener) {
  if (c_paint_app* a = get_app(); a && listener) a->navi_uis.push_back(listener);
}

void remove_navi_ui(c_navi_ui* listener) {
  if (c_paint_app* a = get_app()) std::erase(a->navi_uis, listener);
}

void add_navi_ctrl(c_view_ctrl* control) {
  if (c_paint_app* a = get_app(); a && control) a->navi_ctrls.push_back(control);
}

void remove_navi_ctrl(c_view_ctrl* control) {
  if (c_paint_app* a = get_app()) std::erase(a->navi_ctrls, control);
}

void add_sub_view_ctrl(c_view_ctrl* control) {
  if (c_paint_app* a = get_app(); a && control) a->sub_view_ctrls.push_back(control);
}

void remove_sub_view_ctrl(c_view_ctrl* control) {
  if (c_paint_app* a = get_app()) std::erase(a->sub_view_ctrls, control);
}

void add_navi_view(NaviView* view) {
  if (c_paint_app* a = get_app(); a && view) a->navi_views.push_back(view);
}

void remove_navi_view(NaviView* view) {
  if (c_paint_app* a = get_app()) std::erase(a->navi_views, view);
}

}  // namespace paint

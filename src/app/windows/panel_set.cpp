// The application's panel windows: which exist, when they are made, shown,
// hidden and freed, the custom panel sets and the six layout slots.
#include <algorithm>

#include "app/keys/key_form.h"
#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/settings/config_file.h"
#include "base/settings/layout_config.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gui/input.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/ui_mgr.h"

namespace paint {

namespace {

// A form with no entry counts as closed, so an empty store opens none of the forms tested with
// this.
bool closed_in(c_config_file* store, const std::string& name) {
  return config_get_int(store, name + ".closed", 1) != 0;
}

std::string layout_path(int slot) { return get_kv_dir() + "/config/layout" + std::to_string(slot) + ".cfg"; }

std::string custom_name(int i) { return "custom" + std::to_string(i); }

}  // namespace

bool is_panel_form_visible(TForm* form) { return form && form->Visible(); }

// --- opening ----------------------------------------------------------------------

namespace {

// Builds and lists the form only while its field is null, so calling an open method twice neither
// makes a second window nor lists one twice. The field is a reference, filled in before the form
// joins the list.
void open_form(std::vector<TToolForm*>& list, TToolForm*& field, TToolForm* (*build)()) {
  if (field) return;
  field = build();
  list.push_back(field);
}

}  // namespace

void c_app0::open_layer_form() { open_form(tool_forms, layer_form, create_layer_form); }
void c_app0::open_brush_form() { open_form(tool_forms, brush_form, create_brush_form); }
void c_app0::open_color_form() { open_form(tool_forms, color_form, create_color_form); }
void c_app0::open_navi_form() { open_form(tool_forms, navi_form, create_navi_form); }
void c_app0::open_lview_form() { open_form(tool_forms, lview_form, create_lview_form); }
void c_app0::open_panel1_form() { open_form(tool_forms, panel1_form, create_panel1_form); }
void c_app0::open_panel2_form() { open_form(tool_forms, panel2_form, create_panel2_form); }

void c_app0::open_plus_form(int index) {
  if (index < 0 || index > 2 || plus_forms[index]) return;
  plus_forms[index] = create_plugin_panel_form(index);
  tool_forms.push_back(plus_forms[index]);
}

// Opens what the store marks as open but closes nothing: a form already up stays, which lets
// load_layout call this on a running program. Placement is not applied here; load_layout does that
// afterwards through LoadConfig.
void c_app0::restore_panel_forms(c_config_file* store) {
  if (!closed_in(store, "brush_form")) open_brush_form();
  if (!closed_in(store, "layer_form")) open_layer_form();
  if (!closed_in(store, "color_form")) open_color_form();
  if (!closed_in(store, "navi_form")) open_navi_form();
  if (!closed_in(store, "パネル1")) open_panel1_form();
  if (!closed_in(store, "s2")) open_panel2_form();
  for (int i = 0; i < 3; ++i)
    if (!closed_in(store, "plus_form" + std::to_string(i))) open_plus_form(i);
  if (!closed_in(store, "lview_form")) open_lview_form();
}

void c_app0::create_panel_forms() {
  tool_box_form = new TToolBoxForm(nullptr);
  tool_box_form->Show();
  c_config_file* layout = get_layout_config_file();
  restore_panel_forms(layout);
  brush_set_form = create_brush_set_form();
  tool_option_form = create_tool_option_form();
  for (int i = 0; i < 5; ++i) {
    const std::string panels = config_get_string(layout, custom_name(i) + ".panels", "");
    if (panels.empty()) continue;
    custom_forms[i] = create_panel_set_form(custom_name(i), panels);
    custom_forms[i]->custom_index = i;
    tool_forms.push_back(custom_forms[i]);
  }
  tool_forms.push_back(brush_set_form);
  tool_forms.push_back(tool_option_form);
}

// The window leaves the list and the screen but is not deleted: it lives on in retired_forms until
// destroy_panel_forms, so code still running in it or holding its pointer keeps a valid object
// until then.
void c_app0::retire_form(TToolForm* form) {
  std::erase(tool_forms, form);
  form->Hide();
  retired_forms.push_back(form);
}

void c_app0::destroy_panel_forms() {
  // The tool state owns the option panel a window shows: it leaves first.
  if (tool_option_panel && tool_option_panel_alive.Alive()) tool_option_panel->SetParent(nullptr);
  tool_option_panel = nullptr;
  tool_option_panel_alive = TObjectGuard(nullptr);
  // A retired window shares its settings name with its successor: it must
  // not write its old placement over the successor's.
  for (TToolForm* f : retired_forms) {
    f->config_name.clear();
    delete f;
  }
  retired_forms.clear();
  // Takes the pointer by reference and unlists the form before deleting it, so neither tool_forms
  // nor the field keeps a dead address while the other forms go down.
  auto free_form = [this](TToolForm*& f) {
    if (!f) return;
    std::erase(tool_forms, f);
    delete f;
    f = nullptr;
  };
  free_form(lview_form);
  free_form(panel1_form);
  free_form(panel2_form);
  for (TToolForm*& f : plus_forms) free_form(f);
  free_form(color_form);
  free_form(brush_set_form);
  free_form(brush_form);
  free_form(layer_form);
  free_form(navi_form);
  c_config_file* layout = get_layout_config_file();
  for (int i = 0; i < 5; ++i) {
    // The panel set is read before free_form destroys its window. An empty slot writes an empty
    // string, which create_panel_forms skips at the next start.
    config_set_string(layout, custom_name(i) + ".panels", custom_forms[i] ? custom_forms[i]->panel_set : "");
    free_form(custom_forms[i]);
  }
  free_form(tool_option_form);
  delete tool_box_form;
  tool_box_form = nullptr;
  tool_forms.clear();
}

void c_app0::send_notice(const std::string& name, void* data, int value) {
  // Walks a copy, so a handler that opens or retires a form cannot invalidate the loop. A form
  // opened meanwhile misses this notice, and one retired meanwhile may still get it.
  for (TToolForm* f : std::vector<TToolForm*>(tool_forms)) f->ReceiveNotice(name, data, value);
}

// --- showing and hiding -----------------------------------------------------------

void c_paint_app::toggle_tool_form(TToolForm* form) {
  if (!form) return;
  if (form->Visible()) {
    form->Hide();
    form->closed = true;
  } else {
    form->Show();
    form->closed = false;
    form->SetFocus();
  }
}

void c_paint_app::toggle_all_tool_forms() {
  // Each form flips on its own: with some shown and some hidden, the two groups swap.
  for (TToolForm* f : std::vector<TToolForm*>(tool_forms)) toggle_tool_form(f);
}

TWinControl* c_paint_app::get_tool_option_host() const {
  // The first listed form that has a sheet for the options wins; the option window itself is the
  // fallback.
  for (TToolForm* f : tool_forms)
    if (f->tool_option_sheet) return f->tool_option_sheet;
  return tool_option_form;
}

// Finds the free band between the panels on the left and those on the right. A panel belongs to
// the side its middle lies on: on a screen 1920 wide, one at 0 with width 200 moves the left edge
// to 200, one at 1700 with width 220 has its middle at 1810 and moves the right edge to 1700,
// leaving 1500.
bool c_paint_app::first_main_form_bounds(int& left, int& top, int& width, int& height) const {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN), screen_height = GetSystemMetrics(SM_CYSCREEN);
  if (screen_width <= 0 || screen_height <= 0) return false;
  int band_left = 0, band_right = screen_width;
  auto leave_room = [&](TForm* f) {
    if (!f || !f->Visible()) return;
    if (f->Left() + f->Width() / 2 < screen_width / 2)
      band_left = std::max(band_left, f->Left() + f->Width());
    else
      band_right = std::min(band_right, f->Left());
  };
  for (TToolForm* f : tool_forms) leave_room(f);
  leave_room(tool_box_form);
  // Too narrow a band for a canvas: the whole width, the panels over it.
  constexpr int kNarrowestBand = 400;
  if (band_right - band_left < std::min(kNarrowestBand, screen_width)) {
    band_left = 0;
    band_right = screen_width;
  }
  // Room for a desktop bar; a window manager adds the frame.
  constexpr int kBottomRoom = 48;
  left = band_left;
  top = 0;
  width = band_right - band_left;
  // A screen height of 1080 gives 1032; the half takes over below 96, where subtracting the room
  // would leave less.
  height = std::max(screen_height / 2, screen_height - kBottomRoom);
  return true;
}

void c_paint_app::place_tool_option_panel(int tool_id) {
  if (!tool_option_form) return;
  c_tool_data* tools = get_tool_data();
  TPanel* panel = tools ? tools->get_option_panel(tool_id) : nullptr;
  // A panel destroyed elsewhere must be forgotten before the comparison, or SetParent below would
  // be called on a dead object.
  if (!tool_option_panel_alive.Alive()) tool_option_panel = nullptr;
  if (panel == tool_option_panel) return;
  if (tool_option_panel) tool_option_panel->SetParent(nullptr);
  tool_option_panel = panel;
  tool_option_panel_alive = TObjectGuard(panel);
  if (!panel) return;
  panel->SetAlign(alClient);
  panel->SetBevelOuter(bvNone);
  panel->SetParent(get_tool_option_host());
}

// --- custom panel sets --------------------------------------------------------------

void c_paint_app::apply_custom_panel(const std::string& chosen, const std::string& panels) {
  for (int i = 0; i < 5; ++i) {
    if (custom_name(i) != chosen) continue;
    if (TToolForm* old = custom_forms[i]) {
      // Saved before retiring: the successor gets the same settings name, and destroy_panel_forms
      // clears the old window's name so that it writes nothing later.
      save_tool_form_config(old);
      custom_forms[i] = nullptr;
      retire_form(old);
    }
    if (panels.empty()) return;
    TToolForm* form = create_panel_set_form(custom_name(i), panels);
    form->custom_index = i;
    tool_forms.push_back(form);
    custom_forms[i] = form;
    return;
  }
}

// --- layouts ------------------------------------------------------------------------

void c_paint_app::save_layout(int slot) {
  // Slots run from 1 to 6, the stores from 0 to 5. The store stays in memory after saving, so
  // load_layout takes this one without reading the file again.
  if (slot < 1 || slot > 6) return;
  std::unique_ptr<c_config_file>& store = layout_stores[slot - 1];
  if (!store) store = std::make_unique<c_config_file>();
  for (TToolForm* f : tool_forms) f->SaveConfig(store.get());
  if (tool_box_form) tool_box_form->SaveConfig(store.get());
  if (c_ui_mgr* ui = get_ui_mgr()) ui->save_config(store.get());
  if (key_form) save_key_form_placement(key_form, *store);
  ForceDirectories(get_kv_dir() + "/config");
  store->save_text(layout_path(slot));
}

void c_paint_app::load_layout(int slot) {
  if (slot < 1 || slot > 6) return;
  std::unique_ptr<c_config_file>& store = layout_stores[slot - 1];
  // The file is read only on first use; with neither a store nor a file the present layout stays
  // as it is.
  if (!store) {
    const std::string path = layout_path(slot);
    if (!FileExists(path)) return;
    store = std::make_unique<c_config_file>();
    store->load_text(path);
  }
  // Opening comes first, so that the loop below also gives the newly opened forms their settings.
  restore_panel_forms(store.get());
  for (std::size_t i = 0; i < tool_forms.size(); ++i) {
    TToolForm* form = tool_forms[i];
    const std::string panels = store->get_string(form->config_name + ".panels", "");
    // Only a custom window whose stored set is present and different is rebuilt; with no stored
    // set it keeps its panels.
    if (panels != form->panel_set && !panels.empty() && form->custom_index != -1) {
      // A custom window with another panel set is built anew in its place.
      TToolForm* fresh = create_panel_set_form(form->config_name, panels);
      fresh->custom_index = form->custom_index;
      custom_forms[form->custom_index] = fresh;
      // Same as retire_form but without erasing: the new window takes over the entry at i, so the
      // index loop neither skips nor repeats a form.
      form->Hide();
      retired_forms.push_back(form);
      tool_forms[i] = fresh;
      form = fresh;
    }
    form->LoadConfig(store.get());
  }
  if (tool_box_form) tool_box_form->LoadConfig(store.get());
  if (c_ui_mgr* ui = get_ui_mgr()) ui->load_config(store.get());
  if (key_form) load_key_form_placement(key_form, *store);
}

// --- folding ------------------------------------------------------------------------

void c_paint_app::update_auto_fold() {
  if (!Application || !Application->Active()) return;
  POINT mouse{0, 0};
  GetCursorPos(&mouse);
  const bool down = GetKeyState(VK_LBUTTON) < 0;
  for (TToolForm* f : std::vector<TToolForm*>(tool_forms)) f->AutoFold(mouse, down);
}

}  // namespace paint

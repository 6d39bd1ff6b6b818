/*
 * Edits key presets in a small window: a key press picks a preset, and the check boxes and buttons
 * then change it. A press stores the key and the held modifiers, points selected into the shared
 * preset tables and loads the boxes from it. The box handlers and the three capture buttons write
 * straight through that pointer, so an edit takes effect at once with no confirming step. Until a
 * press has picked a preset, they do nothing. The window's placement and visibility are loaded at
 * the end of construction and saved through a separate function.
 */
#include "app/keys/key_form.h"

#include "app/app_access.h"
#include "app/keys/key_presets.h"
#include "app/paint_app.h"
#include "base/settings/config_file.h"
#include "base/settings/layout_config.h"
#include "brush/record/brush_settings_text.h"
#include "brush/ports/color_mgr.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/legacy_text.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/placement.h"
#include "sgui/widgets/check_box.h"

namespace paint {

namespace {


// Loading and saving share this prefix, so a changed value no longer finds placements stored
// earlier.
const char* const kPrefix = "key2_form";
// Whether the window is shown, beside its placement under kPrefix.
const char* const kVisibleKey = "key2_form.visible";
// The client area its controls are laid out in, which a stored size is held
// to.
constexpr SIZE kKeyFormClient{273, 99};

// The buttons share one row: top 69 plus height 22 ends at 91, inside the client height of 99. The
// hint may be empty, which leaves hints off, but not null, since its first character is read.
TSpeedButton* make_button(TKeyForm* form, const char* caption, const char* hint, int left, int width) {
  auto* b = new TSpeedButton(form);
  b->SetParent(form);
  b->SetBounds(left, 69, width, 22);
  b->SetCaption(caption);
  if (*hint) {
    b->Hint = hint;
    b->ShowHint = true;
  }
  return b;
}

// The handler is a member pointer bound to the form, so the form must outlive the box's OnChange.
sgui::TKVCheckBox* make_box(TKeyForm* form, const char* caption, int left, int top, void (TKeyForm::*handler)()) {
  auto* box = new sgui::TKVCheckBox(form);
  box->SetParent(form);
  box->SetBounds(left, top, 100, 20);
  box->SetCaption(caption);
  box->OnChange = [form, handler](TObject*) { (form->*handler)(); };
  return box;
}

struct c_key_name {
  int key;
  const char* name;
};

// Keys whose code does not read as their character: 0x2E is Delete, yet as a byte it would show as
// a full stop. Several codes may share a name, as 0x6E and 190 do.
const c_key_name key_names[] = {
    {0x09, "Tab;"},   {0x08, "Backspace"}, {0x6E, "."},      {190, "."},       {188, ","},         {191, "/"},
    {0x6F, "/"},      {226, "\\"},         {220, "\\"},      {187, ";"},       {186, ":"},         {221, "]"},
    {192, "@"},       {219, "["},          {189, "-"},       {0x6D, "-"},      {222, "^"},         {0x26, "↑"},
    {0x25, "←"},      {0x27, "→"},         {0x28, "↓"},      {0x2D, "Insert"}, {0x2E, "Delete"},   {0x24, "Home"},
    {0x23, "End"},    {0x21, "PageUp"},    {0x22, "PageDown"}, {0x0D, "Enter"}, {0x6B, "+"},       {0x6A, "*"},
};

}  // namespace

std::string key_caption_name(int key) {
  // Numeric pad digits and function keys are computed: 0x65 gives "num5" and 0x74 gives "F5".
  if (key >= 0x60 && key <= 0x69) return std::string("num").append(std::to_string(key - 0x60));
  if (key >= 0x70 && key <= 0x7B) return std::string("F").append(std::to_string(key - 0x70 + 1));
  for (const c_key_name& k : key_names)
    if (k.key == key) return k.name;
  // The character of that byte, as the keyboard's code page reads it.
  const char byte = char(key & 0xFF);
  // A zero low byte, as in 0 or 0x100, gives an empty name instead of a string holding a NUL.
  if (byte == 0) return "";
  return decode_legacy_text(std::string_view(&byte, 1));
}

TKeyForm::TKeyForm(TComponent* owner) : TForm(owner) {
  SetCaption("キー設定2 設定するキーを押してください");
  SetFormStyle(fsStayOnTop);
  SetClientWidth(kKeyFormClient.cx);
  SetClientHeight(kKeyFormClient.cy);
  Font()->SetName("Tahoma");
  // The form sees keys before its focused control does, so a press still picks a preset after a
  // button or box was clicked.
  KeyPreview = true;

  Label1 = new TLabel(this);
  Label1->SetParent(this);
  Label1->SetLeft(8);
  Label1->SetCaption("");
  Label1->SetTop(20);
  set_brush_btn = make_button(this, "ブラシ", "ブラシを設定", 8, 41);
  set_color_btn = make_button(this, "色", "色を設定", 55, 33);
  set_layer_btn = make_button(this, "ﾚｲﾔｰ", "", 94, 43);
  set_brush_btn->OnClick = [this](TObject*) { set_brush_btnClick(); };
  set_color_btn->OnClick = [this](TObject*) { set_color_btnClick(); };
  set_layer_btn->OnClick = [this](TObject*) { set_layer_btnClick(); };

  enabled_check = make_box(this, "有効", 10, 20, &TKeyForm::enabled_changed);
  temporary_check = make_box(this, "一時的に変更", 60, 20, &TKeyForm::temporary_changed);
  brush_check = make_box(this, "ブラシ", 10, 40, &TKeyForm::brush_changed);
  color_check = make_box(this, "色", 60, 40, &TKeyForm::color_changed);
  layer_check = make_box(this, "ﾚｲﾔｰ", 100, 40, &TKeyForm::layer_changed);

  OnKeyDown = [this](TObject*, WORD& key, TShiftState) { FormKeyDown(key); };
  OnKeyUp = [this](TObject*, WORD& key, TShiftState) { FormKeyUp(key); };
  OnActivate = [this](TObject*) { FormActivate(); };

  // Comes last so that the stored size and visibility override the defaults set above.
  if (c_layout_config* layout = get_layout_config_file()) load_key_form_placement(this, *layout);
}

void TKeyForm::FormKeyDown(WORD key) {
  // Modifiers and Space pick no preset: the modifiers are remembered for the next key, and the
  // current selection stays.
  if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_SPACE) {
    if (key == VK_MENU) alt = true;
    if (key == VK_CONTROL) ctrl = true;
    if (key == VK_SHIFT) shift = true;
  } else {
    shown_alt = alt;
    shown_shift = shift;
    shown_ctrl = ctrl;
    shown_key = key;
    // Cleared first, so that without presets, or for a key above 255, later edits cannot reach the
    // previously selected preset.
    selected = nullptr;
    c_key_presets* presets = get_key_presets();
    if (presets && key <= 255) {
      // One table is chosen even when several modifiers are held, Ctrl before Shift before Alt:
      // Ctrl+Shift+A edits the Ctrl table. update_caption uses the same order and must stay in
      // step.
      const key_table table = ctrl ? key_table_ctrl : shift ? key_table_shift : alt ? key_table_alt : key_table_plain;
      selected = &presets->at(table, key);
    }
    if (selected) {
      // If setting a box fires its OnChange, the handler writes back the value just read, so
      // loading the boxes does not alter the preset.
      enabled_check->SetChecked(selected->enabled);
      brush_check->SetChecked(selected->apply_brush);
      color_check->SetChecked(selected->apply_color);
      temporary_check->SetChecked(selected->temporary);
      layer_check->SetChecked(selected->apply_layer);
    }
  }
  update_caption();
}

// Releases clear the held flags but not the shown ones: after Ctrl+A is let go, the caption and
// the selection stay, and the preset can be edited with the mouse.
void TKeyForm::FormKeyUp(WORD key) {
  if (key == VK_MENU) alt = false;
  if (key == VK_CONTROL) ctrl = false;
  if (key == VK_SHIFT) shift = false;
}

void TKeyForm::update_caption() {
  const char* modifier = shown_ctrl ? "ctrl + " : shown_shift ? "shift + " : shown_alt ? "alt + " : "";
  SetCaption(modifier + key_caption_name(shown_key));
}

void TKeyForm::enabled_changed() {
  if (selected) selected->enabled = enabled_check->GetChecked();
}

void TKeyForm::temporary_changed() {
  if (selected) selected->temporary = temporary_check->GetChecked();
}

void TKeyForm::color_changed() {
  if (selected) selected->apply_color = color_check->GetChecked();
}

void TKeyForm::brush_changed() {
  if (selected) selected->apply_brush = brush_check->GetChecked();
}

void TKeyForm::layer_changed() {
  if (selected) selected->apply_layer = layer_check->GetChecked();
}

void TKeyForm::set_brush_btnClick() {
  if (!selected) return;
  // The brush is captured as text, so later changes to the current brush leave the preset alone.
  selected->brush_text = brush_to_text();
  // The fields are set directly, so the result does not depend on SetChecked firing OnChange.
  selected->enabled = selected->apply_brush = true;
  enabled_check->SetChecked(true);
  brush_check->SetChecked(true);
}

void TKeyForm::set_color_btnClick() {
  if (!selected) return;
  selected->key_color = get_select_color();
  // Transparency is kept beside the colour as its own flag, so both must be captured together.
  selected->key_transparent = is_transparent_color();
  selected->enabled = selected->apply_color = true;
  enabled_check->SetChecked(true);
  color_check->SetChecked(true);
}

void TKeyForm::set_layer_btnClick() {
  Layer* layer = get_pic_current_layer(get_active_pic());
  // Without a current layer nothing changes, not even the enabled flag.
  if (!selected || !layer) return;
  // The layer is kept by name, so the preset holds no pointer into a picture that may close.
  selected->layer_name = layer->name;
  selected->enabled = selected->apply_layer = true;
  enabled_check->SetChecked(true);
  layer_check->SetChecked(true);
}

void TKeyForm::FormActivate() { host_hide_popups(); }

void load_key_form_placement(TKeyForm* form, const c_config_file& store) {
  sgui::load_placement(store, form, kPrefix, ".form_left", ".form_top", ".form_width", ".form_height",
                       kKeyFormClient);
  // With no stored value the window starts hidden.
  form->SetVisible(store.get_int(kVisibleKey, 0) != 0);
}

void save_key_form_placement(TKeyForm* form, c_config_file& store) {
  sgui::save_placement(store, form, kPrefix, ".form_left", ".form_top", ".form_width", ".form_height");
  store.set_int(kVisibleKey, form->Visible() ? 1 : 0);
}

// Null without an application, in which case show_key_form does nothing.
TKeyForm* get_key_form() {
  c_paint_app* app = get_app();
  return app ? app->key_form : nullptr;
}

void show_key_form() {
  if (TKeyForm* form = get_key_form()) {
    form->Show();
    form->BringToFront();
  }
}

}  // namespace paint

// The key-assignment window: press a key (with Ctrl, Shift or Alt held) to
// pick its preset, then tick what it applies or take the current brush,
// colour or layer into it with the three buttons. It stays on top, starts
// hidden unless the layout says otherwise, and edits the presets in place
// (key_presets.h); they are written at exit.
//
// The window edits the plain, Shift, Ctrl and Alt tables, Ctrl winning over
// Shift over Alt; the key routing applies only the plain and Ctrl tables.
// Nothing here sets the other colour: it comes from the file only.
#pragma once

#include <string>

#include "platform/gui/vcl/forms.h"

class TLabel;
class TSpeedButton;

namespace sgui {
class TKVCheckBox;
}

namespace paint {

class c_config_file;
class c_key_cmd2;

class TKeyForm : public TForm {
public:
  // Caption "キー設定2 設定するキーを押してください", client 273 × 99, the
  // placement from the layout store when there is one.
  explicit TKeyForm(TComponent* owner);

  // Shift, Ctrl and Alt set the window's own flags (Space does nothing);
  // any other key becomes the shown key with those flags and selects its
  // preset (none above 255), whose flags the boxes then show.
  void FormKeyDown(WORD key);
  void FormKeyUp(WORD key);
  // "ctrl + ", "shift + ", "alt + " or nothing, then the shown key's name.
  void update_caption();

  // With a preset selected, each copies its box into the preset's flag.
  void enabled_changed();
  void temporary_changed();
  void color_changed();
  void brush_changed();
  void layer_changed();
  // With a preset selected: the current brush as text, the current colour and
  // transparent flag, or the active picture's current layer name goes into
  // it, and the preset and that part are enabled (and ticked).
  void set_brush_btnClick();
  void set_color_btnClick();
  void set_layer_btnClick();
  // The plug-ins' popup windows close when this window comes forward.
  void FormActivate();

  c_key_cmd2* selected = nullptr;
  bool alt = false, shift = false, ctrl = false;
  WORD shown_key = 0;
  bool shown_alt = false, shown_shift = false, shown_ctrl = false;

  TLabel* Label1 = nullptr;
  TSpeedButton* set_brush_btn = nullptr;
  TSpeedButton* set_color_btn = nullptr;
  TSpeedButton* set_layer_btn = nullptr;
  sgui::TKVCheckBox* enabled_check = nullptr;
  sgui::TKVCheckBox* temporary_check = nullptr;
  sgui::TKVCheckBox* brush_check = nullptr;
  sgui::TKVCheckBox* color_check = nullptr;
  sgui::TKVCheckBox* layer_check = nullptr;
};

// The name the window's caption gives a key code: "num0" … "num9", "F1" …
// "F12", arrows, editing keys and punctuation by their symbol; any other code
// the character of that byte.
std::string key_caption_name(int key);

// The window's place and size under "key2_form.form_left", "…form_top",
// "…form_width" and "…form_height" (the current ones as defaults; fitted to
// the screens, its client area at least the 273 × 99 its controls take) and
// whether it shows under "key2_form.visible" (default 0).
void load_key_form_placement(TKeyForm* form, const c_config_file& store);
void save_key_form_placement(TKeyForm* form, c_config_file& store);

// The application's one key window, or null before start-up made it.
TKeyForm* get_key_form();
// Shows and raises it, when it exists.
void show_key_form();

}  // namespace paint

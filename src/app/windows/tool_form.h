// The panel window: a small stay-on-top tool window holding one panel, or a
// tab control with one tab per panel.
//
// A window keeps its placement, closed state, fold state, active tab and
// panel set in the layout settings under its settings name (config_name)
// followed by ".form_left", ".form_top", ".form_width", ".form_height",
// ".closed" (default 1: a window nobody opened stays hidden), ".form_fleft",
// ".form_ftop", ".form_fwidth", ".form_fheight" (the unfolded placement),
// ".form_fold", ".form_auto_fold", ".active_page" and ".panels"; the main
// settings' config_name + ".auto_fold" (default 1) decides the auto-fold flag
// at Setup. Both placements read are fitted to the screens
// (sgui/placement.h), their client areas at least kLeastClient (a folded
// strip keeps its own height). A side stored below what the window's panel
// needs to show itself whole (c_panel_content::needed_size) comes back at the
// window's default size, or at the need where that is larger.
//
// Panel keywords of a tabbed window, in the order their tabs are made; a
// keyword counts when it occurs anywhere in the panel set text: "layer",
// "channel", "color", "brush1", "brush_set", "keys", "page" (notebook edition
// only), "text_", "ruler", "navi", "tool_option", "brush_bitmap",
// "texture_bitmap".
//
// Folding: a visible window with auto-fold on whose top is at or above the
// screen's top edge becomes a strip (top -7, 10 high, at most 135 wide) once
// the pointer leaves it with the left button up; the pointer on the top
// screen row over the strip opens it again at top -7 with its former size.
#pragma once

#include <memory>
#include <string>

#include "app/windows/panel_content.h"
#include "platform/gui/vcl/forms.h"

class TPageControl;
class TTabSheet;

namespace sgui {
class TKVPanel;
}

namespace paint {

class c_config_file;

class TToolForm : public TForm {
public:
  explicit TToolForm(TComponent* owner);
  ~TToolForm() override;

  // The content that is the whole of a single-panel window (one of the
  // contents below), or null.
  c_panel_content* main_panel = nullptr;
  // Closed by the user or toggled off.
  bool closed = false;
  // 0..4 for a custom panel set window, -1 otherwise.
  int custom_index = -1;
  // The all-in-one panel of panel window 1.
  std::unique_ptr<c_panel_content> simple_panel;
  // The configurable panel of panel window 2, keeping its settings under
  // settings_panel_number; the window system owns it.
  sgui::TKVPanel* settings_panel = nullptr;
  int settings_panel_number = 100;
  // The panels this window holds; owned.
  std::unique_ptr<c_panel_content> layer_ctrl, channel_ctrl, brush_ctrl, color_ctrl, brush_set_ctrl, navi_panel,
      key_ctrl, ruler_ctrl, page_ctrl, text_ctrl;
  // The navigator view, the pickers and the layer view; owned the same way.
  std::unique_ptr<c_panel_content> navi_ctrl, texture_picker, brush_bitmap_picker, layer_view;
  TPageControl* page_control = nullptr;
  // The "tool option" tab (the current tool's options go there) and the
  // "text" tab.
  TTabSheet* tool_option_sheet = nullptr;
  TTabSheet* text_sheet = nullptr;
  std::string config_name;
  // The panel keywords of a tabbed window, as given to its builder.
  std::string panel_set;
  bool auto_fold = true;
  bool folded = false;
  int unfolded_left = 0, unfolded_top = 0, unfolded_width = 0, unfolded_height = 0;
  // The client size the builder gave, before Setup read the stored one.
  SIZE default_client{0, 0};

  // Reads the window's keys from the layout settings (defaults: the given
  // values; 2147483647 for left or top and -1 for width or height leave that
  // value as it is), shows it unless closed, selects the stored tab and
  // loads the panel settings.
  static constexpr int kKeep = 2147483647;
  // The least client area a placement read from a store is held to: a window
  // that shows and that a user can grab to widen.
  static constexpr SIZE kLeastClient{64, 48};
  void Setup(const std::string& name, int left = kKeep, int top = kKeep, int width = -1, int height = -1);
  // The client area the window's own panel needs (the navigator's view over
  // its strip), at least kLeastClient; a tabbed window's panels never size it.
  SIZE ContentNeed();
  // Brings the client area up to ContentNeed: a stored side below it comes
  // back at the default size (the client size the builder gave before Setup)
  // or the need where that is larger; otherwise the side grows to the need
  // (a setting of the panel changed). A folded window is held as it opens.
  void HoldToContent(bool stored);
  // Sets the client size a panel asks for; a side that grows past the edge
  // of the window's screen moves the window back onto it, as far as it fits,
  // but never from below the top edge into the fold zone (it stops at top 1).
  void SetClientSizeOnScreen(SIZE client);
  void SaveConfig(c_config_file* store);
  void LoadConfig(c_config_file* store);
  // Hands a notice to the contents that receive it by name ("swatch
  // changed", "brush_set changed", "brush_set name changed",
  // "texture_folder_changed", "bitmap_folder_changed"); others ignore it.
  void ReceiveNotice(const std::string& name, void* data, int value);
  // One fold step with the pointer in screen pixels and the left button's
  // state (the application runs it for every visible window).
  void AutoFold(POINT mouse, bool left_button_down);
  // The tab control's change: the caption becomes the name and the tab's.
  void PageChanged();
  // The border every builder gives (sizeable tool window).
  void SetToolWindowBorder();

  // Adds a tab with the caption; the tab control is made with the first,
  // multi-line when asked then.
  TTabSheet* AddPage(const std::string& caption, bool multi_line = false);
  // The tab control, made now if there is none yet (a window may show it
  // without any tab).
  TPageControl* MakePageControl(bool multi_line);

protected:
  void Dispatch(TMessage& m) override;

private:
  void FormClose(TObject* sender, TCloseAction& action);
  void SelectStoredPage(c_config_file* store);
  // Takes a placement read from a store, and the unfolded placement, fitted
  // to the screens (sgui/placement.h), a side below the panel's need at the
  // default size.
  void PlaceOnScreens(int left, int top, int width, int height);
  void SetActiveControlNone();
};

// A window with every tab the keywords of the panel set name, captioned and
// keyed by the name; 100 x 100.
TToolForm* create_panel_set_form(const std::string& name, const std::string& panels);
// Panel window 1 ("パネル1"): a multi-line tab control with the main panel,
// the brush image and the texture tabs; 156 x 305.
TToolForm* create_panel1_form();
// Panel window 2 ("s2"): a configurable panel (kind 2, settings 202).
TToolForm* create_panel2_form();
TToolForm* create_color_form();
TToolForm* create_layer_form();
TToolForm* create_brush_form();
TToolForm* create_brush_set_form();
TToolForm* create_lview_form();
TToolForm* create_navi_form();
TToolForm* create_tool_option_form();
// Plug-in window 0, 1 or 2 ("plus_form" + index, captioned "kv plus1",
// 162 x 305): a multi-line tab control, with one tab holding the plug-in's
// panel of the index while a plug-in that draws panels is loaded.
TToolForm* create_plugin_panel_form(int index);
// A bare panel window, for progress windows and the like.
TToolForm* new_tool_form();
// SaveConfig into the layout settings.
void save_tool_form_config(TToolForm* form);

}  // namespace paint

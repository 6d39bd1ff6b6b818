/*
 * Runs the colour panel: which of its parts are shown, how they are stacked, and what its menu
 * does. Visibility lives in the controls themselves; it is read from the configuration, toggled by
 * the menu and written back when the panel object goes. A change of visibility or size must be
 * followed by UpdateLayout, which stacks the visible parts from the top and, where allowed, fits
 * the window around them. The colour commands copy the selected colour into settings or into the
 * active picture's background.
 */
#include "panels/color/color_ctrl_object.h"

#include <algorithm>
#include <filesystem>

#include "app/services/color_mgr.h"
#include "app/windows/tool_form.h"
#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/settings/tool_params.h"
#include "panels/color/color_sliders.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/modal_guard.h"
#include "sgui/sgui_host.h"
#include "sgui/widgets/popup_button.h"

namespace paint {

namespace {

// These names are stored in the configuration, behind the panel's prefix, so changing one makes
// the saved choice go unread.
constexpr const char* kHsvKey = "color_form.hsv_ctrl.visible";
constexpr const char* kRgbKey = "color_form.rgb_ctrl.visible";
constexpr const char* kHsvSlidersKey = "color_form.hsv_ctrl2.visible";
constexpr const char* kSwatchKey = "color_form.swatch_ctrl.visible";

// The three-int colour settings: selection display, brush circle, ruler.
constexpr int kSelectColorParam = 30404;
constexpr int kBrushCircleColorParam = 30412;
constexpr int kRulerColorParam = 30415;

// Writes red, green and blue to three consecutive ids, so first = 30404 fills 30404, 30405 and
// 30406. An id that is not registered is skipped, and without a registry nothing happens.
void set_color_param(int first, Rgb c) {
  c_param_registry* r = get_param_registry();
  if (!r) return;
  const int v[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i)
    if (r->find_i_param(first + i)) r->set_param_double(first + i, v[i]);
}

// Null when there is no host, no active picture, or an active picture that is not a Pic; callers
// must test for it.
Pic* active_pic_of_host() {
  c_sgui_host* host = get_sgui_host();
  return host ? dynamic_cast<Pic*>(host->active_picture()) : nullptr;
}

Rgb current_color() {
  ColorMgr* mgr = get_app_color_mgr();
  return mgr ? mgr->get_select_color() : Rgb();
}

}  // namespace

TColorCtrl1Object::TColorCtrl1Object(const std::string& prefix) : config_prefix(prefix) {
  menu_button->popup_menu = menu;
  menu->OnPopup = [this](TObject*) { MenuPopup(); };
  // Remembers the picker's top as built, which UpdateLayout uses as the start of the column.
  hsv_top = hsv_control->Top();
  load_swatch_item->OnClick = [this](TObject*) { LoadSwatch(); };
  save_swatch_item->OnClick = [this](TObject*) { SaveSwatch(); };
  swatch_open_dialog.set_filter("actﾌｧｲﾙ|*.act");
  swatch_save_dialog.set_filter("actﾌｧｲﾙ|*.act");
  swatch_save_dialog.set_default_ext("act");
  SizeHsvControl();
  // Sets visibility without a layout; LoadConfig, a resize or a menu toggle brings the first one.
  ApplyVisibility(get_config_file());
  panel->OnResize = [this](TObject*) { UpdateLayout(); };
  hsv_sliders->hue->SetEnabled(true);
  hsv_sliders->saturation->SetEnabled(true);
  hsv_sliders->value->SetEnabled(true);
  // The builder captions the menu by language but keeps "パレット" in both;
  // the panel's own English caption for it is "swatch".
  if (ui_language_english()) swatch_item->SetCaption("swatch");
}

TColorCtrl1Object::~TColorCtrl1Object() {
  // The panel may already have gone with its window; its controls with it.
  if (!panel_alive()) return;
  // The settings are read from the controls, which is why this needs a live panel.
  SaveConfig(get_config_file());
  // The handler captures this object, and the panel may still be resized after it is gone.
  panel->OnResize = nullptr;
}

// A prefix "a" turns color_form.hsv_ctrl.visible into a.color_form.hsv_ctrl.visible, so several
// panels can keep separate settings; an empty prefix leaves the name alone.
std::string TColorCtrl1Object::Key(const char* name) const {
  return config_prefix.empty() ? name : config_prefix + "." + name;
}

// The setting is the outer size, margins included: 160 with a margin of 4 asks for an inner picker
// of 152. The outer bounds are then built from the size the inner control reports, so the margins
// stay right even if it settles on another size.
void TColorCtrl1Object::SizeHsvControl() {
  const int m = hsv_control->margin;
  hsv_control->inner->SetSize(get_param_int(30305) - 2 * m);
  hsv_control->SetBounds(hsv_control->Left(), hsv_control->Top(), hsv_control->inner->Width() + 2 * m,
                         hsv_control->inner->Height() + 2 * m);
}

// Without stored values the picker, RGB sliders and swatch are shown and the HSV sliders hidden.
void TColorCtrl1Object::ApplyVisibility(c_config_file* store) {
  hsv_control->SetVisible(config_get_int(store, Key(kHsvKey), 1) != 0);
  rgb_sliders->SetVisible(config_get_int(store, Key(kRgbKey), 1) != 0);
  hsv_sliders->SetVisible(config_get_int(store, Key(kHsvSlidersKey), 0) != 0);
  swatch->SetVisible(config_get_int(store, Key(kSwatchKey), 1) != 0);
}

void TColorCtrl1Object::LoadConfig(c_config_file* store) {
  ApplyVisibility(store);
  UpdateLayout();
}

void TColorCtrl1Object::SaveConfig(c_config_file* store) {
  config_set_int(store, Key(kHsvKey), hsv_control->Visible());
  config_set_int(store, Key(kRgbKey), rgb_sliders->Visible());
  config_set_int(store, Key(kHsvSlidersKey), hsv_sliders->Visible());
  config_set_int(store, Key(kSwatchKey), swatch->Visible());
}

// The sliders are left out because UpdateLayout stretches them to the width available. With the
// picker at 4, 160 wide, and a colour box of 40, the row needs 4 + 160 + 2 + 40 = 206, or 208 with
// the margin; a swatch reaching 220 raises that to 222.
int TColorCtrl1Object::NeededWidth() const {
  // As far from the right edge as the colour box is from the picker.
  constexpr int kRightMargin = 2;
  int width = hsv_control->Visible() ? hsv_control->Left() + hsv_control->Width() + 2 + fb_color_box->Width()
                                     : 5 + fb_color_box->Width();
  if (swatch->Visible()) width = std::max(width, swatch->Left() + swatch->Width());
  return width + kRightMargin;
}

void TColorCtrl1Object::UpdateLayout() {
  // Sizing the panel resizes it, which calls this again: that call has
  // nothing left to do.
  static bool laying_out = false;
  if (laying_out) return;
  // There must be no return between here and the reset at the end, or all later layouts would be
  // skipped.
  laying_out = true;
  // The swatch grid's size follows its settings; the width needed takes it.
  if (swatch->Visible()) swatch->Arrange();
  // A folded window keeps its size, and so does one whose panel is not meant to resize it; the
  // controls are still arranged.
  const bool sizes_window = window && resize_window && !window->folded;
  int cw = window ? window->ClientWidth() : panel->ClientWidth();
  // Only ever widens: a window the user has made wider than needed keeps its width.
  if (sizes_window) cw = std::max(cw, NeededWidth());
  // From here y is the bottom of the last part placed, and hidden parts add nothing to it.
  int y = hsv_top;
  if (hsv_control->Visible()) {
    // The colour box stands beside the picker, so only the picker's height counts towards y.
    fb_color_box->SetBounds(hsv_control->Left() + hsv_control->Width() + 2, 28, fb_color_box->Width(),
                            fb_color_box->Height());
    hsv_control->SetBounds(hsv_control->Left(), y, hsv_control->Width(), hsv_control->Height());
    y += hsv_control->Height();
  } else {
    // With the picker hidden the colour box moves to the top and itself becomes the first row.
    fb_color_box->SetBounds(5, 0, fb_color_box->Width(), fb_color_box->Height());
    y = fb_color_box->Top() + fb_color_box->Height();
  }
  for (TControl* c : {static_cast<TControl*>(hsv_sliders), static_cast<TControl*>(rgb_sliders)}) {
    if (!c->Visible()) continue;
    // Each slider group leaves 8 pixels above it and 4 at the right. With y at 160 and a group 60
    // high, it is placed at 168 and y becomes 228.
    c->SetBounds(c->Left(), y + 8, cw - c->Left() - 4, c->Height());
    y += c->Height() + 8;
  }
  if (swatch->Visible()) {
    swatch->SetBounds(swatch->Left(), y + 8, swatch->Width(), swatch->Height());
    y += swatch->Height() + 8;
  }
  panel->SetClientHeight(y + 4);
  if (sizes_window) window->SetClientSizeOnScreen(SIZE{cw, y + 4});
  // Read after the window has been sized, because the parent's client width may have changed with
  // it.
  if (panel->Parent()) panel->SetWidth(panel->Parent()->ClientWidth());
  // Placed last, since it sits against the right edge and needs the panel's final width.
  menu_button->SetBounds(panel->Width() - menu_button->Width(), menu_button->Top(), menu_button->Width(),
                         menu_button->Height());
  laying_out = false;
}

void TColorCtrl1Object::MenuPopup() {
  // Check marks are taken from the controls each time the menu opens, so they are right however
  // the visibility was changed.
  hsv_item->SetChecked(hsv_control->Visible());
  hsv_sliders_item->SetChecked(hsv_sliders->Visible());
  rgb_item->SetChecked(rgb_sliders->Visible());
  swatch_item->SetChecked(swatch->Visible());
  for (TMenuItem* i : {hsv_item, hsv_sliders_item, rgb_item, swatch_item, option_item, select_color_item,
                       background_color_item, background_white_item, brush_circle_color_item, ruler_color_item})
    i->OnClick = [this](TObject* sender) { MenuItemClick(sender); };
  // Both background commands write to the active picture, so they are offered only when there is
  // one.
  const bool picture = active_pic_of_host() != nullptr;
  background_color_item->SetEnabled(picture);
  background_white_item->SetEnabled(picture);
}

void TColorCtrl1Object::MenuItemClick(TObject* sender) {
  // Visibility is flipped before the layout, which closes the gap or makes room according to the
  // new state.
  auto toggle = [this](TControl* c) {
    c->SetVisible(!c->Visible());
    UpdateLayout();
  };
  if (sender == rgb_item) toggle(rgb_sliders);
  else if (sender == hsv_item) toggle(hsv_control);
  else if (sender == hsv_sliders_item) toggle(hsv_sliders);
  else if (sender == swatch_item) toggle(swatch);
  else if (sender == option_item) {
    // Held to the end of this branch, so it covers the dialog and the layout after it.
    c_modal_topmost guard;
    if (color_options_dialog.run() == 1) {
      // The swatch and the picker take their new sizes first, because UpdateLayout stacks by the
      // sizes it finds.
      swatch->Arrange();
      SizeHsvControl();
      UpdateLayout();
    }
  } else if (sender == select_color_item) set_color_param(kSelectColorParam, current_color());
  else if (sender == brush_circle_color_item) set_color_param(kBrushCircleColorParam, current_color());
  else if (sender == ruler_color_item) set_color_param(kRulerColorParam, current_color());
  else if (sender == background_color_item) {
    // Looked up again at the click, not remembered from when the menu opened.
    if (Pic* p = active_pic_of_host()) p->set_background_color(current_color());
  } else if (sender == background_white_item) {
    if (Pic* p = active_pic_of_host()) p->set_background_color(Rgb(255, 255, 255));
  }
}

void TColorCtrl1Object::LoadSwatch() {
  if (!swatch_open_dialog.execute()) return;
  const std::string file = swatch_open_dialog.get_file_name();
  std::error_code ec;
  // The error code form of exists reports a failure as false instead of throwing; a missing file
  // leaves the palette unchanged.
  if (std::filesystem::exists(file, ec)) swatch->LoadPaletteFrom(file);
}

void TColorCtrl1Object::SaveSwatch() {
  if (swatch_save_dialog.execute("")) swatch->SavePaletteAs(swatch_save_dialog.get_file_name());
}

}  // namespace paint

#include "app/windows/tool_form.h"

#include <algorithm>

#include "app/keys/key_routing.h"
#include "app/paint_app.h"
#include "app/ports/plugin_panel_maker.h"
#include "base/edition.h"
#include "base/settings/layout_config.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "picture/ports/mode_flags.h"
#include "picture/ports/plugin_notify.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/placement.h"
#include "sgui/ui_mgr.h"

namespace paint {

namespace {

// A folded window: a strip this high and at most this wide, its top above
// the screen so only its lower rows show.
constexpr int kFoldedTop = -7;
constexpr int kFoldedHeight = 10;
constexpr int kFoldedMaxWidth = 135;

// A window whose top is at or above the screen's top edge folds once the
// pointer leaves it (with auto-fold on).
bool in_fold_zone(int top) { return top <= 0; }

// A field that takes typed keys itself has the keyboard (a text field, or a
// list box that picks the item a typed letter begins): they are its keys, not
// shortcuts.
bool typing_text(const TForm* form) {
  TWinControl* c = form->ActiveControl();
  return dynamic_cast<TEdit*>(c) || dynamic_cast<TMemo*>(c) || dynamic_cast<TComboBox*>(c);
}

std::string caption_of(const char* english, const char* japanese) {
  return ui_language_english() ? english : japanese;
}

// The keywords of a tabbed window in the order their tabs are made.
struct tab_keyword {
  const char* keyword;
  const char* english;
  const char* japanese;
  panel_content kind;
  std::unique_ptr<c_panel_content> TToolForm::*field;
};

const tab_keyword kTabKeywords[] = {
    {"layer", "layer", "ﾚｲﾔｰ", panel_content::layer, &TToolForm::layer_ctrl},
    {"channel", "channel", "ﾁｬﾝﾈﾙ", panel_content::channel, &TToolForm::channel_ctrl},
    {"color", "color", "色", panel_content::color, &TToolForm::color_ctrl},
    {"brush1", "brush", "ﾌﾞﾗｼ", panel_content::brush, &TToolForm::brush_ctrl},
    {"brush_set", "brush set", "ﾌﾞﾗｼｾｯﾄ", panel_content::brush_set, &TToolForm::brush_set_ctrl},
    {"keys", "key", "key", panel_content::keys, &TToolForm::key_ctrl},
    {"page", "page", "page", panel_content::page, &TToolForm::page_ctrl},
    {"text_", "text", "ﾃｷｽﾄ", panel_content::text, &TToolForm::text_ctrl},
    {"ruler", "ruler", "定規", panel_content::ruler, &TToolForm::ruler_ctrl},
    {"navi", "navigator", "ﾅﾋﾞｹﾞｰﾀｰ", panel_content::navi_view, &TToolForm::navi_ctrl},
    {"tool_option", "tool option", "ﾂｰﾙｵﾌﾟｼｮﾝ", panel_content::layer, nullptr},
    {"brush_bitmap", "brush image", "ﾌﾞﾗｼ画像", panel_content::brush_bitmap, &TToolForm::brush_bitmap_picker},
    {"texture_bitmap", "texture", "ﾃｸｽﾁｬ", panel_content::texture_bitmap, &TToolForm::texture_picker},
};

void fill(c_panel_content* content, TAlign align = alClient) {
  if (content && content->control()) content->control()->SetAlign(align);
}

// Adds the tabs of every keyword the panel set names.
void add_keyword_tabs(TToolForm* form, const std::string& panels) {
  for (const tab_keyword& k : kTabKeywords) {
    if (panels.find(k.keyword) == std::string::npos) continue;
    const std::string key = k.keyword;
    if (key == "page" && !edition().notebook_mode) continue;
    TTabSheet* sheet = form->AddPage(caption_of(k.english, k.japanese));
    if (key == "tool_option") {
      form->tool_option_sheet = sheet;
      continue;
    }
    if (key == "text_") form->text_sheet = sheet;
    if (key == "navi") {
      // The navigator's buttons sit at the bottom, its view fills the rest.
      form->navi_panel = make_panel_content(panel_content::navi_panel, sheet, form->config_name, true);
      fill(form->navi_panel.get(), alBottom);
    }
    auto& field = form->*k.field;
    field = make_panel_content(k.kind, sheet, form->config_name, true);
    fill(field.get());
    if (key == "color" && field) field->layout();
  }
}

TToolForm* make_form(const std::string& caption, int client_width, int client_height) {
  auto* form = new TToolForm(nullptr);
  form->SetToolWindowBorder();
  form->SetCaption(caption);
  form->SetClientWidth(client_width);
  form->SetClientHeight(client_height);
  return form;
}

// A single-panel window sized to its content.
TToolForm* make_single_form(const std::string& caption, const std::string& name, panel_content kind,
                            std::unique_ptr<c_panel_content> TToolForm::*field) {
  int w = 0, h = 0;
  panel_content_size(kind, w, h);
  TToolForm* form = make_form(caption, w, h);
  form->config_name = name;
  form->*field = make_panel_content(kind, form, name, false);
  form->main_panel = (form->*field).get();
  fill(form->main_panel);
  return form;
}

// New top-level windows cascade down and right from near the screen's
// top-left corner, one step for each window already shown, starting over
// where the next would leave the screen.
POINT default_window_place(const TForm* form) {
  constexpr int kFirst = 24, kStep = 24;
  int shown = 0;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) != form && Screen->Forms(i)->Visible()) ++shown;
  const int sw = Screen ? Screen->Width() : 1024, sh = Screen ? Screen->Height() : 768;
  const int room_x = std::max(1, (sw - form->Width() - kFirst) / kStep + 1);
  const int room_y = std::max(1, (sh - form->Height() - kFirst) / kStep + 1);
  const int steps = shown % std::min(room_x, room_y);
  return POINT{kFirst + steps * kStep, kFirst + steps * kStep};
}

}  // namespace

TToolForm::TToolForm(TComponent* owner) : TForm(owner) {
  SetFormStyle(fsStayOnTop);
  Position = poDefault;
  SetColor(clBtnFace);
  Font()->SetName("ＭＳ Ｐゴシック");
  Font()->SetHeight(-12);
  // What the designed form's creation hooks up. The window's keys go to the
  // routing whichever of its controls has the keyboard (a slider's panel
  // keeps it after a click), except what is typed into a text field.
  KeyPreview = true;
  OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
    if (!typing_text(this)) route_key_down(key, shift);
  };
  OnKeyUp = [this](TObject*, WORD& key, TShiftState shift) {
    if (!typing_text(this)) route_key_up(key, shift);
  };
  // A plug-in's popup windows go away whenever a panel window comes forward.
  OnActivate = [](TObject*) { host_hide_popups(); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnResize = [this](TObject*) {
    if (settings_panel) settings_panel->UpdateLayout();
  };
}

TToolForm::~TToolForm() {
  if (!config_name.empty()) {
    config_set_int(get_config_file(), config_name + ".auto_fold", auto_fold ? 1 : 0);
    save_tool_form_config(this);
  }
  main_panel = nullptr;
  color_ctrl.reset();
  layer_ctrl.reset();
  channel_ctrl.reset();
  brush_ctrl.reset();
  brush_set_ctrl.reset();
  navi_panel.reset();
  ruler_ctrl.reset();
  key_ctrl.reset();
  page_ctrl.reset();
  text_ctrl.reset();
}

void TToolForm::SetToolWindowBorder() { SetBorderStyle(bsSizeToolWin); }

void TToolForm::FormClose(TObject*, TCloseAction& action) {
  closed = true;
  action = caHide;
}

void TToolForm::Dispatch(TMessage& m) {
  TForm::Dispatch(m);
  // Arrow keys and Tab belong to the panels, not to dialog navigation.
  if (m.Msg == WM_GETDLGCODE) m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
}

TPageControl* TToolForm::MakePageControl(bool multi_line) {
  if (page_control) return page_control;
  page_control = new TPageControl(this);
  page_control->MultiLine = multi_line;
  page_control->TabStop = false;
  page_control->SetParent(this);
  page_control->SetAlign(alClient);
  page_control->OnChange = [this](TObject*) { PageChanged(); };
  return page_control;
}

TTabSheet* TToolForm::AddPage(const std::string& caption, bool multi_line) {
  MakePageControl(multi_line);
  auto* sheet = new TTabSheet(this);
  sheet->SetCaption(caption);
  sheet->SetPageControl(page_control);
  return sheet;
}

void TToolForm::PageChanged() {
  TTabSheet* active = page_control ? page_control->ActivePage() : nullptr;
  if (!active) return;
  SetCaption(config_name + " " + active->Caption());
  // Keys typed into the text panel must not go on reaching it from another tab.
  if (text_sheet && text_sheet != active) SetActiveControlNone();
}

void TToolForm::SetActiveControlNone() { SetActiveControl(nullptr); }

void TToolForm::SelectStoredPage(c_config_file* store) {
  if (!page_control) return;
  const std::string page = config_get_string(store, config_name + ".active_page", "");
  if (page.empty()) return;
  TTabSheet* match = nullptr;
  for (int i = 0; i < page_control->PageCount(); ++i)
    if (page_control->Pages(i)->Caption() == page) match = page_control->Pages(i);
  if (match) page_control->SetActivePage(match);
}

void TToolForm::Setup(const std::string& name, int left, int top, int width, int height) {
  c_config_file* store = get_layout_config_file();
  config_name = name;
  default_client = SIZE{ClientWidth(), ClientHeight()};
  left = config_get_int(store, name + ".form_left", left);
  top = config_get_int(store, name + ".form_top", top);
  if (left == kKeep && top == kKeep) {
    // Nowhere stored: the place the system gives a new window, clear of the
    // top edge where the window would fold at once.
    const POINT p = default_window_place(this);
    left = p.x;
    top = p.y;
  }
  width = config_get_int(store, name + ".form_width", width);
  height = config_get_int(store, name + ".form_height", height);
  closed = config_get_int(store, name + ".closed", 1) != 0;
  unfolded_left = config_get_int(store, name + ".form_fleft", left);
  unfolded_top = config_get_int(store, name + ".form_ftop", top);
  unfolded_width = config_get_int(store, name + ".form_fwidth", width);
  unfolded_height = config_get_int(store, name + ".form_fheight", height);
  folded = config_get_int(store, name + ".form_fold", folded ? 1 : 0) != 0;
  auto_fold = config_get_int(store, name + ".form_auto_fold", auto_fold ? 1 : 0) != 0;
  // The main settings decide: the flag follows the user, not the layout.
  auto_fold = config_get_int(get_config_file(), name + ".auto_fold", 1) != 0;

  // Values left at their "keep" defaults keep the window's own; the unfolded
  // placement then starts as the window's too.
  if (width == -1) width = Width();
  if (height == -1) height = Height();
  if (left == kKeep) left = Left();
  if (top == kKeep) top = Top();
  if (unfolded_left == kKeep) unfolded_left = left;
  if (unfolded_top == kKeep) unfolded_top = top;
  if (unfolded_width == -1) unfolded_width = width;
  if (unfolded_height == -1) unfolded_height = height;
  PlaceOnScreens(left, top, width, height);
  SetVisible(!closed);

  if (page_control) {
    SelectStoredPage(store);
    if (TTabSheet* active = page_control->ActivePage()) SetCaption(config_name + " " + active->Caption());
  }
  if (simple_panel) simple_panel->load_config(store);
  if (settings_panel) {
    settings_panel->LoadConfig(store, settings_panel_number);
    settings_panel->UpdateLayout();
  }
}

void TToolForm::PlaceOnScreens(int left, int top, int width, int height) {
  // A folded window is its strip, lower than any unfolded one (held as it
  // opens). An open one: a side stored below what its panel needs comes back
  // at the default size, before the panel lays itself out at a size it
  // cannot show itself in.
  SIZE least{kLeastClient.cx, 1};
  if (!folded) {
    const SIZE need = ContentNeed();
    const SIZE outer = sgui::least_outer_size(this, need);
    // Held to a larger size, the window comes whole onto a screen.
    least = need;
    if (width < outer.cx) least.cx = std::max(need.cx, default_client.cx);
    if (height < outer.cy) least.cy = std::max(need.cy, default_client.cy);
  }
  sgui::place_window(this, left, top, width, height, least);
  sgui::fit_window_bounds(unfolded_left, unfolded_top, unfolded_width, unfolded_height,
                          sgui::least_outer_size(this, kLeastClient));
}

SIZE TToolForm::ContentNeed() {
  SIZE need = kLeastClient;
  if (page_control) return need;
  // The contents stand one above the other: the navigator's view over its
  // strip (the strip is the main panel there).
  LONG width = 0, height = 0;
  for (c_panel_content* content : {main_panel, navi_ctrl.get()}) {
    if (!content) continue;
    const SIZE s = content->needed_size();
    width = std::max(width, s.cx);
    height += s.cy;
  }
  need.cx = std::max(need.cx, width);
  need.cy = std::max(need.cy, height);
  return need;
}

void TToolForm::HoldToContent(bool stored) {
  const SIZE need = ContentNeed();
  // A side below the need: stored so, the window's default (it shows the
  // panel as designed); grown by a setting, just the need.
  auto held = [stored](LONG side, LONG least, LONG fallback) {
    return side >= least ? side : stored ? std::max(least, fallback) : least;
  };
  // A strip has no client area to measure: it is held as it opens.
  if (folded) return;
  const SIZE client{held(ClientWidth(), need.cx, default_client.cx), held(ClientHeight(), need.cy, default_client.cy)};
  if (client.cx != ClientWidth() || client.cy != ClientHeight()) SetClientSizeOnScreen(client);
}

void TToolForm::SetClientSizeOnScreen(SIZE client) {
  const int width = Width(), height = Height(), top_before = Top();
  if (client.cx != ClientWidth()) SetClientWidth(client.cx);
  if (client.cy != ClientHeight()) SetClientHeight(client.cy);
  const bool wider = Width() > width, taller = Height() > height;
  if (!wider && !taller) return;
  // Fitted as a stored placement that had to grow, the window comes whole
  // onto the screen nearest to it; only along a side that grew, so a window
  // that was already taller than the screen keeps its top when it widens.
  const RECT fitted = sgui::fit_window_rect(RECT{Left(), Top(), Left() + width, Top() + height}, SIZE{Width(), Height()});
  const int left = wider ? int(fitted.left) : Left();
  int top = taller ? int(fitted.top) : Top();
  // Brought up against the top edge, a window would fold as soon as the
  // pointer left it, its panel gone from under the user who just set it: it
  // stops a row below the edge. A window kept at the edge by its user stays.
  if (!in_fold_zone(top_before) && in_fold_zone(top)) top = 1;
  if (left != Left() || top != Top()) SetBounds(left, top, Width(), Height());
}

void TToolForm::SaveConfig(c_config_file* store) {
  if (!store) return;
  store->set_int(config_name + ".form_left", Left());
  store->set_int(config_name + ".form_top", Top());
  store->set_int(config_name + ".form_width", Width());
  store->set_int(config_name + ".form_height", Height());
  store->set_int(config_name + ".closed", closed ? 1 : 0);
  store->set_int(config_name + ".form_fleft", unfolded_left);
  store->set_int(config_name + ".form_ftop", unfolded_top);
  store->set_int(config_name + ".form_fwidth", unfolded_width);
  store->set_int(config_name + ".form_fheight", unfolded_height);
  store->set_int(config_name + ".form_fold", folded ? 1 : 0);
  store->set_int(config_name + ".form_auto_fold", auto_fold ? 1 : 0);
  if (page_control) {
    TTabSheet* active = page_control->ActivePage();
    store->set_string(config_name + ".active_page", active ? active->Caption() : "");
    store->set_string(config_name + ".panels", panel_set);
  }
  if (color_ctrl) color_ctrl->save_config(store);
  if (brush_ctrl) brush_ctrl->save_config(store);
  if (layer_ctrl) layer_ctrl->save_config(store);
  if (simple_panel) simple_panel->save_config(store);
  if (settings_panel) settings_panel->SaveConfig(store, settings_panel_number);
}

void TToolForm::LoadConfig(c_config_file* store) {
  if (!store) return;
  int left = store->get_int(config_name + ".form_left", Left());
  int top = store->get_int(config_name + ".form_top", Top());
  int width = store->get_int(config_name + ".form_width", Width());
  int height = store->get_int(config_name + ".form_height", Height());
  unfolded_left = store->get_int(config_name + ".form_fleft", left);
  unfolded_top = store->get_int(config_name + ".form_ftop", top);
  unfolded_width = store->get_int(config_name + ".form_fwidth", width);
  unfolded_height = store->get_int(config_name + ".form_fheight", height);
  folded = store->get_int(config_name + ".form_fold", folded ? 1 : 0) != 0;
  auto_fold = store->get_int(config_name + ".form_auto_fold", auto_fold ? 1 : 0) != 0;
  closed = store->get_int(config_name + ".closed", 1) != 0;
  PlaceOnScreens(left, top, width, height);
  SetVisible(!closed);
  SelectStoredPage(store);
  if (color_ctrl) color_ctrl->load_config(store);
  if (brush_ctrl) brush_ctrl->load_config(store);
  if (layer_ctrl) layer_ctrl->load_config(store);
  if (simple_panel) simple_panel->load_config(store);
  if (settings_panel) {
    settings_panel->LoadConfig(store, settings_panel_number);
    settings_panel->UpdateLayout();
  }
  // The panels' settings just read (a thumbnail size) may need more room.
  HoldToContent(false);
  SetActiveControlNone();
}

void TToolForm::ReceiveNotice(const std::string& name, void* data, int) {
  auto tell = [&](const std::unique_ptr<c_panel_content>& c) {
    if (c) c->receive_notice(name, data);
  };
  if (name == "texture_folder_changed") {
    tell(brush_ctrl);
    tell(texture_picker);
  } else if (name == "bitmap_folder_changed") {
    tell(brush_ctrl);
    tell(brush_bitmap_picker);
  } else if (name == "swatch changed") {
    tell(color_ctrl);
  } else if (name == "brush_set changed" || name == "brush_set name changed") {
    tell(brush_set_ctrl);
  }
}

void TToolForm::AutoFold(POINT mouse, bool left_button_down) {
  if (!Visible()) return;
  const bool inside = mouse.x >= Left() && mouse.x < Left() + Width() && mouse.y >= Top() &&
                      mouse.y < Top() + Height();
  if (folded) {
    // Only the top screen row opens a strip, so that passing over it lower
    // down does not.
    if (inside && mouse.y == 0) {
      folded = false;
      SetBounds(Left(), kFoldedTop, unfolded_width, unfolded_height);
      // The size it unfolds to may be a stored one its panel cannot show in.
      HoldToContent(true);
      SetFocus();
    }
    return;
  }
  if (!auto_fold || left_button_down || inside || !in_fold_zone(Top())) return;
  unfolded_left = Left();
  unfolded_top = Top();
  unfolded_width = Width();
  unfolded_height = Height();
  const bool was_active = Screen && Screen->ActiveForm() == this;
  folded = true;
  SetBounds(Left(), kFoldedTop, std::min(Width(), kFoldedMaxWidth), kFoldedHeight);
  if (!was_active) return;
  // The focus goes back to the window of the picture being worked on.
  c_ui_mgr* ui = get_ui_mgr();
  c_paint_app* app = get_app();
  if (ui && app && app->active_view)
    if (sgui::TKorvelPaintForm* form = ui->find_form_of_view(app->active_view)) form->SetFocus();
}

c_plugin_panel_maker* get_plugin_panel_maker() {
  c_services* s = get_services();
  return s ? s->find<c_plugin_panel_maker>() : nullptr;
}

// --- builders ----------------------------------------------------------------------

TToolForm* create_panel_set_form(const std::string& name, const std::string& panels) {
  TToolForm* form = make_form(name, 100, 100);
  form->config_name = name;
  form->panel_set = panels;
  add_keyword_tabs(form, panels);
  form->Setup(name);
  return form;
}

TToolForm* create_panel1_form() {
  TToolForm* form = make_form("form1", 156, 305);
  form->config_name = "パネル1";
  // 156 pixels hold few tabs in a row: the rest wrap to further rows.
  TTabSheet* main = form->AddPage(caption_of("main", "ﾒｲﾝ"), true);
  form->simple_panel = make_panel_content(panel_content::simple_panel, main, form->config_name, true);
  fill(form->simple_panel.get());
  form->panel_set = "brush_bitmap texture_bitmap";
  add_keyword_tabs(form, form->panel_set);
  form->Setup("パネル1");
  return form;
}

TToolForm* create_panel2_form() {
  TToolForm* form = make_form("パネル2", 100, 100);
  form->config_name = "s2";
  form->settings_panel_number = 202;
  auto* panel = new sgui::TKVPanel(form);
  panel->kind = 2;
  panel->SetParent(form);
  panel->SetAlign(alClient);
  form->settings_panel = panel;
  form->Setup("s2");
  return form;
}

TToolForm* create_color_form() {
  TToolForm* form = make_single_form(caption_of("color", "色"), "color_form", panel_content::color,
                                     &TToolForm::color_ctrl);
  form->Setup("color_form");
  form->color_ctrl->layout();
  return form;
}

TToolForm* create_layer_form() {
  TToolForm* form = make_single_form(caption_of("layer", "レイヤー"), "layer_form", panel_content::layer,
                                     &TToolForm::layer_ctrl);
  form->Setup("layer_form");
  return form;
}

TToolForm* create_brush_form() {
  TToolForm* form = make_single_form(caption_of("brush", "ブラシ"), "brush_form", panel_content::brush,
                                     &TToolForm::brush_ctrl);
  form->Setup("brush_form");
  return form;
}

TToolForm* create_brush_set_form() {
  TToolForm* form = make_single_form(caption_of("brush set", "ブラシセット"), "brush_set_form",
                                     panel_content::brush_set, &TToolForm::brush_set_ctrl);
  form->Setup("brush_set_form");
  return form;
}

TToolForm* create_lview_form() {
  TToolForm* form = make_form(caption_of("layer view", "レイヤービュー"), 200, 200);
  form->config_name = "lview_form";
  form->layer_view = make_panel_content(panel_content::layer_view, form, form->config_name, false);
  fill(form->layer_view.get());
  form->Setup("lview_form");
  return form;
}

TToolForm* create_navi_form() {
  TToolForm* form = make_form(caption_of("navigator", "ナビゲーター"), 200, 220);
  form->Setup("navi_form");
  form->navi_panel = make_panel_content(panel_content::navi_panel, form, form->config_name, false);
  form->main_panel = form->navi_panel.get();
  fill(form->navi_panel.get(), alBottom);
  form->navi_ctrl = make_panel_content(panel_content::navi_view, form, form->config_name, false);
  fill(form->navi_ctrl.get());
  // Setup placed the window before its contents were there to ask.
  form->HoldToContent(true);
  return form;
}

TToolForm* create_plugin_panel_form(int index) {
  static const char* const kCaptions[3][2] = {
      {"layer mask", "ﾚｲﾔｰﾏｽｸ"}, {"layer+", "レイヤー+"}, {"color+", "色+"}};
  // 6 wider than the 156 the panels were drawn for: the layer-mask panel's
  // third column of buttons ends at 158, and its right margin is then as
  // wide as its left one.
  TToolForm* form = make_form("kv plus1", 162, 305);
  form->panel_set = "layer_mask";
  form->MakePageControl(true);
  c_plugin_panel_maker* maker = get_plugin_panel_maker();
  if (index >= 0 && index < 3 && maker && maker->has_panels()) {
    TTabSheet* sheet = form->AddPage(caption_of(kCaptions[index][0], kCaptions[index][1]));
    if (TWinControl* panel = maker->make_panel(index)) {
      panel->SetParent(sheet);
      panel->SetAlign(alClient);
    }
  }
  form->Setup("plus_form" + std::to_string(index), TToolForm::kKeep, TToolForm::kKeep, form->Width(),
              form->Height());
  return form;
}

TToolForm* create_tool_option_form() {
  TToolForm* form = make_form(caption_of("tool option", "ツールオプション"), 200, 200);
  form->Setup("tool_option_form");
  return form;
}

TToolForm* new_tool_form() { return new TToolForm(nullptr); }

void save_tool_form_config(TToolForm* form) {
  if (form) form->SaveConfig(get_layout_config_file());
}

}  // namespace paint

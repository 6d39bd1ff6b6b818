/*
 * Runs the brush panel: it ties sliders, lists and check boxes to the current brush and stacks
 * them in five sections that fold. A change by the user goes from the control's OnChange to the
 * manager's set_param or to a setter of the brush; a change of the brush comes back as a notice
 * and ends in Refresh, which sets the controls. Arrange walks the rows from top to bottom, hides
 * those of folded sections and fits the parent's height to the sum. The open flags of the sections
 * are kept in the config store under numbered keys.
 */
#include "panels/brush/brush_ctrl1_object.h"

#include <algorithm>

#include "app/paint_app.h"
#include "app/windows/tool_form.h"
#include "base/settings/config_file.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "panels/brush/brush_menu_list.h"
#include "panels/brush/brush_param_control.h"
#include "panels/brush/brush_slider.h"
#include "panels/brush/texture_effect_list.h"
#include "panels/controls/separator.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider2.h"

namespace paint {

namespace {

// The section flags' numbers, in the order of the separators.
constexpr int kSectionNumbers[] = {30102, 30103, 30104, 30105, 30106};

const char* text(bool english, const char* e, const char* j) { return english ? e : j; }

// Sets the visibility only when it differs, so the repeated passes of Arrange leave controls alone
// that are already right.
void place_visibility(TControl* c, bool visible) {
  if (c->Visible() != visible) c->SetVisible(visible);
}

}  // namespace

// The order of the steps matters: sliders are made and bound, lists are filled and hooked up,
// Refresh takes over the brush's values, and only then are the open flags, label widths and
// captions set. Arrange comes last because it reads the flags and the sizes.
TBrushCtrl1Object::TBrushCtrl1Object(const std::string& prefix) : config_prefix(prefix) {
  const bool english = ui_language_english();
  const int sh = get_ui_config_int("slider_height", 17);

  // The sliders the builder does not make.
  auto brush_slider = [&](int id) {
    // Sliders from this helper do not pass through BindSlider, so the loops over param_sliders in
    // Refresh and UpdateEnabled leave them out. Their top of 0 stands only until Arrange places
    // them.
    TBrushSlider* s = create_brush_slider(id);
    s->SetParent(panel);
    s->SetBounds(1, 0, panel->ClientWidth() - 1, sh);
    return s;
  };
  ps_opacity_slider = brush_slider(bp::ps_opacity);
  bt1_slider = brush_slider(bp::bt1);
  bt2_slider = brush_slider(bp::bt2);
  lattice_slider = NewSlider(bp::lattice);
  lattice_snap_slider = NewSlider(bp::lattice_snap);
  border_size_slider = NewSlider(bp::border_width);
  border_slider = NewSlider(bp::border_opacity);
  mix_a1_slider = NewSlider(bp::mix_a1);
  mix_a2_slider = NewSlider(bp::mix_a2);
  erase_slider = NewSlider(bp::erase);
  mix_layer_slider = NewSlider(bp::mix_layer);
  jitter_h_slider = NewSlider(bp::jitter_h);
  jitter_s_slider = NewSlider(bp::jitter_s);
  jitter_v_slider = NewSlider(bp::jitter_v);
  lattice_separator = new TKVSeparator(nullptr);
  lattice_separator->SetParent(panel);
  lattice_separator->SetBounds(0, 0, panel->ClientWidth(), 12);

  // These sliders come from the builder and get the same binding that NewSlider has already given
  // to its own. Each slider is bound once, since BindSlider adds it to param_sliders every time it
  // is called.
  BindSlider(opacity_slider, bp::opacity);
  BindSlider(spacing_slider, bp::spacing);
  BindSlider(mix_slider, bp::mix);
  BindSlider(supplement_slider, bp::supplement);
  BindSlider(texture_slider, bp::texture);
  BindSlider(mix_s_slider, bp::mix_s);
  BindSlider(supplement_s_slider, bp::supplement_s);
  BindSlider(correct_slider, bp::correct);
  BindSlider(mix_blur_slider, bp::mix_blur);
  BindSlider(blur_slider, bp::blur);
  BindSlider(jitter_slider, bp::jitter);
  BindSlider(random_min_size_slider, bp::rand_min_size);
  BindSlider(random_rotation_slider, bp::rot_random);
  BindSlider(min_size_slider, bp::min_size);
  BindSlider(min_opacity_slider, bp::min_opacity);
  BindSlider(rotation_slider, bp::rot);
  BindSlider(rotation_point_slider, bp::rot_point);

  // The size goes through the brush, which keeps it within the maximum size.
  setup_brush_slider(size_slider, bp::size);
  // This slider is not added to param_sliders, so Refresh sets it in a line of its own from
  // brush->size. The dragging state is passed along with the value.
  size_slider->OnChange = [this](TObject*) {
    apply_brush_slider_value(bp::size, size_slider->value, size_slider->dragging);
  };

  c_brush* brush = get_current_brush();
  if (c_brush_mgr* m = get_brush_mgr()) {
    CApp* app = get_app();
    texture_folder_list->AddItem("all", 0);
    for (const std::string& f : m->texture_folders()) texture_folder_list->AddItem(f, 0);
    texture_folder_list->OnChange = [this](TObject* s) { TextureFolderOrImageChanged(s); };
    texture_folder_list->SelectText(app ? app->texture_folder : "/");
    // Fills texture_list for the selected folder, and so has to run before the brush's texture
    // name can be selected in it. It also stores the folder in the application and sends the
    // folder notice, even while the panel is being built.
    TextureFolderOrImageChanged(texture_folder_list);
    if (brush) texture_list->SelectText(brush->get_texture_name());
    // Hooked up after the selection above, so that showing the brush's texture cannot come back as
    // a choice by the user.
    texture_list->OnChange = [this](TObject* s) { TextureFolderOrImageChanged(s); };

    tip_folder_list->AddItem("all", 0);
    for (const std::string& f : m->bitmap_folders()) tip_folder_list->AddItem(f, 0);
    tip_folder_list->OnChange = [this](TObject* s) { TipFolderOrImageChanged(s); };
    tip_folder_list->SelectText(app ? app->bitmap_folder : "/");
    TipFolderOrImageChanged(tip_folder_list);
    if (brush) tip_list->SelectText(brush->get_tip_bitmap_name());
    tip_list->OnChange = [this](TObject* s) { TipFolderOrImageChanged(s); };
    // A null sender is not the folder list, so this takes the image branch: the tip name and
    // folder now selected are set on the current brush, if there is one.
    TipFolderOrImageChanged(nullptr);
  }

  // No tag yet: the first refresh names even a value of 0.
  for (sgui::TMenuList* l : {texture_effect_list, type_list, mix_list, rotation_mode_list}) l->selected_tag = -1;
  add_texture_effect_items(texture_effect_list);
  add_brush_type_items(type_list);
  add_brush_blend_mode_items(blend_list);
  add_brush_prs_mode_items(pressure_list);
  add_brush_mix_mode_items(mix_list);
  add_brush_rot_mode_items(rotation_mode_list);
  // Without a current brush these lists keep no selection from here, and the Refresh further down
  // returns at once too.
  if (brush) {
    blend_list->SelectText(brush->blend_mode);
    pressure_list->SelectText(brush->get_pressure_mode_text());
    mix_list->SelectTag(brush->mix_mode);
  }
  tip_folder_list->Hint = text(english, "brush image folder", "ブラシ画像フォルダ");
  texture_folder_list->Hint = text(english, "texture folder", "テクスチャフォルダ");
  texture_list->Hint = text(english, "texture image", "テクスチャ画像");
  for (sgui::TMenuList* l : {tip_folder_list, texture_folder_list, texture_list, texture_effect_list}) l->ShowHint = true;

  // These lists and boxes share one handler, which tells them apart by the sender and writes a
  // number under a parameter id. The four controls after them call setters of the brush instead.
  auto general = [this](TObject* s) { GeneralChanged(s); };
  for (sgui::TMenuList* l : {type_list, mix_list, rotation_mode_list, texture_effect_list}) l->OnChange = general;
  for (sgui::TKVCheckBox* b : {spray_box, invert_texture_box, brush_circle_box, correct_box}) b->OnChange = general;
  // Blend and pressure modes are handed over as the caption of the chosen entry, not as its tag,
  // so the captions in these two lists are data and not just labels.
  blend_list->OnChange = [this](TObject*) {
    if (c_brush* b = get_current_brush()) b->set_blend_mode(blend_list->selected_caption, true);
  };
  pressure_list->OnChange = [this](TObject*) {
    if (c_brush* b = get_current_brush()) b->set_pressure_mode_text(pressure_list->selected_caption, true);
  };
  antialias_box->OnChange = [this](TObject*) {
    if (c_brush* b = get_current_brush()) b->set_antialias(antialias_box->checked, true);
  };
  bezier_box->OnChange = [this](TObject*) {
    if (c_brush* b = get_current_brush()) b->set_interpolate_bezier(bezier_box->checked, true);
  };

  panel->OnResize = [this](TObject*) { Arrange(false); };
  for (TKVSeparator* s : Separators())
    s->on_change = [this](TKVSeparator*) {
      Arrange(true);
      // The window's new height places the rows; a folded window or a tab
      // keeps its height, so place them here too.
      Arrange(false);
    };

  // When the brush has a texture from another folder than the one selected above, this moves the
  // folder list there and makes that folder the application's.
  Refresh(brush, brush_code_all);

  // All five flags, so that what the destructor writes comes back.
  if (c_config_file* store = get_config_file()) {
    std::vector<TKVSeparator*> seps = Separators();
    // A key that is not stored counts as 1, so a section starts open. Unlike LoadConfig this does
    // not arrange the rows yet, as the labels below still have to get their widths.
    for (int i = 0; i < 5; ++i) seps[i]->open = store->get_int(SectionKey(kSectionNumbers[i]), 1) != 0;
  }

  // The builder leaves the row labels unplaced: each is as wide as the gap
  // before its row, which Arrange keeps.
  for (TLabel* l : {type_label, blend_label, pressure_label, mix_label, rotation_label, texture_effect_label,
                    texture_image_label}) {
    // Automatic sizing goes off first; otherwise the captions set below could change the width of
    // 36, from which PlaceLabeledRow works out where the row begins.
    l->SetAutoSize(false);
    l->SetBounds(2, 0, 36, 12);
  }
  type_label->SetCaption(text(english, "type", "種類"));
  blend_label->SetCaption("描画");
  image_label->SetCaption(text(english, "image", "画像"));
  pressure_label->SetCaption(text(english, "prs", "筆圧"));
  mix_label->SetCaption(text(english, "mix", "混色"));
  rotation_label->SetCaption(text(english, "rot", "回転"));
  texture_effect_label->SetCaption(text(english, "T effect", "T 効果"));
  texture_image_label->SetCaption(text(english, "T image", "Ｔ 画像"));
  antialias_box->SetCaption(text(english, "antialias", "ｱﾝﾁｴｲﾘｱｽ"));
  bezier_box->SetCaption(text(english, "interpolate bezier", "曲線補間"));
  spray_box->SetCaption(text(english, "spray", "スプレー"));
  invert_texture_box->SetCaption(text(english, "invert texture", "テクスチャ反転"));
  brush_circle_box->SetCaption(text(english, "brush circle", "ブラシ円"));
  correct_box->SetCaption(text(english, "korvel correct", "コルベル補正"));
  // PlaceCheckRow moves a box to left 5 and to its own top but keeps its size, so of these bounds
  // only 100 × 17 outlasts the Arrange below.
  if (english) bezier_box->SetBounds(8, 488, 100, 17);

  Arrange(false);
}

TBrushCtrl1Object::~TBrushCtrl1Object() {
  // SaveConfig reads the separators, which sit on the panel, so it runs only while the panel is
  // still there.
  if (panel_alive()) SaveConfig(get_config_file());
}

// The order here pairs each separator with the number at the same place in kSectionNumbers, and
// all three users of the list rely on it. It is not the order on screen, where Arrange puts
// rotation above pressure. Swapping two entries would give each section the stored state of the
// other.
std::vector<TKVSeparator*> TBrushCtrl1Object::Separators() const {
  return {texture_separator, mix_separator, pressure_separator, rotation_separator, lattice_separator};
}

// Number 30102 gives "n30102" with an empty prefix and "a.n30102" with the prefix "a", so panels
// with different prefixes keep their states apart in one store.
std::string TBrushCtrl1Object::SectionKey(int number) const {
  const std::string key = std::string("n").append(std::to_string(number));
  return config_prefix.empty() ? key : config_prefix + "." + key;
}

void TBrushCtrl1Object::SaveConfig(c_config_file* store) {
  if (!store) return;
  std::vector<TKVSeparator*> seps = Separators();
  for (int i = 0; i < 5; ++i) store->set_int(SectionKey(kSectionNumbers[i]), seps[i]->open ? 1 : 0);
}

void TBrushCtrl1Object::LoadConfig(c_config_file* store) {
  if (!store) return;
  std::vector<TKVSeparator*> seps = Separators();
  // Setting the flag alone moves nothing, so Arrange has to follow to show or hide the rows.
  for (int i = 0; i < 5; ++i) seps[i]->open = store->get_int(SectionKey(kSectionNumbers[i]), 1) != 0;
  Arrange(false);
}

// Makes a slider with no owner, puts it on the panel and binds it. The top of 0 is provisional;
// the slider gets its row when Arrange lists it, so a new slider must be added there as well.
sgui::TKVSlider* TBrushCtrl1Object::NewSlider(int id) {
  auto* s = new sgui::TKVSlider(nullptr);
  s->SetParent(panel);
  s->SetBounds(1, 0, panel->ClientWidth() - 1, get_ui_config_int("slider_height", 17));
  BindSlider(s, id);
  return s;
}

// The handler reads the parameter id from the slider's user_id and asks for the current brush at
// the moment of the change. One binding therefore serves whichever brush is current, and with no
// brush or manager the change is not written anywhere.
void TBrushCtrl1Object::BindSlider(sgui::TKVSlider* slider, int id) {
  setup_brush_slider(slider, id);
  slider->OnChange = [this](TObject* sender) {
    auto* s = dynamic_cast<sgui::TKVSlider*>(sender);
    c_brush_mgr* m = get_brush_mgr();
    c_brush* b = get_current_brush();
    if (s && m && b) m->set_param(b, static_cast<std::int16_t>(s->user_id), s->value);
  };
  param_sliders.push_back(slider);
}

// Finds the parameter by comparing the sender with each control. Lists write the tag of the chosen
// entry, so their tags must be the parameter's own values; boxes write 1 or 0. A sender that is
// not listed writes nothing.
void TBrushCtrl1Object::GeneralChanged(TObject* sender) {
  c_brush_mgr* m = get_brush_mgr();
  c_brush* b = get_current_brush();
  if (!m || !b) return;
  auto set = [&](int id, double v) { m->set_param(b, static_cast<std::int16_t>(id), v); };
  if (sender == mix_list) set(bp::mix_mode, mix_list->selected_tag);
  else if (sender == type_list) set(bp::type, type_list->selected_tag);
  else if (sender == rotation_mode_list) set(bp::rot_mode, rotation_mode_list->selected_tag);
  else if (sender == texture_effect_list) set(bp::texture_effect, texture_effect_list->selected_tag);
  else if (sender == spray_box) set(bp::spray, spray_box->checked ? 1 : 0);
  else if (sender == invert_texture_box) set(bp::invert_texture, invert_texture_box->checked ? 1 : 0);
  else if (sender == brush_circle_box) set(bp::outline, brush_circle_box->checked ? 1 : 0);
  else if (sender == correct_box) set(bp::k_correct, correct_box->checked ? 1 : 0);
}

void TBrushCtrl1Object::BrushNotice(c_brush* brush, c_brush*) {
  // Without a brush the controls go on showing the last values.
  if (brush) Refresh(brush, brush_code_all);
}

void TBrushCtrl1Object::ParamNotice(c_brush* brush, int id) { Refresh(brush, id); }

// With brush_code_all every value is taken over, otherwise only the one that matches the id. For
// bp::spray, for instance, just the spray box is set, and then UpdateEnabled still goes over all
// its controls.
void TBrushCtrl1Object::Refresh(c_brush* brush, int id) {
  c_brush_mgr* m = get_brush_mgr();
  if (!brush || !m) return;
  const bool all = id == brush_code_all;
  for (sgui::TKVSlider* s : param_sliders)
    if (all || s->user_id == id) s->SetValue(m->get_param(brush, static_cast<std::int16_t>(s->user_id), 0));

  // A texture from another folder brings its folder's list; an unchanged
  // folder keeps the list it has.
  if (all && brush->texture && texture_folder_list->selected_caption != brush->texture->folder) {
    texture_folder_list->SelectText(brush->texture->folder);
    // Selecting the folder does not by itself rebuild texture_list, so the handler is called for
    // it. This has to happen before the texture's name is selected further down, because the name
    // must be in the list by then. The call also announces the folder to the other windows.
    TextureFolderOrImageChanged(texture_folder_list);
  }

  auto is = [&](int n) { return all || id == n; };
  auto value = [&](int n) { return static_cast<int>(m->get_param(brush, static_cast<std::int16_t>(n), 0)); };
  if (is(bp::type)) type_list->SelectTag(value(bp::type));
  if (is(bp::rot_mode)) rotation_mode_list->SelectTag(value(bp::rot_mode));
  if (is(bp::outline)) brush_circle_box->SetChecked(value(bp::outline) != 0);
  if (is(bp::k_correct)) correct_box->SetChecked(value(bp::k_correct) != 0);
  if (is(bp::spray)) spray_box->SetChecked(value(bp::spray) != 0);
  if (is(bp::invert_texture)) invert_texture_box->SetChecked(value(bp::invert_texture) != 0);
  // Size, antialias, blend mode and mix mode are read straight from the brush, while the
  // neighbouring values go through get_param.
  if (is(bp::size)) size_slider->SetValue(brush->size);
  if (is(bp::antialias)) antialias_box->SetChecked(brush->antialias);
  if (is(bp::bezier)) bezier_box->SetChecked(value(bp::bezier) != 0);
  if (is(bp::pressure_mode)) pressure_list->SelectText(brush->get_pressure_mode_text());
  if (is(brush_code_tip)) tip_list->SelectText(brush->get_tip_bitmap_name());
  if (is(brush_code_texture)) texture_list->SelectText(brush->get_texture_name());
  if (is(bp::texture_effect)) texture_effect_list->SelectTag(value(bp::texture_effect));
  if (is(bp::blend_mode)) blend_list->SelectText(brush->blend_mode);
  if (is(bp::mix_mode)) mix_list->SelectTag(brush->mix_mode);
  UpdateEnabled();
}

void TBrushCtrl1Object::UpdateEnabled() {
  for (sgui::TKVSlider* s : param_sliders) update_brush_ctrl_enabled(s, s->user_id);
  // Sliders carry their id in user_id, but these controls are paired with theirs here. A new list
  // or box needs an entry to be enabled and disabled with the brush.
  const std::pair<TControl*, int> bound[] = {
      {type_list, bp::type},
      {blend_list, bp::blend_mode},
      {pressure_list, bp::pressure_mode},
      {mix_list, bp::mix_mode},
      {rotation_mode_list, bp::rot_mode},
      {texture_effect_list, bp::texture_effect},
      {texture_list, brush_code_texture},
      {tip_list, brush_code_tip},
      {antialias_box, bp::antialias},
      {bezier_box, bp::bezier},
      {spray_box, bp::spray},
      {invert_texture_box, bp::invert_texture},
      {brush_circle_box, bp::outline},
      {correct_box, bp::k_correct},
  };
  for (const auto& [control, id] : bound) update_brush_ctrl_enabled(control, id);
}

void TBrushCtrl1Object::SetTextureFolder(const std::string&) {}

// Serves both texture lists. The folder list as sender stores and announces the folder and refills
// the image list without touching the brush; any other sender means an image was chosen and sets
// the brush's texture.
void TBrushCtrl1Object::TextureFolderOrImageChanged(TObject* sender) {
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  if (sender == texture_folder_list) {
    // Taken as a copy, so the list below is filled for this folder even if an answer to the notice
    // moves the selection.
    const std::string folder = texture_folder_list->selected_caption;
    if (CApp* app = get_app()) {
      app->texture_folder = folder;
      app->send_notice("texture_folder_changed", nullptr, 0);
    }
    texture_list->ClearItems();
    // The tag -1 stands for no texture; the other tags are indexes into the manager's whole list,
    // not positions in this filtered one.
    texture_list->AddItem(brush_none_name, -1);
    const auto& textures = m->textures();
    for (int i = 0; i < int(textures.size()); ++i)
      if (folder == "all" || textures[i]->folder == folder) texture_list->AddItem(textures[i]->name, i);
    return;
  }
  c_brush* b = get_current_brush();
  if (!b) return;
  const int tag = texture_list->selected_tag;
  const auto& textures = m->textures();
  // With 3 textures, tag 2 gives the third, while -1 and 3 both fall outside the range and give
  // null, which leaves the brush without a texture.
  b->set_texture(tag >= 0 && tag < int(textures.size()) ? textures[tag].get() : nullptr, true);
}

// Works like its texture counterpart, except that the list has no entry for none and the tip is
// set by its name and folder rather than by the tag.
void TBrushCtrl1Object::TipFolderOrImageChanged(TObject* sender) {
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  if (sender == tip_folder_list) {
    const std::string folder = tip_folder_list->selected_caption;
    if (CApp* app = get_app()) {
      app->bitmap_folder = folder;
      app->send_notice("bitmap_folder_changed", nullptr, 0);
    }
    tip_list->ClearItems();
    const auto& sources = m->bitmap_sources();
    for (int i = 0; i < int(sources.size()); ++i)
      if (folder == "all" || sources[i]->folder == folder) tip_list->AddItem(sources[i]->name, i);
    return;
  }
  if (c_brush* b = get_current_brush())
    b->set_tip_bitmap(tip_list->selected_caption, tip_folder_list->selected_caption, true);
}

// Gives a row the panel's width from left edge 1 and moves y past it. The height is added whether
// or not the row is moved, so both kinds of pass reach the same total: a slider 17 high at y 40
// puts the next row at 59. A hidden row leaves y alone.
void TBrushCtrl1Object::PlaceRow(TControl* c, int& y, bool visible, bool move) {
  if (visible) {
    if (move) c->SetBounds(1, y, panel->ClientWidth() - 1, c->Height());
    y += c->Height() + 2;
  }
  place_visibility(c, visible);
}

void TBrushCtrl1Object::PlaceLabeledRow(TControl* c, TControl* label, int& y, bool visible, bool move) {
  if (visible) {
    if (move) {
      // On a panel 200 wide with a label of 36, the control starts at 38 and is 160 wide, so it
      // ends 2 short of the right edge.
      c->SetBounds(label->Width() + 2, y, panel->ClientWidth() - label->Width() - 4, c->Height());
      label->SetTop(y + 2);
    }
    y += c->Height() + 4;
  }
  place_visibility(c, visible);
  place_visibility(label, visible);
}

void TBrushCtrl1Object::PlaceRowWithCompanion(TControl* c, TControl* companion, int& y, bool visible, bool move) {
  if (visible) {
    if (move) {
      // The control keeps its left edge and stretches to 4 short of the panel's right edge. The
      // companion gets only a new top, so its place beside the control comes from the bounds it
      // already has.
      c->SetBounds(c->Left(), y, panel->ClientWidth() - c->Left() - 4, c->Height());
      companion->SetTop(y);
    }
    y += c->Height() + 4;
  }
  place_visibility(c, visible);
  place_visibility(companion, visible);
}

void TBrushCtrl1Object::PlaceCheckRow(TControl* box, int& y, bool visible, bool move) {
  if (visible) {
    if (move) box->SetBounds(5, y, box->Width(), box->Height());
    // No gap is added, so boxes that follow one another touch.
    y += box->Height();
  }
  place_visibility(box, visible);
}

// A separator is never hidden, as it is what opens the section again. Its height follows the flag
// even when nothing is to be moved, so that it agrees with the 12 or 10 added to y. The result
// tells the caller whether to show the section's rows.
bool TBrushCtrl1Object::PlaceSeparator(TKVSeparator* s, int& y, bool move) {
  const int h = s->open ? 12 : 10;
  if (move) s->SetBounds(0, y, panel->ClientWidth(), h);
  else if (s->Height() != h) s->SetHeight(h);
  y += h;
  return s->open;
}

int TBrushCtrl1Object::NeededWidth() const {
  // The rows stretch to the panel's width from their left edge, less 1 on
  // the right (PlaceRow); a check box keeps its own left edge.
  int width = 0;
  // Visibility is not tested, so rows in folded sections count too and the width still holds once
  // they open. A slider that needs 150 asks for 152, and a box at left 5 that needs 140 asks for
  // 145; the result is then 152.
  for (int i = 0; i < panel->ControlCount(); ++i) {
    TControl* c = panel->Controls(i);
    if (auto* slider = dynamic_cast<sgui::TKVSlider*>(c))
      width = std::max(width, 1 + slider->NeededWidth() + 1);
    else if (auto* box = dynamic_cast<sgui::TKVCheckBox*>(c))
      width = std::max(width, box->Left() + box->NeededWidth());
  }
  return width;
}

// The order of the calls is the order on screen, with y as the running bottom edge. With
// visibility_only the rows are shown or hidden and y is summed up as usual, but apart from the
// separators' heights nothing is placed; the parent still gets its new height.
void TBrushCtrl1Object::Arrange(bool visibility_only) {
  const bool move = !visibility_only;
  int y = 2;
  PlaceLabeledRow(type_list, type_label, y, true, move);
  PlaceLabeledRow(blend_list, blend_label, y, true, move);
  y += 1;
  place_visibility(image_label, false);
  PlaceRowWithCompanion(tip_list, tip_folder_list, y, true, move);
  for (TControl* c : {static_cast<TControl*>(size_slider), static_cast<TControl*>(opacity_slider),
                      static_cast<TControl*>(ps_opacity_slider), static_cast<TControl*>(spacing_slider)})
    PlaceRow(c, y, true, move);
  y += 2;

  const bool a = PlaceSeparator(texture_separator, y, move);
  PlaceLabeledRow(texture_effect_list, texture_effect_label, y, a, move);
  place_visibility(texture_image_label, false);
  PlaceRowWithCompanion(texture_list, texture_folder_list, y, a, move);
  PlaceRow(texture_slider, y, a, move);
  PlaceCheckRow(invert_texture_box, y, a, move);
  // Extra gaps are added only for an open section, so a folded one takes up just the 10 of its
  // separator.
  if (a) y += 2;

  const bool b = PlaceSeparator(mix_separator, y, move);
  if (b) y += 2;
  PlaceLabeledRow(mix_list, mix_label, y, b, move);
  if (b) y += 2;
  // This slider stays hidden even when the section is open and takes no space, although it is
  // bound and refreshed like the others.
  place_visibility(mix_blur_slider, false);
  for (sgui::TKVSlider* s : {mix_slider, static_cast<sgui::TKVSlider*>(supplement_slider), mix_s_slider,
                             supplement_s_slider, blur_slider, mix_a1_slider, mix_a2_slider, erase_slider,
                             mix_layer_slider, jitter_h_slider, jitter_s_slider, jitter_v_slider})
    PlaceRow(s, y, b, move);
  if (b) y += 2;

  const bool d = PlaceSeparator(rotation_separator, y, move);
  if (d) y += 2;
  PlaceLabeledRow(rotation_mode_list, rotation_label, y, d, move);
  for (sgui::TKVSlider* s : {rotation_slider, rotation_point_slider, random_rotation_slider, random_min_size_slider,
                             static_cast<sgui::TKVSlider*>(jitter_slider)})
    PlaceRow(s, y, d, move);
  if (d) y += 2;

  const bool g = PlaceSeparator(pressure_separator, y, move);
  if (g) y += 2;
  PlaceLabeledRow(pressure_list, pressure_label, y, g, move);
  for (sgui::TKVSlider* s : {min_size_slider, min_opacity_slider, correct_slider}) PlaceRow(s, y, g, move);
  PlaceCheckRow(correct_box, y, g, move);
  if (g) y += 2;
  for (sgui::TKVCheckBox* box : {antialias_box, bezier_box, spray_box, brush_circle_box}) PlaceCheckRow(box, y, g, move);
  PlaceRow(bt1_slider, y, g, move);
  PlaceRow(bt2_slider, y, g, move);

  const bool e = PlaceSeparator(lattice_separator, y, move);
  for (sgui::TKVSlider* s : {lattice_slider, lattice_snap_slider, border_size_slider, border_slider})
    PlaceRow(s, y, e, move);

  TWinControl* parent = panel->Parent();
  // The rows are already placed by now; only the parent's height is left alone, either because
  // resize_parent is off or because the form is folded.
  if (!parent || !resize_parent) return;
  if (auto* form = dynamic_cast<TToolForm*>(parent); form && form->folded) return;
  // Changing the height can resize the panel and so call Arrange again through OnResize. That ends
  // by itself: y depends on the rows' heights and the open flags, not on the panel's size, so once
  // the parent has taken the height the test finds it equal.
  if (parent->ClientHeight() != y) parent->SetClientHeight(y);
}

}  // namespace paint

/*
 * Fills drop-down lists with brush choices and keeps them in step with the current brush. A user's
 * choice enters through Changed, which writes to the brush; a notice comes back through
 * BrushNotice or ParamNotice, which let ParamChanged move the selection and then renew the enabled
 * state. Lists of numbers are matched by tag, lists of texts by caption, so each text list
 * overrides both Changed and ParamChanged. The constructors of the parameter lists set the id and
 * add the items before they ask for the first selection.
 */
#include "panels/brush/brush_menu_list.h"

#include "base/edition.h"
#include "base/settings/param_registry.h"
#include "brush/ports/brush_env.h"
#include "brush/record/brush_param.h"
#include "brush/tips/texture_bitmap.h"
#include "picture/ports/mode_flags.h"
#include "sgui/sgui_host.h"

namespace paint {

namespace {

// One choice: the number stored in the brush, its caption in both languages, and whether it is
// offered in developer mode only.
struct tagged_caption {
  int tag;
  const char* english;
  const char* japanese;
  bool dev_only;
};

void add_items(sgui::TMenuList* list, const tagged_caption* rows, int count) {
  // Language and mode are read once per fill, so items already added keep their captions when
  // either changes later.
  const bool english = ui_language_english(), dev = get_dev_mode();
  for (int i = 0; i < count; ++i)
    if (dev || !rows[i].dev_only) list->AddItem(english ? rows[i].english : rows[i].japanese, rows[i].tag);
}

// Takes the row count from the array itself, so a table can grow without a count to keep up to
// date.
template <int N>
void add_items(sgui::TMenuList* list, const tagged_caption (&rows)[N]) {
  add_items(list, rows, N);
}

// The tags are what Changed writes to the brush, so a row may move but must keep its number. The
// gaps in the numbering are harmless, since selection goes by tag and not by position.
const tagged_caption kTypes[] = {
    {1, "normal", "ノーマル", false}, {4, "letter", "文字", false},   {5, "S1", "S1", true},
    {6, "S2", "S2", true},            {10, "p1", "p1", false},        {11, "p2", "p2", false},
    {12, "p3", "p3", false},          {13, "p4", "p4", true},         {51, "a1", "a1", false},
    {201, "t1", "t1", false},         {203, "t3", "t3", true},        {204, "t4", "t4", false},
    {205, "t5", "t5", true},          {206, "t6", "t6", true},        {300, "ST", "ST", false},
    {301, "ST Line", "ST Line", false},
};

// The tag is not the position: choosing the fourth row stores 5.
const tagged_caption kMixModes[] = {
    {1, "rough", "粗く", false}, {2, "fine", "細かく", false}, {3, "rough2", "粗く2", false}, {5, "fine2", "細かく2", false},
};

const tagged_caption kRotationModes[] = {
    {0, "none", "なし", false},
    {1, "traveling direction", "進行方向", false},
    {2, "traveling direction R", "進行方向 逆", false},
    {3, "constant", "一定", false},
    {4, "tilt", "傾き", false},
};

}  // namespace

// The order here is the order in the list. The 14 fixed names are followed by the optional ones,
// and "none" is last: 16 captions outside developer mode and the grey edition, 17 with developer
// mode, 15 in the grey edition alone.
std::vector<std::string> brush_blend_mode_captions(bool english, bool dev_mode, bool grey_edition) {
  static const char* const kNames[][2] = {
      {"normal", "通常"},           {"multiply", "乗算"},
      {"screen", "スクリーン"},     {"border", "境界"},
      {"add", "加算"},              {"linear burn", "焼き込み(リニア)"},
      {"hardlight", "ハードライト"}, {"linearlight", "リニアライト"},
      {"pinlight", "ピンライト"},   {"overlay", "オーバーレイ"},
      {"darken", "比較(暗)"},       {"lighten", "比較(明)"},
      {"diff", "差の絶対値"},       {"beta", "beta"},
  };
  std::vector<std::string> out;
  for (const auto& n : kNames) out.push_back(english ? n[0] : n[1]);
  if (dev_mode) out.push_back(english ? "add α" : "α加算");
  if (!grey_edition) out.push_back("hsv");
  out.push_back(english ? "none" : "なし");
  return out;
}

// Each item has tag 0 because the caption is the value. A list filled this way must write and
// select by caption; the base class's tag handling could not tell the items apart.
void add_brush_blend_mode_items(sgui::TMenuList* list) {
  for (const std::string& caption :
       brush_blend_mode_captions(ui_language_english(), get_dev_mode(), edition().grey_mode))
    list->AddItem(caption, 0);
}

void add_brush_type_items(sgui::TMenuList* list) { add_items(list, kTypes); }

void add_brush_prs_mode_items(sgui::TMenuList* list) {
  for (const std::string& caption : pressure_mode_texts()) list->AddItem(caption, 0);
}

void add_brush_mix_mode_items(sgui::TMenuList* list) { add_items(list, kMixModes); }

void add_brush_rot_mode_items(sgui::TMenuList* list) { add_items(list, kRotationModes); }

s_brush_menu_list::s_brush_menu_list(TComponent* owner) : sgui::TMenuList(owner) {
  text_color = TColor(30 | 30 << 8 | 30 << 16);
}

void s_brush_menu_list::Changed() {
  if (c_brush_mgr* m = get_brush_mgr()) m->set_param(get_current_brush(), param_id, selected_tag);
}

// A new brush may differ in any parameter, so this passes the code that ParamChanged accepts
// whatever the list's own id is.
void s_brush_menu_list::BrushChanged(c_brush* brush, c_brush*) { ParamChanged(brush, brush_code_all); }

void s_brush_menu_list::ParamChanged(c_brush* brush, int id) {
  if (id != param_id && id != brush_code_all) return;
  // The cast drops the fraction, so a value of 4.9 selects tag 4.
  if (c_brush_mgr* m = get_brush_mgr()) SelectTag(static_cast<int>(m->get_param(brush, param_id, 0)));
}

void s_brush_menu_list::BrushNotice(c_brush* brush, c_brush* old) {
  BrushChanged(brush, old);
  update_brush_ctrl_enabled(this, param_id);
}

// The enabled state is renewed even when the id is not this list's, because whether one parameter
// applies can depend on another, as the rotation angles do on the rotation mode.
void s_brush_menu_list::ParamNotice(c_brush* brush, int id) {
  ParamChanged(brush, id);
  update_brush_ctrl_enabled(this, param_id);
}

s_brush_blend_mode_list::s_brush_blend_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  // The id and the items must be in place before the ParamChanged call below, which selects among
  // them. That call has to be made in this constructor: during the base constructor the override
  // would not be reached yet.
  param_id = bp::blend_mode;
  add_brush_blend_mode_items(this);
  Hint = "描画";
  ShowHint = true;
  ParamChanged(get_current_brush(), param_id);
}

void s_brush_blend_mode_list::Changed() {
  // The caption is stored in the language of the list, which is why is_border_mode accepts the
  // border mode's name in both.
  if (c_brush* b = get_current_brush()) b->set_blend_mode(selected_caption, true);
}

void s_brush_blend_mode_list::ParamChanged(c_brush* brush, int id) {
  // Without a brush the selection stays as it was.
  if (brush && (id == bp::blend_mode || id == brush_code_all)) SelectText(brush->blend_mode);
}

// Changed and ParamChanged are inherited: the types are plain numbers, so the tag handling of the
// base class is enough.
s_brush_type_list::s_brush_type_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp::type;
  add_brush_type_items(this);
  Hint = "種類";
  ShowHint = true;
  ParamChanged(get_current_brush(), param_id);
}

s_brush_prs_mode_list::s_brush_prs_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp::pressure_mode;
  add_brush_prs_mode_items(this);
  ParamChanged(get_current_brush(), param_id);
}

void s_brush_prs_mode_list::Changed() {
  if (c_brush* b = get_current_brush()) b->set_pressure_mode_text(selected_caption, true);
}

void s_brush_prs_mode_list::ParamChanged(c_brush* brush, int id) {
  if (brush && (id == bp::pressure_mode || id == brush_code_all)) SelectText(brush->get_pressure_mode_text());
}

s_brush_mix_mode_list::s_brush_mix_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp::mix_mode;
  add_brush_mix_mode_items(this);
  ParamChanged(get_current_brush(), param_id);
}

s_brush_rot_mode_list::s_brush_rot_mode_list(TComponent* owner) : s_brush_menu_list(owner) {
  param_id = bp::rot_mode;
  font_size = 8;
  add_brush_rot_mode_items(this);
  // Not a mode: the first update selects even mode 0 and shows its caption.
  selected_tag = -1;
  ParamChanged(get_current_brush(), param_id);
}

void s_brush_rot_mode_list::ParamChanged(c_brush* brush, int) {
  // Reads the integer form of the entry straight from the brush, without going through the
  // manager.
  if (brush) SelectTag(brush->params[bp::rot_mode].value_i32);
}

// param_id stays 0, because the tip is announced by a code of its own and not by a parameter id.
// No items are added here.
TBrushBitmapFile::TBrushBitmapFile(TComponent* owner) : s_brush_menu_list(owner) {}

void TBrushBitmapFile::Changed() {
  if (c_brush* b = get_current_brush())
    b->set_tip_bitmap(selected_caption, folder_list ? folder_list->selected_caption : "/", true);
}

void TBrushBitmapFile::ParamChanged(c_brush* brush, int id) {
  if (brush && (id == brush_code_tip || id == brush_code_all)) SelectText(brush->get_tip_bitmap_name());
}

TTextureBitmapFile::TTextureBitmapFile(TComponent* owner) : s_brush_menu_list(owner) {}

// By tag: the texture's index, -1 for none.
void TTextureBitmapFile::Changed() {
  c_brush* b = get_current_brush();
  c_brush_mgr* m = get_brush_mgr();
  if (!b || !m) return;
  const auto& textures = m->textures();
  // Any tag outside the list of textures clears the texture: with three textures, 0 to 2 choose
  // one, while -1 or 3 gives null.
  b->set_texture(selected_tag >= 0 && selected_tag < int(textures.size()) ? textures[selected_tag].get() : nullptr,
                 true);
}

// Shown by name although it is chosen by tag, so the selection depends on the item's caption
// matching the texture's name.
void TTextureBitmapFile::ParamChanged(c_brush* brush, int id) {
  if (!brush || (id != brush_code_texture && id != brush_code_all)) return;
  SelectText(brush->texture ? brush->texture->name : ui_language_english() ? "none" : "なし");
}

}  // namespace paint

/*
 * Keeps option widgets and tool settings in step in both directions. Constructors put each control
 * on an idle list and destructors take it off, so a destroyed control is not called again. On an
 * idle step a control reads its setting and sets itself only when the two differ; lists carry the
 * user's choice the other way in Changed. Sliders and check boxes look their parameter up by Tag
 * each time, so the Tag can be set after construction. Integer choice lists share one logic
 * through the Read and Write pair that their subclasses supply.
 */
#include "panels/tool_options/param_controls.h"

#include "base/settings/param_registry.h"
#include "base/settings/tool_params.h"
#include "picture/ports/mode_flags.h"
#include "sgui/sgui_host.h"
#include "tools/tool_data.h"

namespace paint {

TParamSlider::TParamSlider(TComponent* owner) : TKVSlider(owner) { add_idle_graphic_control(this); }
TParamSlider::~TParamSlider() { remove_idle_graphic_control(this); }

void TParamSlider::IdleUpdate() {
  if (lbutton_down) return;
  c_param_registry* r = get_param_registry();
  // A real parameter wins: the integer lookup runs only when no real one has this id, so at most
  // one of the two pointers is set. Without a registry both become null and the slider keeps its
  // value.
  real_param = r ? r->find_d_param(Tag) : nullptr;
  int_param = r && !real_param ? r->find_i_param(Tag) : nullptr;
  double v;
  if (real_param)
    v = *real_param->target;
  else if (int_param)
    v = *int_param->target;
  else
    return;
  if (v != value) SetValue(v);
}

TParamCheckBox::TParamCheckBox(TComponent* owner) : TKVCheckBox(owner) { add_idle_graphic_control(this); }
TParamCheckBox::~TParamCheckBox() { remove_idle_graphic_control(this); }

void TParamCheckBox::IdleUpdate() {
  if (lbutton_down) return;
  c_param_registry* r = get_param_registry();
  param = r ? r->find_b_param(Tag) : nullptr;
  if (param && *param->target != checked) SetChecked(*param->target);
}

TParamMenuList::TParamMenuList(TComponent* owner) : TMenuList(owner) { add_idle_control(this); }
TParamMenuList::~TParamMenuList() { remove_idle_control(this); }

TPatternList::TPatternList(TComponent* owner, int number, std::initializer_list<const char*> items)
    : TParamMenuList(owner), number(number) {
  for (const char* c : items) AddItem(c, 0);
  SelectText(get_tool_param_text(number, "なし"));
}

void TPatternList::IdleUpdate() {
  // The item appears once the text is first stored; until then there is
  // nothing to follow.
  if (!item) item = find_tool_param(number);
  if (item && item->value != selected_caption) SelectText(item->value);
}

void TPatternList::Changed() {
  set_tool_param_text(number, selected_caption);
  // The text has just been stored, so a list that had no item yet can pick it up here and not on
  // the next idle step.
  if (!item) item = find_tool_param(number);
}

TLassoPatternList::TLassoPatternList(TComponent* owner)
    : TPatternList(owner, 10304, {"なし", "ﾌﾞﾗｼﾃｸｽﾁｬ", "投げ縄ﾃｸｽﾁｬ"}) {}
TShapePatternList::TShapePatternList(TComponent* owner)
    : TPatternList(owner, 10604, {"なし", "ﾌﾞﾗｼﾃｸｽﾁｬ", "矩形選択ﾃｸｽﾁｬ"}) {}
TBucketPatternList::TBucketPatternList(TComponent* owner)
    : TPatternList(owner, 10209, {"なし", "ﾌﾞﾗｼﾃｸｽﾁｬ", "ﾊﾞｹﾂﾃｸｽﾁｬ"}) {}
TMagicWandPatternList::TMagicWandPatternList(TComponent* owner)
    : TPatternList(owner, 10108, {"なし", "ﾌﾞﾗｼﾃｸｽﾁｬ"}) {}

void TIntChoiceList::IdleUpdate() {
  const int v = Read();
  // A list made with the value equal to its initial tag still needs the caption.
  if (v == selected_tag && !selected_caption.empty()) return;
  for (TMenuItem* item : items)
    if (item->Tag == v) {
      SelectText(item->Caption());
      return;
    }
  // Reached when no item carries the value, for instance a stored 0 in TGradBlendModeList, whose
  // tags start at 1.
  SelectTag(v);
}

void TIntChoiceList::Changed() { Write(selected_tag); }

TParamIntList::TParamIntList(TComponent* owner, int id) : TIntChoiceList(owner) { Tag = id; }

int TParamIntList::Read() { return get_param_int(Tag); }

void TParamIntList::Write(int value) {
  // Through the registry, so the main settings store holds the value at once.
  c_param_registry* r = get_param_registry();
  // Nothing is stored when the registry is missing or has no integer parameter with this id.
  if (r && r->find_i_param(Tag)) r->set_param_double(Tag, value);
}

namespace {
template <class List>
void add_items(List* list, std::initializer_list<std::pair<const char*, int>> items) {
  for (const auto& [caption, tag] : items) list->AddItem(caption, tag);
}
}  // namespace

TMagicWandTargetList::TMagicWandTargetList(TComponent* owner) : TParamIntList(owner, 10112) {
  add_items(this, {{"レイヤー", 0}, {"チャンネル", 1}});
}
TBucketTargetList::TBucketTargetList(TComponent* owner) : TParamIntList(owner, 10211) {
  add_items(this, {{"レイヤー", 0}, {"チャンネル", 1}});
}
TGradBlendModeList::TGradBlendModeList(TComponent* owner) : TParamIntList(owner, 10704) {
  add_items(this, {{"通常", 1}, {"乗算", 2}, {"スクリーン", 3}});
}
TGradColorList::TGradColorList(TComponent* owner) : TParamIntList(owner, 10703) {
  add_items(this, {{"描画色から背景色", 1}, {"描画色から透明", 2}});
}

TSpuitTargetList::TSpuitTargetList(TComponent* owner) : TIntChoiceList(owner) {
  // The language is read once, so the captions keep the language in force at construction; the
  // tags, which are what gets stored, are the same in both.
  const bool en = ui_language_english();
  add_items(this, {{en ? "all layer" : "すべてのレイヤー", 1},
                   {en ? "active layer" : "アクティブレイヤー", 2},
                   {en ? "screen" : "スクリーン", 4}});
}

int TSpuitTargetList::Read() { return spuit_source; }
void TSpuitTargetList::Write(int value) { spuit_source = value; }

}  // namespace paint

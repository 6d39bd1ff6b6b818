#include "panels/brush/brush_slider.h"

#include "brush/brush_param.h"
#include "brush/brush_settings.h"
#include "panels/brush/brush_param_meta.h"
#include "picture/mode_flags.h"

namespace paint {

namespace {

// One slider of the brush panel. A shown maximum of 0 keeps the slider's own
// (100); a maximum of 0 stands for the maximum brush size.
struct slider_row {
  int id;
  const char* english;
  const char* japanese;
  double min, max, display_max;
  bool whole_steps;
};

const slider_row kSliderRows[] = {
    {1, "size", "サイズ", 1, 0, -1, false},
    {2, "opacity", "濃度", 0, 256, 0, false},
    {3, "spacing", "間隔", 2, 512, 200, false},
    {4, "mix", "混色", 0, 256, 0, false},
    {5, "supplement", "補充", 0, 256, 0, false},
    {6, "texture", "テクスチャ", 0, 256, 0, false},
    {13, "mix S", "混色 S", 0, 256, 0, false},
    {14, "supplement S", "補充 S", 0, 256, 0, false},
    {16, "correct", "補正", 1, 15, 15, true},
    {18, "blur", "ぼかし", 0, 256, 0, false},
    {24, "jitter", "ジッター", 0, 50, 50, false},
    {26, "random min size", "ﾗﾝﾀﾞﾑ 最小ｻｲｽﾞ", 0, 100, 0, false},
    {27, "random rot", "ﾗﾝﾀﾞﾑ 回転", 0, 360, 360, false},
    {28, "min size", "最小サイズ", 0, 100, 0, false},
    {29, "min opacity", "最小濃度", 0, 100, 0, false},
    {31, "rot", "回転", 0, 360, 360, false},
    {32, "rot point", "回転 ﾎﾟｲﾝﾄ", 0, 360, 360, false},
    {35, "lattice", "格子", 0, 200, 0, false},
    {36, "lattice snap", "格子 吸着", 0, 1, 0, false},
    {37, "border size", "境界ｻｲｽﾞ", 1, 100, 0, false},
    {38, "border", "境界", 0, 256, 0, false},
    {45, "correct strength", "コルベル補正 強度", 0, 8, 8, false},
    {48, "ps opacity", "ps 不透明度", 0, 256, 0, false},
    {49, "mix a1", "混α1", 0, 256, 0, false},
    {50, "mix a2", "混α2", 0, 1024, 0, false},
    {51, "erase", "消去", 0, 256, 0, false},
    {52, "mix layer", "混色 ﾚｲﾔｰ", 0, 256, 0, false},
    {53, "jitter H", "ｼﾞｯﾀｰ H", 0, 180, 0, false},
    {54, "jitter S", "ｼﾞｯﾀｰ S", 0, 255, 0, false},
    {55, "jitter V", "ｼﾞｯﾀｰ V", 0, 255, 0, false},
    {60, "ST r", "ST 半径", 0, 256, 256, false},
    {61, "ST d", "ST 密度", 0, 256, 256, false},
};

const slider_row* find_row(int id) {
  for (const slider_row& r : kSliderRows)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace

void apply_brush_slider_value(int id, double value, bool dragging) {
  c_brush* brush = get_current_brush();
  if (!brush) return;
  if (id == brush_id_size)
    set_brush_size_from_control(brush, value, dragging);
  else if (c_brush_mgr* m = get_brush_mgr())
    m->set_param(brush, static_cast<std::int16_t>(id), value);
}

void setup_brush_slider(sgui::TKVSlider* slider, int id) {
  if (const slider_row* r = find_row(id)) {
    slider->SetCaption(ui_language_english() ? r->english : r->japanese);
    const double max = r->max == 0 ? get_max_brush_size() : r->max;
    slider->SetRange(r->min, max);
    if (r->display_max < 0) slider->display_max = max;
    else if (r->display_max > 0) slider->display_max = r->display_max;
    if (r->whole_steps) slider->steps = 1;
  } else {
    // No panel row (the rotation wave 56..59): the metadata describes it.
    slider->SetCaption(get_brush_param_label(id));
    slider->SetRange(get_brush_param_min(id), get_brush_param_max(id));
    slider->display_max = get_brush_param_display_max(id);
  }
  // The size too is bound by its id, so its changes reach the brush.
  slider->user_id = id;
  refresh_brush_slider(slider);
}

void refresh_brush_slider(sgui::TKVSlider* slider) {
  c_brush_mgr* m = get_brush_mgr();
  slider->SetValue(m ? m->get_param(get_current_brush(), static_cast<std::int16_t>(slider->user_id), 0) : 0);
}

TBrushSlider::TBrushSlider(TComponent* owner) : sgui::TKVSlider(owner) {}

void TBrushSlider::ChangeDone() { apply_brush_slider_value(user_id, value, dragging); }

void TBrushSlider::BrushNotice(c_brush*, c_brush*) {
  refresh_brush_slider(this);
  update_brush_ctrl_enabled(this, user_id);
}

void TBrushSlider::ParamNotice(c_brush*, int id) {
  if (id == brush_code_all || id == user_id) refresh_brush_slider(this);
  update_brush_ctrl_enabled(this, user_id);
}

TBrushSlider2::TBrushSlider2(TComponent* owner) : sgui::TKVSlider2(owner) {}

void TBrushSlider2::ChangeDone() { apply_brush_slider_value(user_id, value, dragging); }

void TBrushSlider2::BrushNotice(c_brush*, c_brush*) { refresh_brush_slider(this); }

void TBrushSlider2::ParamNotice(c_brush*, int id) {
  if (id == brush_code_all || id == user_id) refresh_brush_slider(this);
}

}  // namespace paint

/*
 * Shows the colour window settings and moves five integers between the parameters and the sliders.
 * One table ties each slider to its parameter, range and captions; run walks it once to fill the
 * form and once more, after a result of 1, to store the values. A further slider setting needs
 * only a row there.
 */
#include "sgui/dialogs/color_config_form.h"

#include <cmath>
#include <memory>

#include "base/settings/param_registry.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/widgets/slider.h"

namespace sgui {

namespace {

// One row of the table. The slider is a pointer to member, so the constant table can name a
// control of a form object that run has yet to make.
struct setting {
  TKVSlider* TColorConfigObjectBase::*slider;
  int param;
  int min, max;
  const char* japanese;
  const char* english;
};

constexpr setting kSettings[] = {
    {&TColorConfigObjectBase::x_count_slider, 30301, 8, 16, "横個数", "x count"},
    {&TColorConfigObjectBase::y_count_slider, 30302, 8, 16, "縦個数", "y count"},
    {&TColorConfigObjectBase::cell_width_slider, 30303, 8, 32, "マス目 幅", "cell width"},
    {&TColorConfigObjectBase::cell_height_slider, 30304, 8, 32, "マス目 高さ", "cell height"},
    {&TColorConfigObjectBase::hsv_size_slider, 30305, 120, 360, "HSV サイズ", "HSV size"},
};

}  // namespace

int c_color_config_form::run() {
  auto b = std::make_unique<TColorConfigObject>();
  const bool english = paint::ui_language_english();
  b->form->SetCaption(english ? "color window option" : "色ウィンドウ 設定");
  b->swatch_group->SetCaption(english ? "swatch" : "パレット");
  for (const setting& s : kSettings) {
    TKVSlider* slider = (*b).*s.slider;
    slider->SetCaption(english ? s.english : s.japanese);
    slider->SetIntRange(s.min, s.max);
    slider->SetValue(paint::get_param_int(s.param));
  }
  const int result = show_modal(b->form);
  // The value is cut towards zero before it is stored, so 12.7 would be kept as 12. Without a
  // registry nothing is stored.
  if (result == 1)
    if (paint::c_param_registry* reg = paint::get_param_registry())
      for (const setting& s : kSettings) reg->set_param_double(s.param, std::trunc(((*b).*s.slider)->value));
  return result;
}

}  // namespace sgui

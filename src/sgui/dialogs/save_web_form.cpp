/*
 * Runs a modal size dialog whose three boxes recompute one another from the picture's own size.
 * run fills the boxes before it attaches SizeChanged, so the starting texts cause no
 * recomputation, and reads width and height back once the dialog has closed. builder is set just
 * for that span, and SizeChanged does nothing without it.
 */
#include "sgui/dialogs/save_web_form.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "picture/cpicture.h"
#include "platform/core/numtext.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/canvas_forms.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"

namespace sgui {

namespace {

// side × number / denominator truncated, at least 1. Multiplying before
// dividing keeps 33.3 % of 1000 at 333 (0.333 as a double is a hair under).
int scaled_side(int side, double number, double denominator) {
  const double v = std::trunc(side * number / denominator);
  // The bounds are tested on the double, so a huge result becomes kMaxCanvasSide before the cast
  // to int could overflow. At the low end, 50 % of a side of 1 is 0.5, truncated to 0 and raised
  // to 1.
  return v < 1 ? 1 : v > kMaxCanvasSide ? kMaxCanvasSide : int(v);
}

int held_side(int v) { return std::clamp(v, 1, kMaxCanvasSide); }

}  // namespace

int c_save_web_form::run(paint::CPicture* target) {
  if (!target) return 2;
  picture = target;
  auto b = std::make_unique<TSaveWebFormObject>();
  builder = b.get();
  // Declared after b, so it runs before the form is freed, also when a conversion below throws;
  // builder is never left pointing at a dead form.
  struct clear_builder {
    TSaveWebFormObject*& b;
    ~clear_builder() { b = nullptr; }
  } clear{builder};

  b->form->SetCaption("web用に保存");
  b->scale_slider->SetVisible(false);
  b->width_slider->SetVisible(false);
  b->height_slider->SetVisible(false);
  b->scale_combo->SetText("100");
  for (const char* s : {"12.5", "25", "33.3", "50", "100"}) b->scale_combo->Items()->Add(s);
  b->width_combo->SetText(IntToStr(picture->width));
  b->height_combo->SetText(IntToStr(picture->height));
  for (TComboBox* c : {b->scale_combo, b->width_combo, b->height_combo})
    c->OnChange = [this](TObject* sender) { SizeChanged(sender); };

  const int result = show_modal(b->form);
  width = held_side(StrToInt(b->width_combo->Text()));
  height = held_side(StrToInt(b->height_combo->Text()));
  return result;
}

void c_save_web_form::SizeChanged(TObject* sender) {
  if (!builder || !picture) return;
  TSaveWebFormObject* b = builder;
  const int w = picture->width, h = picture->height;
  if (sender == b->scale_combo) {
    const double percent = StrToFloat(b->scale_combo->Text());
    b->width_combo->SetText(IntToStr(scaled_side(w, percent, 100)));
    b->height_combo->SetText(IntToStr(scaled_side(h, percent, 100)));
  } else if (sender == b->width_combo) {
    const int typed = StrToInt(b->width_combo->Text());
    // The typed box itself is not rewritten, even when out of range. For a 1600 × 1200 picture,
    // typing width 400 gives a scale of 25 and a height of 1200 × 400 / 1600 = 300.
    b->scale_combo->SetText(FloatToStr(double(typed) / w * 100));
    b->height_combo->SetText(IntToStr(scaled_side(h, typed, w)));
  } else if (sender == b->height_combo) {
    const int typed = StrToInt(b->height_combo->Text());
    b->scale_combo->SetText(FloatToStr(double(typed) / h * 100));
    b->width_combo->SetText(IntToStr(scaled_side(w, typed, h)));
  }
}

}  // namespace sgui

/*
 * Turns pointer moves and typed keys into a clamped number and draws it as a knob and a text. A
 * press or drag goes through SetFromPos, PosToValue and SetValue to ValueChanged; typed keys
 * collect in typed_text until CommitKeyInput sends them the same way. input_state decides which
 * path is active and which number Draw shows. Event handlers may destroy the slider, so a
 * TObjectGuard is checked before members are touched after several of these calls.
 */
#include "sgui/widgets/slider.h"

#include <algorithm>
#include <cmath>

#include "base/settings/param_registry.h"
#include "base/text/text_helpers.h"
#include "base/settings/ui_config.h"
#include "platform/core/numtext.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/graphics.h"
#include "sgui/sgui_host.h"
#include "sgui/win_control2.h"
#include "tools/key_state.h"

namespace sgui {

namespace {

constexpr int kMargin = 5;
// One eighth of the pointer's travel while Shift is held.
constexpr double kFineFactor = 0.125;

constexpr int kShift = 16, kEnter = 13, kEsc = 27, kPadPoint = 110, kPeriod = 190;

// The value a typed number stands for: the number is shown as value / max *
// display_max, so it maps back through the same ratio (or is the value itself
// when the shown maximum is 0).
double typed_to_value(double number, double max, double display_max) {
  // With max 1 and display_max 100, a typed 50 gives 1 * 50 / 100 = 0.5.
  return display_max != 0 ? max * number / display_max : number;
}

}  // namespace

TKVSlider::TKVSlider(TComponent* owner) : TGraphicControl2(owner) {
  Tag = 0;
  SetHeight(paint::get_ui_config_int("slider_height", 20));
  font_size = paint::get_ui_config_int("slider_font_size", 8);
  font_name = paint::get_ui_config_string("slider_font_name", "MSゴシック");
}

TKVSlider::~TKVSlider() {
  BeginDestroy();
  // The host holds a plain pointer to the slider that receives keys; it is cleared here so that it
  // does not outlive the object.
  if (paint::c_sgui_host* h = paint::get_sgui_host(); h && h->key_input_slider() == this)
    h->set_key_input_slider(nullptr);
}

void TKVSlider::SetRange(double lo, double hi) {
  min = lo;
  max = hi;
  // std::clamp needs its lower bound not above the upper one, so the ends are sorted first in case
  // the range is given reversed.
  value = std::clamp(value, std::min(min, max), std::max(min, max));
  Repaint();
}

void TKVSlider::SetIntRange(int lo, int hi) {
  min = lo;
  max = hi;
  steps = 1;
  display_max = hi;
  value = std::clamp(value, std::min(min, max), std::max(min, max));
  Repaint();
}

void TKVSlider::SetValue(double v) {
  // A NaN fails every comparison, so the clamp below would turn it into max; it becomes min
  // instead.
  if (std::isnan(v)) v = min;
  v = std::max(min, std::min(max, v));
  // With steps 4, a value of 0.9 becomes trunc(3.6) / 4 = 0.75.
  if (steps > 0) v = std::trunc(v * steps) / steps;
  const bool changed = v != value;
  value = v;
  if (max != 0 && changed) Invalidate();
}

double TKVSlider::PosToValue(double x) {
  const int track = TrackWidth() - 2 * kMargin;
  if (track == 0) return max;
  // For a width of 110 without the popup area and a range of 0 to 100, the track is 100 pixels and
  // x = 55 gives 50.
  double v = min + (x - kMargin) * (max - min) / track;
  return std::max(min, std::min(max, v));
}

double TKVSlider::ValueToPos(double v) {
  // This test also keeps the division below away from a zero range.
  if (std::trunc(max - min) == 0) return kMargin;
  return (v - min) * (TrackWidth() - 2 * kMargin) / (max - min) + kMargin;
}

void TKVSlider::SetFromPos(double x) {
  double v = PosToValue(x);
  if (v == value) return;
  SetValue(v);
  ValueChanged();
}

void TKVSlider::ValueChanged() {
  // The parameter is written first, so that OnChange and ChangeDone already find the new value in
  // the registry.
  if (Tag != 0)
    if (paint::c_param_registry* r = paint::get_param_registry()) r->set_param_double(Tag, value);
  TObjectGuard alive(this);
  FireEvent(OnChange, this);
  if (alive.Alive()) ChangeDone();
}

void TKVSlider::ChangeDone() {}

void TKVSlider::LButtonDown(int x, int, int) {
  if (x < TrackWidth()) {
    paint::set_key_input_slider(this);
    input_state = input_dragging;
    dragging = true;
    // When Shift is already down at the press, the press point itself is the anchor; otherwise the
    // drag sets it at the first move with Shift held.
    fine_anchored = paint::key_state.shift;
    fine_anchor_x = x;
    SetFromPos(x);
    return;
  }
  if (popup_menu) {
    if (captured_window()) ReleaseCapture();
    POINT p = ClientToScreen(POINT{0, Height()});
    TObjectGuard alive(this);
    popup_menu->Popup(p.x, p.y);
    if (!alive.Alive()) return;
  }
  input_state = input_idle;
}

void TKVSlider::LButtonDrag(int x, int, int) {
  if (input_state != input_dragging) return;
  const bool shift = paint::key_state.shift;
  if (!fine_anchored && shift) {
    fine_anchor_x = x;
    fine_anchored = true;
  }
  // With the anchor at 100 and the pointer at 140, the position used is 100 + 40 / 8 = 105.
  SetFromPos(shift ? fine_anchor_x + (x - fine_anchor_x) * kFineFactor : double(x));
}

void TKVSlider::LButtonUp(int, int, int) {
  TObjectGuard alive(this);
  if (input_state == input_typing) {
    CommitKeyInput();
  } else if (input_state == input_dragging) {
    dragging = false;
    // Only the event is repeated here; the parameter was already written by ValueChanged during
    // the drag.
    FireEvent(OnChange, this);
    if (!alive.Alive()) return;
    ChangeDone();
    if (!alive.Alive()) return;
    input_state = input_idle;
  }
  paint::set_key_input_slider(nullptr);
}

void TKVSlider::RButtonDown(int, int, int) { BeginKeyInput(); }

void TKVSlider::BeginKeyInput() {
  input_state = input_typing;
  paint::set_key_input_slider(this);
  typed_text.clear();
  dragging = false;
}

bool TKVSlider::TypedNumber(double& number) const {
  // A lone point or minus is an entry just begun, so it counts as no number and the value is left
  // alone.
  if (typed_text.empty() || typed_text == "." || typed_text == "-") return false;
  return TryStrToFloat(typed_text, number);
}

void TKVSlider::KeyInput(int key) {
  // Starting an entry clears the old text, and the same key is then handled below, so the first
  // digit is not lost. Shift alone starts nothing.
  if (input_state != input_typing && key != kShift) BeginKeyInput();
  // Codes 96 to 105 are the numeric keypad and 48 to 57 the digit row; 98 appends '0' + 2, which
  // is '2'.
  if (key >= 96 && key <= 105) {
    typed_text += char('0' + key - 96);
  } else if (key >= 48 && key <= 57) {
    typed_text += char('0' + key - 48);
  } else if (key == kEnter) {
    CommitKeyInput();
  } else if (key == kEsc) {
    paint::set_key_input_slider(nullptr);
    typed_text.clear();
    input_state = input_idle;
    Invalidate();  // back to the stored value
  } else if (key == kPadPoint || key == kPeriod) {
    // A second point is ignored: the text stays a number.
    if (typed_text.find('.') == std::string::npos) typed_text += '.';
  }
  double number;
  if (TypedNumber(number)) {
    typed_value = typed_to_value(number, max, display_max);
    Repaint();
  }
}

void TKVSlider::CommitKeyInput() {
  input_state = input_idle;
  paint::set_key_input_slider(nullptr);
  double number;
  // The text is parsed before it is cleared, and the state is already idle, so handlers run by
  // ValueChanged see a finished entry.
  const bool has_number = TypedNumber(number);
  typed_text.clear();
  if (has_number) {
    SetValue(typed_to_value(number, max, display_max));
    TObjectGuard alive(this);
    ValueChanged();
    if (!alive.Alive()) return;
  }
  Invalidate();  // the typed number gives way to the stored value
}

std::string TKVSlider::ShownText(double v) const {
  double n = v;
  if (display_max != max && max != 0) n = v / max * display_max;
  // With a factor of 10, 33.37 is shown as trunc(333.7) / 10 = 33.3.
  if (display_factor > 0) n = std::trunc(n * display_factor) / display_factor;
  return paint::double_to_text(n) + suffix;
}

int TKVSlider::NeededWidth() const {
  // A bitmap's canvas serves for measuring, so the control's own canvas is not needed. The font
  // must match the one set in Draw.
  TBitmap measure;
  TCanvas* cv = measure.Canvas();
  cv->Font()->SetName(font_name);
  cv->Font()->SetSize(font_size);
  const int c = Height() / 4;
  const int number =
      std::max({cv->TextWidth(ShownText(min)), cv->TextWidth(ShownText(max)), cv->TextWidth(ShownText())});
  return c + cv->TextWidth(Caption()) + c + number + c + (Width() - TrackWidth());
}

void TKVSlider::Draw() {
  TCanvas* cv = Canvas();
  const int w = TrackWidth(), h = Height(), c = h / 4;
  double v = input_state == input_typing ? typed_value : value;
  // A typed number may lie outside the range until it is committed: typing 500 in a range of 0 to
  // 100 shows 100.
  v = std::max(min, std::min(max, v));
  const TColor ink = Enabled() ? clBlack : TColor(0x808080);

  cv->Font()->SetName(font_name);
  cv->Font()->SetSize(font_size);
  cv->Font()->SetColor(ink);
  cv->Brush()->SetStyle(bsSolid);
  cv->Brush()->SetColor(clBtnFace);
  cv->FillRect(RECT{0, 0, Width(), h});
  cv->Brush()->SetStyle(bsClear);
  cv->TextOut(c, 0, Caption());

  paint::draw_sunken_frame(cv, c, h - c - 1, w - c, h - c + 1);

  // ValueToPos is virtual, so a derived slider's own curve places the knob here.
  const int p = int(ValueToPos(v));
  cv->Brush()->SetStyle(bsSolid);
  cv->Brush()->SetColor(clBtnFace);
  cv->Pen()->SetColor(ink);
  cv->Rectangle(p - 3, h - 2 * c, p + 3, h);
  paint::draw_raised_frame(cv, p - 3, h - 2 * c, p + 3, h);

  const std::string text = ShownText(v);
  cv->Brush()->SetStyle(bsClear);
  cv->TextOut(w - c - cv->TextWidth(text), 0, text);
}

}  // namespace sgui

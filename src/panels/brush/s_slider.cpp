/*
 * Turns pointer and key input into a value with a small state machine held in mode. Drags go
 * through SetFromPosition and typed numbers through TypedToValue, and both end in the virtual
 * SetValue, where a derived class can redirect them. The host points at the slider that receives
 * keys; a press claims that place, and release, commit, Esc or destruction gives it up.
 */
#include "panels/brush/s_slider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/key_state.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"
#include "sgui/sgui_host.h"

namespace paint {

namespace {

constexpr int kShift = 16, kEnter = 13, kEsc = 27, kPadPoint = 110, kPeriod = 190;
// One eighth of the pointer's travel while Shift is held.
constexpr double kFineFactor = 0.125;

// Red goes into the low byte: (180, 180, 255) becomes 0xFFB4B4.
TColor color_of(Rgb c) { return TColor(c.r | c.g << 8 | c.b << 16); }
TColor grey(int v) { return TColor(v | v << 8 | v << 16); }

// GetKeyState sets the top bit of its 16-bit result while the key is down, which makes it
// negative.
bool shift_down() { return GetKeyState(kShift) < 0; }

}  // namespace

std::string format_slider_value(double x, bool decimals) {
  if (!decimals) return std::to_string(static_cast<std::int64_t>(x));
  // Both numbers count tenths, so their difference is the digit after the point: 50.19 gives t =
  // 501, w = 500 and "50.1".
  const std::int64_t t = static_cast<std::int64_t>(x * 10);
  const std::int64_t w = static_cast<std::int64_t>(x) * 10;
  if (t == w) return std::to_string(t / 10);
  return std::to_string(t / 10) + "." + std::to_string(t - w);
}

s_slider::s_slider(TComponent* owner) : sgui::TGraphicControl2(owner) {}

s_slider::~s_slider() {
  if (c_sgui_host* h = get_sgui_host(); h && h->key_input_s_slider() == this)
    h->set_key_input_s_slider(nullptr);
}

void s_slider::Draw() {
  if (max == min) return;
  TCanvas* c = Canvas();
  const bool enabled = Enabled();
  const int w = Width(), h = Height();

  double v = mode == mode_typing ? typed_value : value;
  v = std::clamp(v, std::min(min, max), std::max(min, max));
  // The clamp keeps the share between 0 and 1. At width 142, range 0..200 and value 50 the bar is
  // 35 pixels.
  const int bar = static_cast<int>(w * (v - min) / (max - min));

  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(enabled ? grey(230) : grey(190));
  c->FillRect(RECT{0, 0, w, h});
  c->Brush()->SetColor(enabled ? color_of(bar_color) : grey(180));
  c->FillRect(RECT{0, 0, bar, h});
  c->Brush()->SetColor(enabled ? grey(50) : grey(135));
  c->FrameRect(RECT{0, 0, w, h});

  c->Font()->SetSize(8);
  c->Font()->SetColor(enabled ? grey(35) : grey(85));
  c->Brush()->SetStyle(bsClear);
  c->TextOut(3, 1, caption);
  const std::string text = format_slider_value(display_max * v / max, decimals);
  c->TextOut(w - 2 - c->TextWidth(text), 1, text);
}

void s_slider::LButtonDown(int x, int, int) {
  set_key_input_s_slider(this);
  mode = mode_dragging;
  dragging = true;
  shift_latched = shift_down();
  anchor_x = x;
  SetFromPosition(x);
}

void s_slider::LButtonDrag(int x, int, int) {
  if (mode != mode_dragging) return;
  const bool shift = shift_down();
  // The anchor moves to where Shift is first seen, so slowing down causes no jump. From anchor 40,
  // a pointer at 80 then counts as 45. The latch holds until the next press.
  if (!shift_latched && shift) {
    anchor_x = x;
    shift_latched = true;
  }
  SetFromPosition(shift ? anchor_x + (x - anchor_x) * kFineFactor : double(x));
}

void s_slider::LButtonUp(int x, int y, int keys) {
  if (mode == mode_typing) {
    CommitTyping();
  } else if (mode == mode_dragging) {
    // Cleared before the last move so that SetValue sees the drag as ended, while mode must still
    // be dragging or LButtonDrag would return at once.
    dragging = false;
    LButtonDrag(x, y, keys);
    mode = mode_idle;
  }
  StopReceivingKeys();
}

void s_slider::RButtonDown(int, int, int) { StartTyping(); }

void s_slider::SetFromPosition(double x) {
  const int w = Width();
  // A pointer outside the control gives a value beyond the range, which SetValue clamps.
  if (w != 0) SetValue(min + x / w * (max - min));
}

void s_slider::SetValue(double v) {
  value = std::clamp(v, std::min(min, max), std::max(min, max));
  Invalidate();
}

void s_slider::KeyInput(int key) {
  // Must precede the digit handling: StartTyping empties the text, and this key is then its first
  // character.
  if (mode != mode_typing && key != kShift) StartTyping();
  if (key >= 48 && key <= 57) {
    typed_text += char('0' + key - 48);
  } else if (key >= 96 && key <= 105) {
    typed_text += char('0' + key - 96);
  } else if (key == kPadPoint || key == kPeriod) {
    typed_text += '.';
  } else if (key == kEnter) {
    CommitTyping();
  } else if (key == kEsc) {
    StopReceivingKeys();
    typed_text.clear();
    mode = mode_idle;
    Invalidate();
  }
  double number;
  // Previews the entry after each key. Text that is no number yet keeps the last preview, and
  // after Enter or Esc the text is empty.
  if (TypedNumber(number)) {
    typed_value = TypedToValue(number);
    Invalidate();
  }
}

void s_slider::StartTyping() {
  mode = mode_typing;
  set_key_input_s_slider(this);
  typed_text.clear();
  dragging = false;
}

void s_slider::CommitTyping() {
  mode = mode_idle;
  StopReceivingKeys();
  double number;
  // Read before the text is cleared, since TypedNumber parses typed_text.
  const bool has_number = TypedNumber(number);
  typed_text.clear();
  if (has_number) SetValue(TypedToValue(number));
  Invalidate();
}

void s_slider::StopReceivingKeys() {
  if (c_sgui_host* h = get_sgui_host(); h && h->key_input_s_slider() == this)
    h->set_key_input_s_slider(nullptr);
}

bool s_slider::TypedNumber(double& number) const {
  if (typed_text.empty() || typed_text == "." || typed_text == "-") return false;
  // The platform's strict rules: "1.2.3" and the like are no number.
  try {
    number = StrToFloat(typed_text);
  } catch (const EConvertError&) {
    return false;
  }
  return std::isfinite(number);
}

double s_slider::TypedToValue(double number) const {
  // Undoes the scaling in Draw: with max 256 and display_max 100, a typed 50 becomes 128.
  return display_max != 0 ? max * number / display_max : number;
}

}  // namespace paint

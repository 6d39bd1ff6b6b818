/*
 * Draws a saturation-value square and a hue bar, and turns presses and drags on them into colour
 * changes. A press or drag goes through SetFromPoint, which combines the part under the mouse with
 * the rest of the current colour and hands the result to the ColorMgr. Both controls listen to
 * that manager, and color_changed leads to ColorChanged, which redraws. The markers are placed
 * from the manager's current colour at drawing time, so the controls keep no picked colour of
 * their own.
 */
#include "panels/color/hsv_square.h"

#include <algorithm>

#include "base/dib/dib_draw.h"
#include "base/settings/param_registry.h"
#include "panels/panel_terms.h"
#include "sgui/draw_bits.h"
#include "tools/key_state.h"

namespace paint {

using namespace panel_terms;

namespace {

constexpr int kHsvSizeParam = 30305;
constexpr int kReverseValueParam = 30480;

// Alt alone picks for the other slot.
void set_picked(ColorMgr* mgr, Hsv hsv) {
  if (key_state_matches(key_state, "alt")) mgr->set_other_hsv(hsv);
  else mgr->set_select_hsv(hsv);
}

}  // namespace

void draw_hsv_marker(TCanvas* canvas, int x, int y) {
  static const char* const rows[13] = {
      "0000111110000", "0001111111000", "0011222221100", "0112111112110", "0121100011210",
      "0121000001210", "0121000001210", "0121000001210", "0121100011210", "0112111112110",
      "0011222221100", "0001111111000", "0000111110000"};
  // Index 6 is the middle of 13, so starting 6 left of and 6 above (x, y) puts the ring's centre
  // on that point.
  for (int i = 0; i < 13; ++i) sgui::draw_bit_row(canvas, x - 6, y - 6 + i, rows[i]);
}

// --- TSVCtrl ---

TSVCtrl::TSVCtrl(TComponent* owner) : TGraphicControl2(owner) {
  SetGradientSize(get_param_int(kHsvSizeParam));
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->add_listener(&listener_);
}

TSVCtrl::~TSVCtrl() {
  // The manager was given the address of a member, so it has to be taken back before this object
  // goes.
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->remove_listener(&listener_);
}

void TSVCtrl::SetGradientSize(int n) {
  if (gradient && gradient->width == n) return;
  gradient = std::make_unique<c_dib24>();
  gradient->create(std::max(n, 1), std::max(n, 1));
  // The bar picks hues 0 to 359, so 361 matches none of them and forces RebuildGradient to fill
  // the new, still empty bitmap.
  cached.h = 361;
  RebuildGradient();
}

void TSVCtrl::RebuildGradient() {
  if (!gradient || !gradient->bits) return;
  ColorMgr* mgr = get_app_color_mgr();
  const Hsv now = mgr ? mgr->get_select_hsv() : Hsv();
  const bool reversed = get_param_bool(kReverseValueParam);
  // Only hue and direction shape the gradient; a change of saturation or value alone moves the
  // marker and needs no refill.
  if (now.h == cached.h && reversed == cached_reversed) return;
  cached_reversed = reversed;
  cached = now;
  const int w = gradient->width, h = gradient->height;
  for (int y = 0; y < h; ++y) {
    int v = y * 256 / h;
    if (reversed) v = 255 - v;
    for (int x = 0; x < w; ++x) put(*gradient, x, y, hsv_to_rgb_exact(Hsv(cached.h, uint8_t(x * 256 / w), uint8_t(v))));
  }
}

void TSVCtrl::SetFromPoint(double x, double y) {
  ColorMgr* mgr = get_app_color_mgr();
  if (!mgr || !gradient) return;
  // The setting can change without a colour notice, so the gradient is brought up to date first
  // and the value picked follows the new direction.
  if (cached_reversed != get_param_bool(kReverseValueParam)) RebuildGradient();
  const int w = gradient->width, h = gradient->height;
  // In a square 120 wide, x = 60 gives 128; x = 120, just past the edge, gives 256 and is held to
  // 255. Drags outside the square therefore stick to its border.
  const int s = int(std::clamp(x * 256 / w, 0.0, 255.0));
  int v = int(std::clamp(y * 256 / h, 0.0, 255.0));
  if (cached_reversed) v = 255 - v;
  set_picked(mgr, Hsv(mgr->get_select_hsv().h, uint8_t(s), uint8_t(v)));
  Invalidate();
}

void TSVCtrl::ColorChanged() {
  RebuildGradient();
  DrawNow();
}

void TSVCtrl::Draw() {
  if (!gradient) return;
  TCanvas* c = Canvas();
  blit_dib(c->Handle(), gradient.get(), 0, 0);
  ColorMgr* mgr = get_app_color_mgr();
  const Hsv hsv = mgr ? mgr->get_select_hsv() : Hsv();
  // Uses the direction the gradient was filled with, not the live setting, so the marker agrees
  // with the picture under it.
  const int v = cached_reversed ? 255 - hsv.v : hsv.v;
  // Rounding down both ways can shift the marker by a pixel: at width 120, x = 50 picks saturation
  // 106, which is drawn at 49.
  draw_hsv_marker(c, gradient->width * hsv.s / 256, gradient->height * v / 256);
}

void TSVCtrl::LButtonDown(int x, int y, int) {
  press_x = x;
  press_y = y;
  SetFromPoint(x, y);
}

void TSVCtrl::LButtonDrag(int x, int y, int) { SetFromPoint(x, y); }

// --- THCtrl ---

THCtrl::THCtrl(TComponent* owner) : TGraphicControl2(owner) {
  SetBarLength(get_param_int(kHsvSizeParam));
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->add_listener(&listener_);
}

THCtrl::~THCtrl() {
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->remove_listener(&listener_);
}

void THCtrl::SetBarLength(int n) {
  if (bar && bar->width == n) return;
  bar = std::make_unique<c_dib24>();
  n = std::max(n, 1);
  if (!bar->create(n, 10)) return;
  for (int x = 0; x < n; ++x) {
    // Full saturation and value make the bar independent of the current colour, so it is filled
    // once per length. With n = 120 each pixel steps the hue by 3, ending at 357.
    const Rgb c = hsv_to_rgb_exact(Hsv(x * 360 / n, 255, 255));
    for (int y = 0; y < 10; ++y) put(*bar, x, y, c);
  }
}

void THCtrl::SetFromPoint(double x, double) {
  ColorMgr* mgr = get_app_color_mgr();
  if (!mgr || !bar) return;
  const int h = int(std::clamp(x * 360 / bar->width, 0.0, 359.0));
  const Hsv now = mgr->get_select_hsv();
  set_picked(mgr, Hsv(h, now.s, now.v));
}

void THCtrl::ColorChanged() { DrawNow(); }

void THCtrl::Draw() {
  if (!bar) return;
  TCanvas* c = Canvas();
  blit_dib(c->Handle(), bar.get(), 0, 0);
  ColorMgr* mgr = get_app_color_mgr();
  draw_hsv_marker(c, bar->width * (mgr ? mgr->get_select_hsv().h : 0) / 360, Height() / 2);
}

void THCtrl::LButtonDown(int x, int y, int) {
  press_x = x;
  press_y = y;
  SetFromPoint(x, y);
}

void THCtrl::LButtonDrag(int x, int y, int) { SetFromPoint(x, y); }

// --- the square above the bar ---

namespace hsv_old {

THSVControl::THSVControl(TComponent* owner) : THSVControlBase(owner) {
  focus_on_click = false;
  square = new TSVCtrl(this);
  square->SetParent(this);
  bar = new THCtrl(this);
  bar->SetParent(this);
  SetSize(get_param_int(kHsvSizeParam));
}

void THSVControl::SetSize(int n) {
  square->SetGradientSize(n);
  bar->SetBarLength(n);
  square->SetBounds(5, 5, n, n);
  // Reads the square's height after its SetBounds, so the order matters: for n = 120 the bar
  // starts at 130 and ends at 140, the control's full height.
  bar->SetBounds(5, square->Height() + 10, n, 10);
  SetBounds(Left(), Top(), n + 10, n + 20);
}

}  // namespace hsv_old

}  // namespace paint

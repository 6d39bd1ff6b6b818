/*
 * Wraps single canvas, control and bitmap calls for the program's own controls, mostly adding the
 * checks that save needless repaints or skip absent objects. The classes tie a resource to a
 * scope: a font, the clipboard, a memory lock, the wait cursor and an off-screen bitmap are given
 * back or copied out in their destructors. How long such an object lives therefore decides when
 * its effect ends, and the canvas or handle it works on has to outlive it.
 */
#include "platform/gui/vcl/draw_helpers.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/clock.h"
#include "platform/gui/blit.h"
#include "platform/gui/font.h"
#include "platform/gui/vcl/clipboard.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint {
namespace {

// One path draws all four edges. For 0, 0, 10, 5 it starts at (0, 4), goes up to (0, 0) and right
// to (9, 0), then changes colour and returns by (9, 4) to (0, 4). The pen keeps the second colour
// afterwards.
void frame(TCanvas* c, int left, int top, int right, int bottom, TColor first, TColor second) {
  TPen* pen = c->Pen();
  pen->SetColor(first);
  c->MoveTo(left, bottom - 1);
  c->LineTo(left, top);
  c->LineTo(right - 1, top);
  pen->SetColor(second);
  c->LineTo(right - 1, bottom - 1);
  c->LineTo(left, bottom - 1);
}

}  // namespace

void draw_sunken_frame(TCanvas* c, int left, int top, int right, int bottom) {
  frame(c, left, top, right, bottom, 0x141414, 0xF0F0F0);
}

void draw_raised_frame(TCanvas* c, int left, int top, int right, int bottom) {
  frame(c, left, top, right, bottom, 0xF0F0F0, 0x141414);
}

void set_font_color(TCanvas* c, TColor color) { c->Font()->SetColor(color); }

void text_out(TCanvas* c, int x, int y, const char* text, int length) {
  if (!text || length <= 0) return;
  c->TextOut(x, y, std::string(text, std::size_t(length)));
}

int text_width(TCanvas* c, const std::string& text) { return c->TextWidth(text); }

int text_height(TCanvas* c, const std::string& text) { return c->TextHeight(text); }

void draw_text_centered(TCanvas* c, const RECT& r, const std::string& text) {
  c->Brush()->SetStyle(bsClear);
  SIZE s = c->TextExtent(text);
  c->TextOut((r.right - r.left - s.cx) / 2, (r.bottom - r.top - s.cy) / 2, text);
}

void draw_polygon(TCanvas* c, const POINT* points, int last_index) {
  // The second argument is the last index, not a count, so 99 caps the shape at 100 points.
  c->Polygon(points, std::min(last_index, 99));
}

HDC get_canvas_dc(TCanvas* c) { return c->Handle(); }

void set_control_bounds(TControl* c, int left, int top, int width, int height) {
  if (c->Left() != left || c->Top() != top || c->Width() != width || c->Height() != height)
    c->SetBounds(left, top, width, height);
}

void set_control_enabled(TControl* c, bool enabled) {
  if (c->Enabled() == enabled) return;
  c->SetEnabled(enabled);
  c->Repaint();
}

void set_control_font_size(TControl* c, int size) { c->Font()->SetSize(size); }

void set_bitmap_size(TBitmap* b, int width, int height) {
  if (!b) return;
  b->SetWidth(width);
  b->SetHeight(height);
}

void set_timer_interval(TTimer* t, unsigned ms) {
  if (t) t->SetInterval(ms);
}

void blit_bitmap(HDC dc, int x, int y, int w, int h, TBitmap* b, int sx, int sy) {
  if (!b || b->Empty()) return;
  BitBlt(dc, x, y, w, h, b->Canvas()->Handle(), sx, sy, SRCCOPY);
}

void load_button_glyph(TSpeedButton* b, const std::string& path) {
  std::error_code ec;
  // The error_code overload reports a missing or unreadable path as false instead of throwing.
  if (!b || !std::filesystem::is_regular_file(path, ec)) return;
  b->Glyph()->LoadFromFile(path);
  b->Invalidate();
}

c_font::~c_font() {
  if (font_) DeleteObject(font_);
}

void c_font::set(const std::string& f, int h, int w, bool b, bool i) {
  // The font_ test makes the first call create a font even when the arguments equal the field
  // defaults.
  if (font_ && f == face && h == height && w == width && bold == (b ? 1 : 0) && italic == (i ? 1 : 0)) return;
  face = f;
  height = h;
  width = w;
  bold = b ? 1 : 0;
  italic = i ? 1 : 0;
  // A handle taken earlier from handle() dies here, so fetch it again after set().
  if (font_) DeleteObject(font_);
  font_ = CreateFontA(h, w, 0, 0, b ? FW_BOLD : 0, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH,
                      face.c_str());
}

c_clipboard::~c_clipboard() {
  if (opened_) CloseClipboard();
}

bool c_clipboard::open(HWND owner) {
  opened_ = OpenClipboard(owner) != FALSE;
  return opened_;
}

c_global_lock::c_global_lock(void* handle) : handle_(handle) {
  if (handle_) ptr_ = GlobalLock(handle_);
}

c_global_lock::~c_global_lock() {
  if (ptr_) GlobalUnlock(handle_);
}

c_set_cursor::c_set_cursor(int delay_ms) : delay_(delay_ms), start_(timeGetTime()), saved_(Screen->Cursor()) {}

c_set_cursor::~c_set_cursor() {
  if (shown_) Screen->SetCursor(saved_);
}

void c_set_cursor::tick() {
  if (!shown_) {
    // The unsigned difference survives the clock's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    if (std::int32_t(timeGetTime() - start_) <= delay_) return;
    shown_ = true;
    Screen->SetCursor(crHourGlass);
  } else if (Screen->Cursor() != crHourGlass) {
    // Other code changed the cursor meanwhile, so the hourglass is put back; saved_ still holds
    // the one from construction.
    Screen->SetCursor(crHourGlass);
  }
}

}  // namespace paint

namespace sgui {

c_canvas_double_buffer::c_canvas_double_buffer(TCanvas* target, int x, int y, int w, int h)
    : bitmap_(new TBitmap), target_(target), x_(x), y_(y), w_(w), h_(h) {
  bitmap_->SetWidth(w);
  bitmap_->SetHeight(h);
}

// The copy happens only here, so the target shows nothing of the drawing until this object goes.
c_canvas_double_buffer::~c_canvas_double_buffer() {
  if (target_ && !bitmap_->Empty()) {
    HDC dc = target_->Handle();
    if (dc) BitBlt(dc, x_, y_, w_, h_, bitmap_->Canvas()->Handle(), 0, 0, SRCCOPY);
  }
  delete bitmap_;
}

}  // namespace sgui

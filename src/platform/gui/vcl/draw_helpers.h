// Drawing and control helpers on canvases and controls that the program's own
// controls and panels share, and the scoped font and double buffer.
#pragma once

#include <string>

#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/graphics.h"

class TMenuItem;
class TSpeedButton;
class TTimer;

namespace paint {

// One-pixel frames: sunken has its top and left edges in 0x141414 and its
// bottom and right edges (at right - 1, bottom - 1) in 0xF0F0F0; raised the
// other way round.
void draw_sunken_frame(TCanvas* c, int left, int top, int right, int bottom);
void draw_raised_frame(TCanvas* c, int left, int top, int right, int bottom);

void set_font_color(TCanvas* c, TColor color);
void text_out(TCanvas* c, int x, int y, const char* text, int length);
int text_width(TCanvas* c, const std::string& text);
int text_height(TCanvas* c, const std::string& text);
// Transparent background; the text centred in a rectangle whose top-left is
// taken as (0, 0): x = (right - left - width) / 2, y = (bottom - top - height) / 2.
void draw_text_centered(TCanvas* c, const RECT& r, const std::string& text);
// Fills and outlines points 0 .. last_index (at most 100 points).
void draw_polygon(TCanvas* c, const POINT* points, int last_index);

HDC get_canvas_dc(TCanvas* c);
inline int control_left(const TControl* c) { return c->Left(); }
inline int control_top(const TControl* c) { return c->Top(); }
inline int control_right(const TControl* c) { return c->Left() + c->Width(); }
inline int control_bottom(const TControl* c) { return c->Top() + c->Height(); }
inline void set_control_width(TControl* c, int w) { c->SetWidth(w); }
inline void set_control_height(TControl* c, int h) { c->SetHeight(h); }
// Sets the bounds only when one of the four differs.
void set_control_bounds(TControl* c, int left, int top, int width, int height);
// Changes the enabled state and repaints only when it differs.
void set_control_enabled(TControl* c, bool enabled);
void set_control_font_size(TControl* c, int size);
// Width first, then height; nothing for no bitmap.
void set_bitmap_size(TBitmap* b, int width, int height);
void set_timer_interval(TTimer* t, unsigned ms);
inline bool is_left_button(TShiftState s) { return (s & ssLeft) != 0; }

// Copies part of a bitmap (nothing for no bitmap).
void blit_bitmap(HDC dc, int x, int y, int w, int h, TBitmap* b, int sx, int sy);
// Loads the button's glyph from the file when the file exists.
void load_button_glyph(TSpeedButton* b, const std::string& path);

// A GDI font made from its parameters, remade only when they change.
class c_font {
public:
  c_font() = default;
  virtual ~c_font();
  c_font(const c_font&) = delete;
  c_font& operator=(const c_font&) = delete;
  void set(const std::string& face, int height, int width, bool bold, bool italic);
  HFONT handle() const { return font_; }

  int height = 0;
  int width = 0;
  std::string face;
  unsigned char italic = 0;
  unsigned char bold = 0;
  int underline = 0;
  int strike_out = 0;

private:
  HFONT font_ = nullptr;
};

// The clipboard opened for a window for as long as the object lives.
class c_clipboard {
public:
  c_clipboard() = default;
  virtual ~c_clipboard();
  c_clipboard(const c_clipboard&) = delete;
  c_clipboard& operator=(const c_clipboard&) = delete;
  bool open(HWND owner);

private:
  bool opened_ = false;
};

// A memory handle locked for as long as the object lives.
class c_global_lock {
public:
  explicit c_global_lock(void* handle);
  virtual ~c_global_lock();
  c_global_lock(const c_global_lock&) = delete;
  c_global_lock& operator=(const c_global_lock&) = delete;
  void* ptr() const { return ptr_; }

private:
  void* handle_;
  void* ptr_ = nullptr;
};

// The cursor timer: shows the wait cursor only when an operation
// really takes longer than the delay.
class c_set_cursor {
public:
  explicit c_set_cursor(int delay_ms);
  virtual ~c_set_cursor();
  c_set_cursor(const c_set_cursor&) = delete;
  c_set_cursor& operator=(const c_set_cursor&) = delete;
  // Call from inside long loops.
  void tick();
  bool shown() const { return shown_; }

private:
  bool shown_ = false;
  int delay_;
  std::uint32_t start_;
  TCursor saved_;
};

}  // namespace paint

namespace sgui {

// An off-screen bitmap of w x h; the caller draws into bitmap->Canvas(); the
// destructor copies it to the target canvas at (x, y).
class c_canvas_double_buffer {
public:
  c_canvas_double_buffer(TCanvas* target, int x, int y, int w, int h);
  virtual ~c_canvas_double_buffer();
  c_canvas_double_buffer(const c_canvas_double_buffer&) = delete;
  c_canvas_double_buffer& operator=(const c_canvas_double_buffer&) = delete;
  TBitmap* bitmap() const { return bitmap_; }
  TCanvas* canvas() const { return bitmap_->Canvas(); }

private:
  TBitmap* bitmap_;
  TCanvas* target_;
  int x_, y_, w_, h_;
};

}  // namespace sgui

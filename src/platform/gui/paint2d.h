// Retained-mode 2-D drawing with float coordinates, for the panel plug-in: a
// render target over a window's retained surface (or over memory, for tests),
// rectangular clip layers, solid-colour primitives with antialiasing, text in
// one format, and RGBA bitmaps. It stands in for the system drawing, text and
// image-decoding interfaces the plug-in was written against; their names live
// in the plug-in, and this layer keeps the steps and results it relies on.
//
// Coordinates are device pixels of the target; a pixel's centre is at
// (x + 0.5, y + 0.5). Colours are four floats 0-1 (red, green, blue, alpha).
// Texts are UTF-8 at this interface and UTF-16 at the text calls, as the
// plug-in converts them. GUI thread only; text needs the GUI session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/gui_types.h"

namespace paint::draw2d {

struct color {
  float r, g, b, a;
};
// Corners: left, top, right, bottom.
struct rect {
  float left, top, right, bottom;
};
struct point {
  float x, y;
};

enum class text_alignment { leading, trailing, center };
enum class paragraph_alignment { near, far, center };

// A font and its layout rules, shared by every text call that names it.
class text_format {
public:
  // Null when no text can be made (no GUI session). weight: 400 normal, 700
  // bold; size in pixels.
  static std::unique_ptr<text_format> create(const std::string& face, int weight, float size);
  ~text_format();
  text_format(const text_format&) = delete;
  text_format& operator=(const text_format&) = delete;

  void set_word_wrapping(bool wrap);
  void set_text_alignment(text_alignment a);
  void set_paragraph_alignment(paragraph_alignment a);
  text_alignment get_text_alignment() const;
  paragraph_alignment get_paragraph_alignment() const;

  // The laid-out text's width, trailing white space included, and its height.
  struct metrics {
    float width, height;
  };
  metrics measure(const std::u16string& text, float max_width, float max_height) const;

  struct impl;
  std::unique_ptr<impl> p;

private:
  text_format();
};

// An RGBA bitmap, 8 bits a channel, premultiplied alpha, 72 dots per inch.
// Bitmaps belong to no target: they stay usable when a target is discarded.
class bitmap {
public:
  // A transparent bitmap; null for a size below 1 or one that cannot be made.
  static std::shared_ptr<bitmap> create(int width, int height);
  ~bitmap();
  bitmap(const bitmap&) = delete;
  bitmap& operator=(const bitmap&) = delete;

  int width() const;
  int height() const;
  // Copies rows of width × 4 bytes (R, G, B, A premultiplied, top row first)
  // that lie pitch bytes apart into the whole bitmap.
  void copy_from_memory(const std::uint8_t* pixels, int pitch);
  // 0xAARRGGBB, premultiplied.
  std::uint32_t pixel(int x, int y) const;

  struct impl;
  std::unique_ptr<impl> p;

private:
  bitmap();
};

// Reads a .bmp or .png file (any path the file calls accept) into a bitmap.
// Null when no such file exists; a file that cannot be decoded throws
// std::exception.
std::shared_ptr<bitmap> load_image_file(const std::string& path);

// UTF-8 to UTF-16.
std::u16string to_utf16(std::string_view text);

class render_target {
public:
  // Draws onto the window's retained surface and flushes each finished frame
  // to the screen; null when the window does not exist.
  static std::unique_ptr<render_target> for_window(HWND window);
  // Pixels in memory, transparent at first, read back with pixel().
  static std::unique_ptr<render_target> in_memory(int width, int height);
  ~render_target();
  render_target(const render_target&) = delete;
  render_target& operator=(const render_target&) = delete;

  HWND window() const;
  // A window target follows its window's client size; a memory target gets
  // new, transparent pixels.
  void resize(int width, int height);

  // A frame: every primitive draws between the two; outside a frame they do
  // nothing. end_draw answers false when the frame failed (the test hooks'
  // failing_frames forces that); the target is then to be discarded.
  void begin_draw();
  bool end_draw();

  // Clip layers nest: a pushed rectangle narrows the clip, pop restores it.
  void push_clip(rect r);
  void pop_clip();
  int clip_depth() const;

  void fill_rectangle(rect r, color c);
  void draw_rectangle(rect r, color c, float stroke_width);
  void draw_line(point a, point b, color c, float stroke_width);
  void draw_ellipse(point centre, float radius_x, float radius_y, color c, float stroke_width);
  // Inside the layout rectangle by the format's alignments, never wrapped
  // unless the format wraps, and not clipped to the rectangle.
  void draw_text(const std::u16string& text, const text_format& format, rect layout, color c);
  // The whole bitmap into the destination, with linear interpolation.
  void draw_bitmap(const bitmap& b, rect destination, float opacity);

  // A pixel of the target as 0xAARRGGBB (a window's surface is opaque).
  std::uint32_t pixel(int x, int y) const;

  struct impl;
  std::unique_ptr<impl> p;

private:
  render_target();
};

}  // namespace paint::draw2d

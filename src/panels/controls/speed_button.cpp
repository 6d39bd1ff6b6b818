/*
 * Builds a button's two icon pictures, draws them and runs the button's command from the mouse.
 * LoadIcon decodes a file and has make_icon_bitmaps turn it into the normal and the disabled
 * picture; DrawTo picks one by the enabled state. The mouse methods share the pressed flag: the
 * press sets it, a drag makes it follow the pointer, and the release reads it before clearing it.
 */
#include "panels/controls/speed_button.h"

#include <exception>

#include "base/dib/dib_draw.h"
#include "commands/execute_command.h"
#include "codec/cx_image.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/sgui_host.h"

namespace paint {

namespace {

Rgb face_rgb() {
  const COLORREF c = ColorToRGB(clBtnFace);
  return Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Exact match of all three channels: a pixel one step off the key colour counts as part of the
// icon.
bool same(const unsigned char* p, const unsigned char* key) {
  return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
}

}  // namespace

bool make_icon_bitmaps(const c_dib24& image, Rgb face, c_dib24& normal, c_dib24& disabled) {
  if (image.width <= 0 || image.height <= 0 || !image.bits) return false;
  if (!normal.create(image.width, image.height) || !disabled.create(image.width, image.height))
    return false;
  unsigned char key[3];
  const unsigned char* first = image.get_ptr(0, 0);
  key[0] = first[0], key[1] = first[1], key[2] = first[2];
  const unsigned char fb = face.b, fg = face.g, fr = face.r;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* s = image.get_ptr(x, y);
      unsigned char* n = normal.get_ptr(x, y);
      unsigned char* d = disabled.get_ptr(x, y);
      if (same(s, key)) {
        n[0] = d[0] = fb, n[1] = d[1] = fg, n[2] = d[2] = fr;
        continue;
      }
      n[0] = s[0], n[1] = s[1], n[2] = s[2];
      const int grey = (s[0] + s[1] + s[2]) / 3;
      // With channels 30, 60 and 90 the grey is 60, and a face channel of 240 gives 150.
      d[0] = (unsigned char)((grey + fb) / 2);
      d[1] = (unsigned char)((grey + fg) / 2);
      d[2] = (unsigned char)((grey + fr) / 2);
    }
  return true;
}

TKVSpeedButton::TKVSpeedButton(TComponent* owner) : TGraphicControl2(owner), key_color(face_rgb()) {
  SetWidth(18);
  SetHeight(18);
  // The idle list holds a plain pointer to this button, so the destructor has to take it out
  // again.
  add_idle_graphic_control(this);
}

TKVSpeedButton::~TKVSpeedButton() { remove_idle_graphic_control(this); }

void TKVSpeedButton::LoadIcon(const std::string& name) {
  const std::string path = get_kv_dir() + "/icon/" + name;
  if (!FileExists(path)) return;
  // The new pair is built apart and taken only when the file decoded, so a
  // truncated or foreign file leaves the old icon in place.
  try {
    c_dib24 image;
    if (!load_image_to_dib24(&image, path)) {
      dputs("icon not readable: " + path);
      return;
    }
    auto normal = std::make_unique<c_dib24>();
    auto disabled = std::make_unique<c_dib24>();
    if (!make_icon_bitmaps(image, key_color, *normal, *disabled)) {
      dputs("icon not readable: " + path);
      return;
    }
    normal_bitmap = std::move(normal);
    disabled_bitmap = std::move(disabled);
  } catch (const std::exception& e) {
    dputs("icon not readable: " + path + ": " + e.what());
    return;
  }
  Invalidate();
}

void TKVSpeedButton::Execute() {
  if (command != 0) execute_command(command);
}

void TKVSpeedButton::LButtonDown(int, int, int) {
  pressed = true;
  // The command may delete the button, so the guard is asked before the button is touched again.
  TObjectGuard alive(this);
  if (run_on_press) Execute();
  if (alive.Alive()) Repaint();
}

void TKVSpeedButton::LButtonDrag(int x, int y, int) {
  const bool inside = x >= 0 && x < Width() && y > 0 && y < Height();
  // Repaints only when the pointer crosses the edge; coming back in presses the button again.
  if (inside == pressed) return;
  pressed = inside;
  Repaint();
}

void TKVSpeedButton::LButtonUp(int, int, int) {
  TObjectGuard alive(this);
  // A button that ran at the press doesn't run a second time here. The flag is cleared only after
  // the command, so the button stays sunk while it runs.
  if (pressed && !run_on_press) Execute();
  if (!alive.Alive()) return;
  pressed = false;
  Repaint();
}

void TKVSpeedButton::Draw() { DrawTo(Canvas(), 0, 0); }

void TKVSpeedButton::DrawTo(TCanvas* canvas, int x, int y) {
  c_dib24* bitmap = Enabled() ? normal_bitmap.get() : disabled_bitmap.get();
  const bool sunk = down || pressed;
  if (bitmap) {
    const int shift = sunk ? 1 : 0;
    // Centred, and moved one pixel right and down when sunk: a 16 pixel icon in an 18 pixel button
    // starts at 1, or at 2 when pressed.
    blit_dib(get_canvas_dc(canvas), bitmap, x + (Width() - bitmap->width) / 2 + shift,
             y + (Height() - bitmap->height) / 2 + shift);
  }
  if (sunk)
    draw_sunken_frame(canvas, x, y, x + Width(), y + Height());
  else
    draw_raised_frame(canvas, x, y, x + Width(), y + Height());
}

void TKVSpeedButton::IdleUpdate() {
  // Without a command the enabled state stays as its owner set it.
  if (command == 0) return;
  set_control_enabled(this, is_command_enabled(command));
}

namespace {

void set_tool_icon(TKVSpeedButton* button, const std::string& folder, int side, const std::string& name, int a,
                   int b, bool vertical) {
  // The pair (a, b) swaps with the direction: 4 and 20 give x 4, y 20 when vertical, else x 20, y
  // 4.
  button->LoadIcon(folder + name);
  if (vertical)
    button->SetBounds(a, b, side, side);
  else
    button->SetBounds(b, a, side, side);
}

}  // namespace

void set_small_tool_icon(TKVSpeedButton* button, const std::string& name, int a, int b, bool vertical) {
  set_tool_icon(button, "small/", 18, name, a, b, vertical);
}

void set_normal_tool_icon(TKVSpeedButton* button, const std::string& name, int a, int b, bool vertical) {
  set_tool_icon(button, "normal/", 25, name, a, b, vertical);
}

}  // namespace paint

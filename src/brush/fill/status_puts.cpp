/*
 * Composes the wand and bucket click texts and sends a text to the debug log when a c_status_puts
 * is constructed; the object itself stores nothing.
 */
#include "brush/fill/status_puts.h"

#include "brush/ports/brush_env.h"

namespace paint {

c_status_puts::c_status_puts(const std::string& text) { brush_debug(text.c_str()); }

namespace {

// "<action> x=<x> y=<y>", the numbers in decimal.
std::string click_status(const char* action, int x, int y) {
  return std::string(action) + " x=" + std::to_string(x) + " y=" + std::to_string(y);
}

}  // namespace

// A click at (12, 7) gives "マジックワンド x=12 y=7".
std::string magic_wand_status(int x, int y) { return click_status("マジックワンド", x, y); }

std::string bucket_fill_status(int x, int y) { return click_status("バケツ", x, y); }

}  // namespace paint

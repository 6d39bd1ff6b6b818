#include "platform/gui/vcl/resources.h"

#include "platform/gui/vcl/graphics.h"

namespace paint::vcl {
namespace {

// 16 x 16 folder pictures: '.' is the transparent background (the bottom-left
// pixel), 'k' the outline, 'y' the folder, 'l' the lighter open flap.
const char* const folder_close[16] = {
    "................", "................", ".kkkkk..........", "kyyyyyk.........",
    "kyyyyyykkkkkkkk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.", "kyyyyyyyyyyyyyk.",
    "kyyyyyyyyyyyyyk.", "kkkkkkkkkkkkkkk.", "................", "................"};
const char* const folder_open[16] = {
    "................", "................", ".kkkkk..........", "kyyyyyk.........",
    "kyyyyyykkkkkkk..", "kyyyyyyyyyyyyk..", "kyykkkkkkkkkkkkk", "kyk.lllllllllllk",
    "kykllllllllllk..", "kk.lllllllllk...", "kkllllllllllk...", "k.lllllllllk....",
    "kllllllllllk....", "kkkkkkkkkkk.....", "................", "................"};

void paint_picture(const char* const rows[16], TBitmap& bmp) {
  bmp.SetWidth(16);
  bmp.SetHeight(16);
  for (int y = 0; y < 16; ++y) {
    std::uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < 16; ++x) {
      COLORREF c;
      switch (rows[y][x]) {
        case 'k': c = RGB(96, 72, 0); break;
        case 'y': c = RGB(240, 200, 80); break;
        case 'l': c = RGB(255, 232, 150); break;
        default: c = RGB(255, 0, 255); break;
      }
      p[4 * x] = GetBValue(c);
      p[4 * x + 1] = GetGValue(c);
      p[4 * x + 2] = GetRValue(c);
      p[4 * x + 3] = 0;
    }
  }
}

}  // namespace

bool load_resource_bitmap(const std::string& name, TBitmap& bmp) {
  if (name == "folder_open") paint_picture(folder_open, bmp);
  else if (name == "folder_close") paint_picture(folder_close, bmp);
  else return false;
  return true;
}

}  // namespace paint::vcl

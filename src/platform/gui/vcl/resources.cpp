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

// 16 x 16 arrows of the brush-set panel's move buttons; 'b' is black.
const char* const up_arrow[16] = {
    "................", "................", "................", "................",
    ".......b........", "......bbb.......", ".....bbbbb......", "....bbbbbbb.....",
    "...bbbbbbbbb....", "......bbb.......", "......bbb.......", "......bbb.......",
    "......bbb.......", "................", "................", "................"};
const char* const down_arrow[16] = {
    "................", "................", "................", "......bbb.......",
    "......bbb.......", "......bbb.......", "......bbb.......", "...bbbbbbbbb....",
    "....bbbbbbb.....", ".....bbbbb......", "......bbb.......", ".......b........",
    "................", "................", "................", "................"};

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
        case 'b': c = RGB(0, 0, 0); break;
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
  else if (name == "up_arrow") paint_picture(up_arrow, bmp);
  else if (name == "down_arrow") paint_picture(down_arrow, bmp);
  else return false;
  return true;
}

}  // namespace paint::vcl

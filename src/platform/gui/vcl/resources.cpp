/*
 * Draws the small button and folder pictures from character maps kept in the code.
 * load_resource_bitmap picks a map by its name, and paint_picture sizes the bitmap to 16 x 16 and
 * turns each character into a colour. All maps share one colour switch, so a new letter needs a
 * case there and a letter keeps its colour in every picture.
 */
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
// This is up_arrow upside down: row y here is row 15 - y there, so row 11 holds the tip that
// up_arrow has in row 4. A change to one needs the same change in the other to keep the pair
// alike.
const char* const down_arrow[16] = {
    "................", "................", "................", "......bbb.......",
    "......bbb.......", "......bbb.......", "......bbb.......", "...bbbbbbbbb....",
    "....bbbbbbb.....", ".....bbbbb......", "......bbb.......", ".......b........",
    "................", "................", "................", "................"};

// The layer panel's five buttons, drawn as the icon folder's files of the
// same names: 'o' the outline, 'w' a white sheet, 'g' green, 'r' red, 'f' a
// folder's yellow, 'u' blue.
const char* const new_layer[16] = {
    "................", "..oooooooooo....", "..owwwwwwwwo....", "..owwwwwwwwo....",
    "..owwwwwwwwo....", "..owwwwwwwwo....", "..owwwwwwwwo....", "..owwwwwwwwo....",
    "..owwwwwwwgg....", "..owwwwwwwgg....", "..owwwwwggggggg.", "..owwwwwggggggg.",
    "..owwwwwwwgg....", "..owwwwwwwgg....", "..oooooooogg....", "................"};
// The sheet is the one of new_layer, columns 2 to 11, with the cross laid over it. The cross runs
// past the outline, to column 13 in row 12.
const char* const del_layer[16] = {
    "................", "..oooooooooo....", "..owwwwwwwwo....", "..owwwwwwwwo....",
    "..owrrwwwwwrr...", "..owwrrwwwrr....", "..owwwrrwrro....", "..owwwwrrrwo....",
    "..owwwwrrrwo....", "..owwwrrwrro....", "..owwrrwwwrr....", "..owrrwwwwwrr...",
    "..orrwwwwwworr..", "..owwwwwwwwo....", "..oooooooooo....", "................"};
// The plus sign covers the same columns as in new_layer, 8 to 14, but sits one row higher, in rows
// 7 to 13.
const char* const new_folder[16] = {
    "................", "................", "................", ".ffffff.........",
    ".ffffff.........", ".oooooooooooooo.", ".offffffffffffo.", ".offffffffggffo.",
    ".offffffffggffo.", ".offffffggggggg.", ".offffffggggggg.", ".offffffffggffo.",
    ".offffffffggffo.", ".oooooooooggooo.", "................", "................"};
const char* const layer_move_up[16] = {
    "................", "................", "................", "................",
    ".......uu.......", "......uuuu......", ".....uuuuuu.....", "....uuuuuuuu....",
    "...uuuuuuuuuu...", "..uuuuuuuuuuuu..", "......uuuu......", "......uuuu......",
    "......uuuu......", "......uuuu......", "................", "................"};
// Mirrors layer_move_up in the same way as the black arrows: row y here is row 15 - y there.
const char* const layer_move_down[16] = {
    "................", "................", "......uuuu......", "......uuuu......",
    "......uuuu......", "......uuuu......", "..uuuuuuuuuuuu..", "...uuuuuuuuuu...",
    "....uuuuuuuu....", ".....uuuuuu.....", "......uuuu......", ".......uu.......",
    "................", "................", "................", "................"};

// Each of the 16 strings must hold at least 16 characters, since the loops read them without
// checking a length. The bitmap's former size and picture are replaced.
void paint_picture(const char* const rows[16], TBitmap& bmp) {
  bmp.SetWidth(16);
  bmp.SetHeight(16);
  for (int y = 0; y < 16; ++y) {
    // A pixel is written as four bytes, blue first, so the bitmap's rows must be in a 32-bit
    // format. 'k', RGB(96, 72, 0), is stored as 0, 72, 96, 0.
    std::uint8_t* p = bmp.ScanLine(y);
    for (int x = 0; x < 16; ++x) {
      COLORREF c;
      switch (rows[y][x]) {
        case 'k': c = RGB(96, 72, 0); break;
        case 'y': c = RGB(240, 200, 80); break;
        case 'l': c = RGB(255, 232, 150); break;
        case 'b': c = RGB(0, 0, 0); break;
        case 'o': c = RGB(90, 90, 90); break;
        case 'w': c = RGB(255, 255, 255); break;
        case 'g': c = RGB(40, 150, 60); break;
        case 'r': c = RGB(200, 40, 40); break;
        case 'f': c = RGB(235, 190, 70); break;
        case 'u': c = RGB(50, 90, 190); break;
        // The background is magenta, and a letter missing from the switch gets it too. The
        // bottom-left pixel is '.' in every map, so taking the transparent colour from that pixel
        // gives magenta, and no other letter uses that colour.
        default: c = RGB(255, 0, 255); break;
      }
      p[4 * x] = GetBValue(c);
      p[4 * x + 1] = GetGValue(c);
      p[4 * x + 2] = GetRValue(c);
      // Zero for every pixel, outline and background alike: the fourth byte does not tell them
      // apart, only the colour does.
      p[4 * x + 3] = 0;
    }
  }
}

}  // namespace

// Names are compared exactly, upper and lower case included. The two layer arrows are asked for
// with "_icon" at the end, which their arrays lack. For an unknown name bmp stays as it was.
bool load_resource_bitmap(const std::string& name, TBitmap& bmp) {
  if (name == "folder_open") paint_picture(folder_open, bmp);
  else if (name == "folder_close") paint_picture(folder_close, bmp);
  else if (name == "up_arrow") paint_picture(up_arrow, bmp);
  else if (name == "down_arrow") paint_picture(down_arrow, bmp);
  else if (name == "new_layer") paint_picture(new_layer, bmp);
  else if (name == "del_layer") paint_picture(del_layer, bmp);
  else if (name == "new_folder") paint_picture(new_folder, bmp);
  else if (name == "layer_move_up_icon") paint_picture(layer_move_up, bmp);
  else if (name == "layer_move_down_icon") paint_picture(layer_move_down, bmp);
  else return false;
  return true;
}

}  // namespace paint::vcl

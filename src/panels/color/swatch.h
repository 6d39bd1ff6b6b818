// The swatch control of the colour panel: five tabbed palettes of 256
// colours, a grid to pick from, and the palette files behind them.
//
// The palettes are shared by every swatch control of the process. The five
// files (program folder + "/config/cols0" + tab number + ".act", 768 bytes of
// red, green, blue per entry) are read once, when the first swatch control of
// the process is made, and written when the last one goes, so a second colour
// panel never throws away Ctrl-click edits not yet saved. Each file is written
// through an atomic file: a failed write leaves that file as it was, shows in
// the debug output and does not stop the others.
//
// Clicking a cell: Ctrl in the message's flags stores the current colour in
// the cell; else Shift alone sets the current slot from the cell and the
// other slot from the next cell (255 at most); Alt alone sets the other slot;
// anything else sets the current slot.
//
// Grid settings: tool parameters 30301 (columns), 30302 (rows), 30303 (cell
// width) and 30304 (cell height): 8 to 24 cells a side, cells of 8 to 32
// pixels (as the settings hold them). Cells past entry 255 of a grid
// larger than 16 × 16 show the button face and pick entry 255.
#pragma once

#include <memory>
#include <string>

#include "base/math/color.h"
#include "base/dib/dib.h"
#include "base/ptrvector.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

namespace paint {

constexpr int kSwatchEntries = 256;
constexpr int kSwatchPalettes = 10;  // the tabs show 0 to 4
constexpr int kSwatchTabs = 5;

// The process-wide palettes, every entry black until the first control loads
// the files.
extern RgbHsv swatch_palettes[kSwatchPalettes][kSwatchEntries];

// "<program folder>/config/cols0<n>.act".
std::string swatch_palette_path(int tab);
// Reads the first 768 bytes of the file into the palette (a trailer is
// ignored); entries a shorter file does not reach, and every entry when the
// file is missing or unreadable, become white. Each entry's HSV is computed
// from its RGB.
void read_swatch_palette(const std::string& path, RgbHsv* palette);
// Writes exactly 768 bytes through an atomic file; throws on failure, the
// file as it was.
void write_swatch_palette(const std::string& path, const RgbHsv* palette);
// The next swatch control made reads the files again (the program folder
// changed, or a test starts over).
void forget_swatch_palettes();
// Tells the application's panel windows and every swatch control that a
// palette changed ("swatch changed"); the controls redraw.
void notify_swatch_changed(RgbHsv* palette);

class TSwatchBody;
class TSwatchControl;
class TSwatchTabs;

class TSwatchTab : public sgui::TGraphicControl2 {
public:
  TSwatchTab(TComponent* owner, RgbHsv* palette);

  // Read or write the palette's file (see read_swatch_palette and
  // write_swatch_palette); loading tells every swatch.
  void LoadPalette(const std::string& path);
  void SavePalette(const std::string& path);

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;

  RgbHsv* palette;
  TSwatchTabs* tabs = nullptr;
  // One pixel per cell of the grid (columns × rows), remade when the grid
  // changes.
  std::unique_ptr<c_dib24> preview;
};

class TSwatchTabs : public sgui::TWinControl2 {
public:
  TSwatchTabs(TComponent* owner, TSwatchControl* control);

  void AddTab(int palette_number);
  // Shows the tab's palette in the body; the selected tab again does nothing.
  void Select(TSwatchTab* tab);
  // Tab i at ((C + 6) × i, 0), C + 6 by R + 6, for C columns and R rows.
  virtual void Arrange();

  void Draw() override;

  ptrvector<TSwatchTab> tabs;  // not owned: child windows
  int selected = 0;
  TSwatchControl* control;
};

class TSwatchBody : public sgui::TGraphicControl2 {
public:
  explicit TSwatchBody(TComponent* owner);

  void SetPalette(RgbHsv* palette);
  // The palette entry under (x, y) of the body, 0 … 255.
  int CellAt(int x, int y) const;

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;

  int columns = 16, rows = 16, cell_width = 12, cell_height = 12;
  int selected = -1;
  RgbHsv* palette = nullptr;
};

class TSwatchControl : public sgui::TWinControl2 {
public:
  // Height 208; the five tabs and the body on palette 0. The first control of
  // the process reads the palette files.
  explicit TSwatchControl(TComponent* owner);
  // The last control of the process writes the palette files.
  ~TSwatchControl() override;

  // Takes the grid settings and sizes the strip, the body and itself.
  virtual void Arrange();
  // The selected tab's palette to the file (atomic; throws on failure).
  void SavePaletteAs(const std::string& path);
  // The file into the selected tab's palette when it exists; else nothing.
  void LoadPaletteFrom(const std::string& path);
  // The body and every tab, after a palette changed.
  void RedrawPalettes();

  void Draw() override;

  TSwatchTabs* tabs = nullptr;
  TSwatchBody* body = nullptr;
};

}  // namespace paint

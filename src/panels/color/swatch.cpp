/*
 * Keeps the process-wide palettes and the controls that show and edit them. Tabs and body hold
 * pointers into the shared array rather than copies, so choosing a tab just hands its pointer to
 * the body, and an edit in one swatch control is already in the data of the others. After an edit
 * or a load, notify_swatch_changed makes the live controls redraw. The first control made loads
 * the files and the last one destroyed saves them. Arrange carries the grid settings into the
 * body, from which the tabs take their size.
 */
#include "panels/color/swatch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/services/color_mgr.h"
#include "app/paint_app.h"
#include "base/files/atomic_file.h"
#include "base/dib/dib_draw.h"
#include "base/settings/param_registry.h"
#include "base/files/stream.h"
#include "panels/panel_terms.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "tools/key_state.h"

RgbHsv paint::swatch_palettes[kSwatchPalettes][kSwatchEntries];

namespace paint {

using namespace panel_terms;

namespace {

constexpr int kFileBytes = 3 * kSwatchEntries;
constexpr int kControlFlag = 0x0008;  // MK_CONTROL in a mouse message's flags

// Whether the five files were read this process, and the controls alive now.
bool palettes_loaded = false;
// Raw pointers: the constructor adds the control and the destructor removes it. An empty list is
// how the destructor knows it was the last.
std::vector<TSwatchControl*> live_controls;

RgbHsv entry_from(Rgb c) {
  RgbHsv e;
  e.rgb = c;
  e.hsv = rgb_to_hsv(c);
  return e;
}

// A grid setting, kept inside the range the settings hold it to.
int grid_setting(int id, int hi) { return std::clamp(get_param_int(id), 8, hi); }

void fill_dib(c_dib24& dib, TColor face) {
  dib.fill(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF);
}

// clBtnFace names a system colour rather than holding red, green and blue, so it is resolved here
// before fill_dib takes its bytes apart.
TColor button_face() { return tcolor(rgb_from_tcolor(clBtnFace)); }

}  // namespace

std::string swatch_palette_path(int tab) { return get_kv_dir() + "/config/cols0" + std::to_string(tab) + ".act"; }

void read_swatch_palette(const std::string& path, RgbHsv* palette) {
  unsigned char bytes[kFileBytes];
  std::streamsize got = 0;
  if (std::ifstream in{path, std::ios::binary}) {
    in.read(reinterpret_cast<char*>(bytes), kFileBytes);
    // A short file makes read fail, yet gcount still tells how many bytes arrived.
    got = in.gcount();
  }
  for (int i = 0; i < kSwatchEntries; ++i) {
    // An entry counts only when all three of its bytes were read: with 7 bytes, entries 0 and 1
    // are taken and entry 2, which needs 9, turns white. The test also keeps the unfilled part of
    // the buffer from being used.
    const bool have = 3 * i + 3 <= got;
    palette[i] = entry_from(have ? Rgb(bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]) : Rgb(255, 255, 255));
  }
}

// Only RGB goes to the file. An HSV stored by a Ctrl-click lasts until the palette is next read,
// when it is computed again from the RGB.
void write_swatch_palette(const std::string& path, const RgbHsv* palette) {
  unsigned char bytes[kFileBytes];
  for (int i = 0; i < kSwatchEntries; ++i) {
    bytes[3 * i] = palette[i].rgb.r;
    bytes[3 * i + 1] = palette[i].rgb.g;
    bytes[3 * i + 2] = palette[i].rgb.b;
  }
  c_atomic_file file(path);
  file.stream().write(bytes, kFileBytes);
  file.commit();
}

// Clearing the flag also keeps the last control's destructor from writing the files, unless
// another control has loaded them in between.
void forget_swatch_palettes() { palettes_loaded = false; }

void notify_swatch_changed(RgbHsv* palette) {
  if (c_paint_app* app = get_app()) app->send_notice("swatch changed", palette, 0);
  // Walks a copy, so a control added or removed during the redraws does not upset the loop's
  // iterators.
  for (TSwatchControl* c : std::vector(live_controls)) c->RedrawPalettes();
}

// --- tab ------------------------------------------------------------------------

TSwatchTab::TSwatchTab(TComponent* owner, RgbHsv* palette) : TGraphicControl2(owner), palette(palette) {
  SetWidth(22);
}

void TSwatchTab::LoadPalette(const std::string& path) {
  read_swatch_palette(path, palette);
  notify_swatch_changed(palette);
}

void TSwatchTab::SavePalette(const std::string& path) { write_swatch_palette(path, palette); }

void TSwatchTab::Draw() { DrawTo(Canvas(), 0, 0); }

void TSwatchTab::DrawTo(TCanvas* canvas, int x, int y) {
  const TColor face = button_face();
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(face);
  canvas->FillRect(RECT{x, y, x + Width(), y + Height()});
  TSwatchBody* body = tabs && tabs->control ? tabs->control->body : nullptr;
  const int columns = body ? body->columns : 16, rows = body ? body->rows : 16;
  if (!preview || preview->width != columns || preview->height != rows) {
    preview = std::make_unique<c_dib24>();
    if (!preview->create(columns, rows)) {
      preview.reset();
      // With no preview kept, the next draw tries again; until then the tab shows just its
      // background.
      return;
    }
  }
  fill_dib(*preview, face);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int i = c + r * columns;
      if (i >= kSwatchEntries) continue;  // past the palette: left as face
      unsigned char* p = preview->get_ptr(c, r);
      // The bitmap stores blue first, the reverse of the palette files' order.
      p[0] = palette[i].rgb.b;
      p[1] = palette[i].rgb.g;
      p[2] = palette[i].rgb.r;
    }
  // Compares pointers, not colours, so two palettes with equal contents are still told apart.
  const bool shown = body && body->palette == palette;
  // The tab is 6 larger than its preview each way. The shown tab's picture sits 2 pixels further
  // right and down, which goes with its sunken frame.
  const int at = shown ? 4 : 2;
  blit_dib(get_canvas_dc(canvas), preview.get(), x + at, y + at);
  if (shown)
    draw_sunken_frame(canvas, x, y, x + Width(), y + Height());
  else
    draw_raised_frame(canvas, x, y, x + Width(), y + Height());
}

void TSwatchTab::LButtonDown(int, int, int) {
  if (tabs) tabs->Select(this);
}

// --- tab strip ------------------------------------------------------------------

TSwatchTabs::TSwatchTabs(TComponent* owner, TSwatchControl* control) : TWinControl2(owner), control(control) {
  SetHeight(22);
}

void TSwatchTabs::AddTab(int palette_number) {
  auto* tab = new TSwatchTab(this, swatch_palettes[palette_number]);
  tabs.push_back(tab);
  tab->tabs = this;
  tab->SetParent(this);
}

void TSwatchTabs::Select(TSwatchTab* tab) {
  int index = 0;
  while (index < tabs.size() && tabs[index] != tab) ++index;
  // A tab that is not in this strip leaves index at the end and is ignored.
  if (index == tabs.size() || index == selected) return;
  if (control && control->body) control->body->SetPalette(tab->palette);
  // The tab left behind must redraw as well, since its frame goes from sunken to raised.
  if (selected >= 0 && selected < tabs.size()) tabs[selected]->Invalidate();
  selected = index;
  tab->Invalidate();
}

void TSwatchTabs::Arrange() {
  const int columns = control && control->body ? control->body->columns : 16;
  const int rows = control && control->body ? control->body->rows : 16;
  const int w = columns + 6, h = rows + 6;
  // With 16 columns a tab is 22 wide, so tab 2 starts at 44 and five tabs take 110.
  for (int i = 0; i < tabs.size(); ++i) tabs[i]->SetBounds(w * i, 0, w, h);
  SetBounds(Left(), Top(), w * tabs.size(), h);
}

void TSwatchTabs::Draw() {
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(button_face());
  Canvas()->FillRect(RECT{0, 0, Width(), Height()});
}

// --- body -----------------------------------------------------------------------

TSwatchBody::TSwatchBody(TComponent* owner) : TGraphicControl2(owner) {}

void TSwatchBody::SetPalette(RgbHsv* p) {
  palette = p;
  Invalidate();
}

// Scales the point by the body's real size, then clamps, so points outside give the nearest edge
// cell. With 16 × 16 cells of 12 the body is 193 a side: (100, 30) gives column 8, row 2 and so
// entry 40. The minimum size of 1 avoids dividing by zero.
int TSwatchBody::CellAt(int x, int y) const {
  const int w = std::max(1, Width()), h = std::max(1, Height());
  const int column = std::clamp(x * columns / w, 0, columns - 1);
  const int row = std::clamp(y * rows / h, 0, rows - 1);
  return std::clamp(column + row * columns, 0, kSwatchEntries - 1);
}

void TSwatchBody::Draw() { DrawTo(Canvas(), 0, 0); }

void TSwatchBody::DrawTo(TCanvas* canvas, int x, int y) {
  canvas->Brush()->SetStyle(bsSolid);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int i = c + r * columns;
      canvas->Brush()->SetColor(palette && i < kSwatchEntries ? tcolor(palette[i].rgb) : button_face());
      canvas->FillRect(RECT{x + c * cell_width, y + r * cell_height, x + (c + 1) * cell_width,
                            y + (r + 1) * cell_height});
    }
  canvas->Pen()->SetColor(TColor(0xA0A0A0));
  // One line more than there are rows, to close the bottom edge; Arrange adds a pixel to the
  // body's size for it.
  for (int i = 0; i <= rows; ++i) {
    canvas->MoveTo(x, y + i * cell_height);
    canvas->LineTo(x + Width(), y + i * cell_height);
  }
  for (int i = 0; i <= columns; ++i) {
    canvas->MoveTo(x + i * cell_width, y);
    canvas->LineTo(x + i * cell_width, y + Height());
  }
  if (selected >= 0 && columns > 0) {
    // The selection is an entry number, not a position, so its frame moves when the column count
    // changes: entry 40 is column 8, row 2 with 16 columns, but column 0, row 5 with 8.
    const int c = selected % columns, r = selected / columns;
    canvas->Brush()->SetColor(clRed);
    canvas->FrameRect(RECT{x + c * cell_width, y + r * cell_height, x + (c + 1) * cell_width + 1,
                           y + (r + 1) * cell_height + 1});
  }
}

void TSwatchBody::LButtonDown(int x, int y, int keys) {
  const int index = CellAt(x, y);
  selected = index;
  ColorMgr* mgr = get_app_color_mgr();
  if (palette && mgr) {
    // Ctrl is tested first, so it stores a colour even when Shift or Alt is held too.
    if (keys & kControlFlag) {
      palette[index].rgb = mgr->get_select_color();
      // Copies the manager's HSV instead of deriving it from the RGB, because a grey's RGB cannot
      // tell which hue was set.
      palette[index].hsv = mgr->get_select_hsv();
      notify_swatch_changed(palette);
    } else if (key_state_matches(key_state, "shift")) {
      mgr->set_select_rgb_hsv(palette[index]);
      // The last entry has no next one, so Shift on entry 255 puts it in both slots.
      mgr->set_back_color(palette[std::min(index + 1, kSwatchEntries - 1)]);
    } else if (key_state_matches(key_state, "alt")) {
      mgr->set_back_color(palette[index]);
    } else {
      mgr->set_select_rgb_hsv(palette[index]);
    }
  }
  Invalidate();
}

// --- control --------------------------------------------------------------------

TSwatchControl::TSwatchControl(TComponent* owner) : TWinControl2(owner) {
  SetHeight(208);
  tabs = new TSwatchTabs(this, this);
  tabs->SetParent(this);
  const bool load = !palettes_loaded;
  // Set before the loop, with the old state kept in load, so this control alone reads the files.
  palettes_loaded = true;
  for (int i = 0; i < kSwatchTabs; ++i) {
    tabs->AddTab(i);
    if (load) tabs->tabs[i]->LoadPalette(swatch_palette_path(i));
  }
  body = new TSwatchBody(this);
  body->SetParent(this);
  body->SetPalette(tabs->tabs[0]->palette);
  // Joins the list last: LoadPalette above notifies the listed controls, and RedrawPalettes needs
  // a body, which this one did not have yet.
  live_controls.push_back(this);
}

TSwatchControl::~TSwatchControl() {
  std::erase(live_controls, this);
  if (!live_controls.empty() || !palettes_loaded) return;
  for (int i = 0; i < tabs->tabs.size(); ++i) {
    const std::string path = swatch_palette_path(i);
    // An exception leaving a destructor would end the program, so each file's failure is caught
    // here.
    try {
      tabs->tabs[i]->SavePalette(path);
    } catch (const std::exception& e) {
      OutputDebugString("swatch: " + path + " not written: " + e.what());
    } catch (...) {
      OutputDebugString("swatch: " + path + " not written");
    }
  }
}

void TSwatchControl::Arrange() {
  body->columns = grid_setting(30301, 24);
  body->rows = grid_setting(30302, 24);
  body->cell_width = grid_setting(30303, 32);
  body->cell_height = grid_setting(30304, 32);
  // The body's grid must be set by now, because the tabs take their size from it, and the body is
  // then placed below the strip's new height. For 16 × 16 cells of 12 the strip is 110 × 22, the
  // body 193 × 193 and the control 193 × 215.
  tabs->Arrange();
  body->SetBounds(0, tabs->Height(), body->cell_width * body->columns + 1, body->cell_height * body->rows + 1);
  tabs->SetBounds(0, 0, tabs->Width(), tabs->Height());
  SetBounds(Left(), Top(), std::max(body->Width(), tabs->Width()), tabs->Height() + body->Height());
  RedrawPalettes();
}

void TSwatchControl::SavePaletteAs(const std::string& path) {
  write_swatch_palette(path, tabs->tabs[tabs->selected]->palette);
}

void TSwatchControl::LoadPaletteFrom(const std::string& path) {
  if (!body->palette) return;
  std::error_code ec;
  // Without this check a wrong path would turn the palette white, which is what reading a missing
  // file does. The error_code form reports trouble as false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  tabs->tabs[tabs->selected]->LoadPalette(path);
}

void TSwatchControl::RedrawPalettes() {
  body->Invalidate();
  // Unselected tabs redraw too, since the changed palette may be one that another swatch control
  // has open.
  for (TSwatchTab* t : tabs->tabs) t->Invalidate();
}

void TSwatchControl::Draw() {
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(button_face());
  Canvas()->FillRect(RECT{0, 0, Width(), Height()});
}

}  // namespace paint

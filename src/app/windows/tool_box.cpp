/*
 * Fills the tool window from two constant tables, one tying each bound button to its command, icon
 * file and tool id, the other giving its place in the strip. The constructor makes the controls,
 * binds them and lays them out large and vertical, and only then reads the stored layout, which
 * may rebuild that arrangement. Clicks leave through the app's start hooks with the command kept
 * in the button's tag, and IdleUpdate brings the enabled states back the same way. BuildIcons does
 * the layout for every change of size or direction, working from icon_size and vertical; the
 * destructor stores both.
 */
#include "app/windows/tool_box.h"

#include <cstring>

#include "app/keys/key_routing.h"
#include "app/paint_app.h"
#include "app/windows/panel_content.h"
#include "base/settings/config_file.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/layout_config.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "sgui/placement.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// The glyphs the window is designed with (drawn by scripts/make_icons.py):
// 16 rows of 16 palette letters each, written into a 32-bit bitmap (B, G, R,
// x).
struct designed_glyph {
  const char* file;
  // One string of 256 letters without separators, so the letter of pixel (x, y) is at y * 16 + x.
  const char* rows;
};
struct glyph_colour {
  char letter;
  unsigned char r, g, b;
};
#include "app/windows/tool_box_glyphs.inc"

// Looks the file name up among the compiled-in glyphs and paints the match into the button's own
// bitmap. A name that is not found leaves the button as it was.
void set_designed_glyph(TSpeedButton* button, const char* file) {
  for (const designed_glyph& g : kDesignedGlyphs) {
    if (std::strcmp(g.file, file) != 0) continue;
    TBitmap* bitmap = button->Glyph();
    bitmap->SetSize(16, 16);
    for (int y = 0; y < 16; ++y) {
      std::uint8_t* row = bitmap->ScanLine(y);
      for (int x = 0; x < 16; ++x) {
        // Pixel (3, 2) takes letter 2 * 16 + 3 = 35 and fills bytes 12 to 14 of its row. A letter
        // missing from the palette writes nothing.
        const char letter = g.rows[y * 16 + x];
        for (const glyph_colour& c : kGlyphPalette)
          if (c.letter == letter) {
            row[x * 4] = c.b;
            row[x * 4 + 1] = c.g;
            row[x * 4 + 2] = c.r;
          }
      }
    }
    button->SetGlyph(bitmap);
    return;
  }
}

struct tool_button {
  // A pointer to member, so the one constant table serves any form instance.
  TSpeedButton* TToolBoxForm::*button;
  int command;
  const char* icon;
  // The number ToolButton searches for; it is separate from the command, which is what a click
  // runs.
  int tool_id;
};

// In the order the buttons are bound.
const tool_button kToolButtons[] = {
    {&TToolBoxForm::lasso_btn, cmd::tool_lasso, "lasso.bmp", 13},
    {&TToolBoxForm::shape_btn, cmd::tool_rect_select, "rect_sel.bmp", 15},
    {&TToolBoxForm::hand_btn, cmd::tool_hand, "hand.bmp", 1},
    {&TToolBoxForm::zoom_btn, cmd::tool_zoom, "zoom.bmp", 9},
    {&TToolBoxForm::rotate_btn, cmd::tool_rotate, "rotate.bmp", 10},
    {&TToolBoxForm::move_btn, cmd::tool_move, "move.bmp", 4},
    {&TToolBoxForm::magic_wand_btn, cmd::tool_magic_wand, "magic_wand.bmp", 7},
    {&TToolBoxForm::bucket_btn, cmd::tool_bucket, "bucket.bmp", 8},
    {&TToolBoxForm::select_brush_btn, cmd::tool_sel_brush, "sel_brush.bmp", 5},
    {&TToolBoxForm::select_erase_btn, cmd::tool_sel_erase, "sel_erase.bmp", 6},
    {&TToolBoxForm::brush_btn, cmd::tool_brush, "brush.bmp", 2},
    {&TToolBoxForm::erase_btn, cmd::tool_erase, "erase.bmp", 3},
    {&TToolBoxForm::spuit_btn, cmd::tool_spuit, "spuit.bmp", 11},
    {&TToolBoxForm::grad_btn, cmd::tool_gradation, "gradation.bmp", 17},
};

// The seven rows of pairs: column 0, column 1, and the row's offset as
// a * s + b.
struct button_row {
  TSpeedButton* TToolBoxForm::*left;
  TSpeedButton* TToolBoxForm::*right;
  int a, b;
};
// At s = 25 the offsets are 0, 27, 52, 79, 104, 131 and 156. The last row ends at 181, two pixels
// short of the 183 that FitClient gives the strip.
const button_row kRows[] = {
    {&TToolBoxForm::lasso_btn, &TToolBoxForm::shape_btn, 0, 0},
    {&TToolBoxForm::erase_btn, &TToolBoxForm::brush_btn, 1, 2},
    {&TToolBoxForm::select_erase_btn, &TToolBoxForm::select_brush_btn, 2, 2},
    {&TToolBoxForm::bucket_btn, &TToolBoxForm::magic_wand_btn, 3, 4},
    {&TToolBoxForm::grad_btn, &TToolBoxForm::spuit_btn, 4, 4},
    {&TToolBoxForm::rotate_btn, &TToolBoxForm::move_btn, 5, 6},
    {&TToolBoxForm::hand_btn, &TToolBoxForm::zoom_btn, 6, 6},
};

// Null for a button outside kToolButtons. BuildIcons appends the result to a string without a
// check, so each button put in kRows needs an entry in kToolButtons too.
const char* icon_of(const TToolBoxForm* form, const TSpeedButton* button) {
  for (const tool_button& t : kToolButtons)
    if (form->*t.button == button) return t.icon;
  return nullptr;
}

// The form owns the button and the panel shows it. The position is provisional: BuildIcons places
// the buttons that are in kRows.
TSpeedButton* make_button(TToolBoxForm* form, TWinControl* parent) {
  auto* b = new TSpeedButton(form);
  b->SetParent(parent);
  b->SetBounds(0, 0, 25, 25);
  return b;
}

}  // namespace

// --- TToolBoxForm -------------------------------------------------------------------

TToolBoxForm::TToolBoxForm(TComponent* owner) : TForm(owner) {
  BorderIcons = 0;
  SetFormStyle(fsStayOnTop);
  Position = poDefault;
  SetColor(clBtnFace);
  Font()->SetName("ＭＳ Ｐゴシック");
  Font()->SetHeight(-12);
  Panel1 = new TPanel(this);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetParent(this);
  Panel1->SetBounds(0, 0, 52, 183);
  ImageList1 = new TImageList(this);
  // path_btn and vector_btn are created here as well, but they are in neither table: they get no
  // glyph or command and are hidden below.
  for (TSpeedButton** b : {&lasso_btn, &shape_btn, &erase_btn, &brush_btn, &select_erase_btn, &select_brush_btn,
                           &bucket_btn, &magic_wand_btn, &grad_btn, &spuit_btn, &rotate_btn, &move_btn, &hand_btn,
                           &zoom_btn, &path_btn, &vector_btn})
    *b = make_button(this, Panel1);
  // The compiled-in glyphs go in first, so that BuildIcons only has to replace those it finds a
  // file for.
  for (const tool_button& t : kToolButtons) set_designed_glyph(this->*t.button, t.icon);
  // The window's keys, whichever of its controls has the keyboard.
  KeyPreview = true;
  OnKeyDown = [](TObject*, WORD& key, TShiftState shift) { route_key_down(key, shift); };
  OnKeyUp = [](TObject*, WORD& key, TShiftState shift) { route_key_up(key, shift); };
  // The panel covers much of the form and receives its own mouse presses, so both share one
  // handler.
  auto mouse_down = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
    Panel1MouseDown(s, b, shift, x, y);
  };
  OnMouseDown = mouse_down;
  Panel1->OnMouseDown = mouse_down;

  SetWidth(60);
  SetHeight(Panel1->Height() + 70);
  SetCaption("");
  SetBorderStyle(bsToolWindow);
  Panel1->SetAlign(alTop);
  for (const tool_button& t : kToolButtons) BindButton(this->*t.button, t.command);
  vector_btn->Hide();
  path_btn->Hide();
  // Needed before the first BuildIcons, which resizes color_box and lays out its content without
  // testing for null.
  color_box_content = make_panel_content(panel_content::color_box, this, "tool_box_form", false);
  color_box = color_box_content->control();
  color_box->SetBounds(6, Panel1->Top() + Panel1->Height() + 2, 40, 40);
  controls.push_back(color_box);
  // The designed arrangement: vertical, large icons (from the icon folder
  // where it has them).
  BuildLargeIcons();
  // Read after the buttons are placed, because LoadConfig takes the least window size from the
  // bounds of zoom_btn.
  LoadConfig(get_layout_config_file());
  if (ClientWidth() < zoom_btn->Left() + zoom_btn->Width() + 2)
    SetClientWidth(zoom_btn->Left() + zoom_btn->Width() + 2);
}

// The body runs before the members and the base class are destroyed, so the position and the
// colour box can still be read.
TToolBoxForm::~TToolBoxForm() {
  // What the designed form's OnDestroy does.
  SaveConfig(get_layout_config_file());
}

// The base class answers first and the flags are added to its result. They keep arrow keys and Tab
// from being used up by dialog navigation.
void TToolBoxForm::Dispatch(TMessage& m) {
  TForm::Dispatch(m);
  if (m.Msg == WM_GETDLGCODE) m.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
}

void TToolBoxForm::BindButton(TSpeedButton* button, int command) {
  // Speed buttons sharing a nonzero group release one another, so pressing one tool lifts the
  // previous one.
  button->GroupIndex = 1;
  button->Tag = command;
  // Captures nothing: the command comes from the sender's tag and the app is looked up at each
  // click. The hint below, in contrast, is asked for once, at binding.
  button->OnClick = [](TObject* sender) {
    c_paint_app* app = get_app();
    if (app && app->start.execute_command) app->start.execute_command(static_cast<TSpeedButton*>(sender)->Tag);
  };
  if (c_paint_app* app = get_app(); app && app->start.command_hint) {
    const std::string hint = app->start.command_hint(command);
    if (!hint.empty()) {
      button->Hint = hint;
      button->ShowHint = true;
    }
  }
  button->SetLeft(button->Left() + 2);
  controls.push_back(button);
}

// Ids 12 and 16 are not in the table and lead to the two hidden buttons.
TSpeedButton* TToolBoxForm::ToolButton(int tool_id) const {
  for (const tool_button& t : kToolButtons)
    if (t.tool_id == tool_id) return this->*t.button;
  if (tool_id == 12) return path_btn;
  if (tool_id == 16) return vector_btn;
  return nullptr;
}

void TToolBoxForm::SelectToolButton(int tool_id) {
  if (TSpeedButton* b = ToolButton(tool_id)) b->SetDown(true);
}

void TToolBoxForm::IdleUpdate() {
  // A stroke in progress disables most commands for its length; the buttons
  // would flicker grey under the pen.
  if (is_canvas_mouse_down()) return;
  c_paint_app* app = get_app();
  for (const tool_button& t : kToolButtons) {
    // Without an app or its hook, the buttons stay enabled.
    const bool enabled = app && app->start.is_command_enabled ? app->start.is_command_enabled(t.command) : true;
    (this->*t.button)->SetEnabled(enabled);
  }
}

void TToolBoxForm::BuildIcons(int s) {
  // Set before FitClient runs, which works its side length out again from icon_size.
  icon_size = s == 18 ? 1 : 3;
  const std::string folder = get_kv_dir() + (s == 18 ? "/icon/small/" : "/icon/normal/");
  for (const button_row& row : kRows) {
    const int offset = row.a * s + row.b;
    int column = 0;
    for (TSpeedButton* b : {this->*row.left, this->*row.right}) {
      const std::string path = folder + icon_of(this, b);
      // With no file there, the button keeps the glyph it already has.
      if (FileExists(path)) {
        TBitmap* glyph = b->Glyph();
        glyph->LoadFromFile(path);
        b->SetGlyph(glyph);
      }
      if (vertical)
        b->SetBounds(column, offset, s, s);
      else
        b->SetBounds(offset, column, s, s);
      column += s;
    }
  }
  // Must come before FitClient, which adds the box's current size to the client area.
  SetColorBoxSize(s == 18 ? 28 : 40);
  FitClient();
}

void TToolBoxForm::SetColorBoxSize(int size) {
  color_box->SetBounds(color_box->Left(), color_box->Top(), size, size);
  color_box_content->layout();
}

// Large and vertical, the strip is 7 * 25 + 8 = 183 long and the client 52 wide; the 40-pixel box
// starts at 185 and the client is 228 high, or 183 with the box hidden. Horizontal swaps the axes.
void TToolBoxForm::FitClient() {
  const int s = icon_size == 1 ? 18 : 25;
  const int length = 7 * s + 8;
  if (vertical) {
    Panel1->SetAlign(alTop);
    Panel1->SetHeight(length);
    SetClientWidth(2 * s + 2);
    color_box->SetBounds(6, length + 2, color_box->Width(), color_box->Height());
    SetClientHeight(length + (color_box->Visible() ? color_box->Height() + 5 : 0));
  } else {
    Panel1->SetAlign(alLeft);
    Panel1->SetWidth(length);
    SetClientHeight(2 * s + 2);
    color_box->SetBounds(length + 2, 6, color_box->Width(), color_box->Height());
    SetClientWidth(length + (color_box->Visible() ? color_box->Width() + 5 : 0));
  }
}

void TToolBoxForm::ToggleIconSize() {
  if (icon_size == 1)
    BuildLargeIcons();
  else
    BuildSmallIcons();
}

void TToolBoxForm::ToggleArrangement() {
  // Flipped before the rebuild, since BuildIcons and FitClient both read it; the icon size is
  // kept.
  vertical = !vertical;
  BuildIcons(icon_size == 1 ? 18 : 25);
}

// Changes the window by a relative amount instead of refitting it, so a width or height set
// otherwise survives. With the large box the step is 46 pixels.
void TToolBoxForm::ToggleColorBox() {
  const bool show = !color_box->Visible();
  color_box->SetVisible(show);
  if (vertical)
    SetHeight(Height() + (show ? 1 : -1) * (color_box->Height() + 6));
  else
    SetWidth(Width() + (show ? 1 : -1) * (color_box->Width() + 6));
}

void TToolBoxForm::Panel1MouseDown(TObject*, TMouseButton, TShiftState shift, int, int) {
  // Any mouse button will do, as only Alt is tested.
  if (shift & ssAlt) ToggleColorBox();
}

// The height is not stored; it follows from the icon size, the arrangement and the colour box.
void TToolBoxForm::SaveConfig(c_config_file* store) {
  if (!store) return;
  store->set_int("tool_box_form.form_left", Left());
  store->set_int("tool_box_form.form_top", Top());
  store->set_int("tool_box_form.form_width", Width());
  store->set_int("tbcol_visible", color_box->Visible() ? 1 : 0);
  store->set_int("tool_box_form.size", icon_size);
  store->set_int("tool_box_form.vert", vertical ? 1 : 0);
}

void TToolBoxForm::LoadConfig(c_config_file* store) {
  if (!store) return;
  // Narrower than its buttons, the window would cut off their second column
  // (or, arranged horizontally, the end of their row).
  const SIZE buttons{zoom_btn->Left() + zoom_btn->Width() + 2, zoom_btn->Top() + zoom_btn->Height()};
  // A missing key falls back to the window's present value, so a first run keeps the place it was
  // given.
  sgui::place_window(this, store->get_int("tool_box_form.form_left", Left()),
                     store->get_int("tool_box_form.form_top", Top()),
                     store->get_int("tool_box_form.form_width", Width()), Height(), buttons);
  vertical = store->get_int("tool_box_form.vert", vertical ? 1 : 0) != 0;
  const bool show = store->get_int("tbcol_visible", 1) != 0;
  if (show != color_box->Visible()) {
    color_box->SetVisible(show);
    SetHeight(Height() + (show ? 1 : -1) * (color_box->Height() + 6));
  }
  const int size = store->get_int("tool_box_form.size", icon_size);
  // The constructor has already built large vertical icons, so a horizontal layout always needs a
  // rebuild, while a vertical one needs it only for small icons. Skipping it otherwise matters: a
  // rebuild ends in FitClient, which would overwrite the stored width.
  if (!vertical)
    BuildIcons(size == 1 ? 18 : 25);
  else if (size == 1 && size != icon_size)
    BuildSmallIcons();
}

void toggle_tool_box_icon_size(TToolBoxForm* form) {
  if (form) form->ToggleIconSize();
}

void toggle_tool_box_arrangement(TToolBoxForm* form) {
  if (form) form->ToggleArrangement();
}

void toggle_tool_box_color_box(TToolBoxForm* form) {
  if (form) form->ToggleColorBox();
}

// A null form counts as having no visible box.
bool is_tool_box_color_box_visible(TToolBoxForm* form) { return form && form->color_box->Visible(); }

}  // namespace paint

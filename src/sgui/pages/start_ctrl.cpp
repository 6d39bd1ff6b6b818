/*
 * Fills the start page with a button for each canvas size: first the size held in the parameters,
 * then the usable lines of the preset file. A click writes the button's size and resolution back
 * to those parameters and runs the command for a new picture. The buttons are made once, in the
 * constructor, and only rearranged into rows when the page is resized.
 */
#include "sgui/pages/start_ctrl.h"

#include <exception>

#include "base/edition.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "base/text/string_list.h"
#include "base/text/text_helpers.h"
#include "picture/cpicture.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "sgui/dialogs/canvas_forms.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

constexpr int kNewWidthParam = 20001, kNewHeightParam = 20002;
constexpr int kColorResolutionParam = 20003, kGreyResolutionParam = 20004;
constexpr TColor kPageGrey = TColor(RGB(150, 150, 150));

// Grey and colour mode each keep a resolution of their own; reading and writing both go through
// here, so they use the same one.
int resolution_param() {
  return paint::edition().grey_mode ? kGreyResolutionParam : kColorResolutionParam;
}

}  // namespace

// --- TNewPicButton -----------------------------------------------------------

TNewPicButton::TNewPicButton(TComponent* owner) : TGraphicControl2(owner) {}

void TNewPicButton::FitSize() {
  // Room for the sheet at 1/40 scale plus a margin and a line of text: 4000 x 6000 gives 110 x
  // 170. Small canvases get at least 100 x 100.
  SetBounds(Left(), Top(), std::max(100, canvas_width / 40 + 10), std::max(100, canvas_height / 40 + 20));
}

void TNewPicButton::Draw() {
  TCanvas* c = Canvas();
  const int a = canvas_width / 40, b = canvas_height / 40;
  // Centres the sheet: for 4000 x 6000 it is 100 x 150 at x = 5, with the text starting at row
  // 150. A side under 40 scales to 0, which leaves only the text.
  const int x = (Width() - a) / 2;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  c->FillRect(RECT{x, 0, x + a, b});
  const std::string text = std::to_string(canvas_width) + " x " + std::to_string(canvas_height);
  c->Brush()->SetStyle(bsClear);
  c->TextOut((Width() - c->TextWidth(text)) / 2, b, text);
}

void TNewPicButton::LButtonUp(int x, int y, int) {
  // Letting the button go outside the control cancels the click.
  if (!(x > 0 && x < Width() && y > 0 && y < Height())) return;
  if (paint::c_param_registry* r = paint::get_param_registry()) {
    // Stored before the command runs, so the parameters already hold this size when it starts.
    r->set_param_double(kNewWidthParam, canvas_width);
    r->set_param_double(kNewHeightParam, canvas_height);
    r->set_param_double(resolution_param(), resolution);
  }
  if (paint::c_sgui_host* h = paint::get_sgui_host()) h->execute_command(paint::cmd::file_new_with_last_size);
}

// --- TNewPicPanel --------------------------------------------------------------

TNewPicPanel::TNewPicPanel(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  SetColor(kPageGrey);
}

// --- TStartCtrl ----------------------------------------------------------------

TStartCtrl::TStartCtrl(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  // The parameters' size is turned into text so that it passes the same checks as a line of the
  // file.
  AddPreset(std::to_string(paint::get_param_int(kNewWidthParam)) + " x " +
            std::to_string(paint::get_param_int(kNewHeightParam)));
  const std::string path = preset_sizes_path();
  if (FileExists(path)) {
    paint::c_string_list lines;
    lines.load_from_file(path);
    for (int i = 0; i < lines.count(); ++i) AddPreset(lines.get(i));
  }
  SetColor(kPageGrey);
}

void TStartCtrl::AddPreset(const std::string& text) {
  int w = 0, h = 0;
  // The parser is handed the current resolution as its starting value.
  int res = int(paint::get_param_double(resolution_param()));
  try {
    if (!paint::parse_size_text(text, w, h, res)) return;
  } catch (const std::exception&) {
    // A user-edited file must not keep the page from opening.
    paint::dputs("start page: preset \"" + text + "\" skipped, a number is too long");
    return;
  }
  if (w < paint::min_canvas_side || w > paint::max_canvas_side || h < paint::min_canvas_side ||
      h > paint::max_canvas_side) {
    paint::dputs("start page: preset \"" + text + "\" skipped, the size is outside 1 to 30000");
    return;
  }
  // The panel comes with the first accepted preset, so it stays null while there are none;
  // ArrangeButtons and Resized check for that.
  if (!panel) {
    panel = new TNewPicPanel(this);
    panel->SetParent(this);
  }
  auto* button = new TNewPicButton(panel);
  button->canvas_width = w;
  button->canvas_height = h;
  button->resolution = res;
  button->FitSize();
  button->SetParent(panel);
  panel->buttons.push_back(button);
}

void TStartCtrl::ArrangeButtons() {
  if (!panel) return;
  const int page_width = panel->Width();
  int x = 0, row_top = 0, row_height = 0;
  for (TNewPicButton* b : panel->buttons) {
    const int w = b->Width(), h = b->Height();
    // With a width of 300 and three buttons 110 wide, the third would end at 330 and starts a new
    // row below the tallest of the first two. The x > 0 test lets a button wider than the page
    // have a row to itself instead of leaving an empty row above it.
    if (x > 0 && x + w > page_width) {
      row_top += row_height;
      x = 0;
      row_height = 0;
    }
    row_height = std::max(row_height, h);
    b->SetBounds(x, row_top, w, h);
    x += w;
  }
  panel->SetHeight(row_top + row_height);
}

void TStartCtrl::Draw() {}

void TStartCtrl::Resized() {
  // The width is set first because ArrangeButtons wraps at the panel's width, then sets its height
  // from the rows.
  if (panel) panel->SetWidth(Width());
  ArrangeButtons();
}

}  // namespace sgui

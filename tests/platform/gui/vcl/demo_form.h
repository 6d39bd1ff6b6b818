// A small form built from the class library: a tool bar panel with a group of
// speed buttons and a combo box, a side panel, a painted client area with a
// popup menu, and a status bar with a progress bar driven by a timer. The form
// test drives it with synthesised input; vcl_demo shows it for a screenshot.
#pragma once

#include <string>

#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"

namespace kvtest {

// The client area: a checker pattern in its colour and a frame.
class demo_canvas : public TCustomControl {
public:
  explicit demo_canvas(TComponent* owner) : TCustomControl(owner) {}
  TColor Ink = clNavy;

protected:
  // Each step paints over the one before: white ground, ink squares, outline, then the ellipse in
  // the middle.
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(RECT{0, 0, Width(), Height()});
    c->Brush()->SetColor(Ink);
    // Odd rows start one square further right: y = 16 gives (16 / 16) % 2 * 16 = 16, so that row
    // fills x 16 to 32, then 48 to 64, while row 0 fills 0 to 16, then 32 to 48.
    for (int y = 0; y < Height(); y += 16)
      for (int x = (y / 16) % 2 * 16; x < Width(); x += 32) c->FillRect(RECT{x, y, x + 16, y + 16});
    c->Pen()->SetColor(clBlack);
    // With the ink brush still solid, Rectangle would fill its inside and cover the pattern;
    // cleared, it draws the outline alone.
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(0, 0, Width(), Height());
    c->Brush()->SetColor(clYellow);
    c->Ellipse(Width() / 2 - 30, Height() / 2 - 20, Width() / 2 + 30, Height() / 2 + 20);
  }
};

// The form owns the components its constructor creates and frees them with itself, so the raw
// pointers below must not be deleted separately. The handlers capture this and use those pointers,
// so they rely on the form being alive.
class demo_form : public TForm {
public:
  explicit demo_form(TComponent* owner) : TForm(owner) {
    SetCaption("VCL demo");
    SetBounds(20, 20, 420, 300);
    SetColor(clBtnFace);

    main_menu = new TMainMenu(this);
    TMenuItem* file = add_menu_item(main_menu->Items(), "&File", nullptr);
    add_menu_item(file, "&Open...", [this](TObject*) { SetStatus("open"); });
    add_menu_item(file, "-", nullptr);
    add_menu_item(file, "E&xit", [this](TObject*) { Close(); });
    add_menu_item(main_menu->Items(), "&Edit", nullptr);
    SetMenu(main_menu);

    tool_bar = new TPanel(this);
    tool_bar->SetParent(this);
    tool_bar->SetHeight(32);
    tool_bar->SetAlign(alTop);

    static const char* const captions[] = {"", "", "A"};
    for (int i = 0; i < 3; ++i) {
      auto* b = new TSpeedButton(this);
      b->SetParent(tool_bar);
      // Buttons sit 30 apart and are 26 wide, so the last one spans 64 to 90 and stays clear of
      // the combo box at 100.
      b->SetBounds(4 + i * 30, 4, 26, 24);
      b->GroupIndex = 1;
      b->Tag = i;
      b->SetCaption(captions[i]);
      b->Hint = "tool " + std::to_string(i);
      b->ShowHint = true;
      if (i == 0) b->Glyph()->LoadFromResourceName(nullptr, "folder_open");
      if (i == 1) b->Glyph()->LoadFromResourceName(nullptr, "folder_close");
      // The number comes from the sender's Tag, so the handler need not capture the loop variable.
      b->OnClick = [this](TObject* s) { SetStatus("tool " + std::to_string(static_cast<TComponent*>(s)->Tag)); };
      tools[i] = b;
    }
    // Setting the state from code runs no OnClick. That matters here: the handler writes to
    // status, and that label is created further down.
    tools[0]->SetDown(true);

    blend = new TComboBox(this);
    blend->SetParent(tool_bar);
    blend->SetStyle(csDropDownList);
    blend->SetBounds(100, 4, 120, 24);
    for (const char* s : {"normal", "multiply", "screen", "overlay"}) blend->Items()->Add(s);
    blend->SetItemIndex(0);
    blend->OnChange = [this](TObject*) { SetStatus("blend " + blend->Text()); };

    status_bar = new TPanel(this);
    status_bar->SetParent(this);
    status_bar->SetHeight(24);
    status_bar->SetAlign(alBottom);
    status_bar->SetBevelOuter(bvLowered);

    status = new TLabel(this);
    status->SetParent(status_bar);
    status->SetLeft(6);
    status->SetTop(5);
    status->SetTransparent(true);
    status->SetCaption("ready");

    progress = new TProgressBar(this);
    progress->SetParent(status_bar);
    progress->SetBounds(250, 4, 150, 16);
    // Alignment keeps the width of 150 and replaces the left position, so the bar stays at the
    // right edge when the form is resized.
    progress->SetAlign(alRight);

    side = new TPanel(this);
    side->SetParent(this);
    side->SetWidth(90);
    side->SetAlign(alLeft);
    side->SetCaption("layers");

    canvas = new demo_canvas(this);
    canvas->SetParent(this);
    // The client area gets what the aligned panels leave: 90 less in width for the side panel, 32
    // + 24 less in height for the two bars.
    canvas->SetAlign(alClient);

    menu = new TPopupMenu(this);
    BuildMenu();
    canvas->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
      if (b != mbRight) return;
      // The handler's x and y are relative to the canvas, while Popup takes screen coordinates.
      POINT p = canvas->ClientToScreen(POINT{x, y});
      menu->Popup(p.x, p.y);
    };

    timer = new TTimer(this);
    timer->SetInterval(20);
    timer->OnTimer = [this](TObject*) {
      // Starting from 0, steps of 5 reach 60 on the twelfth tick, where the timer switches itself
      // off.
      progress->SetPosition(progress->Position() + 5);
      if (progress->Position() >= 60) timer->SetEnabled(false);
    };
  }

  // The popup menu's items: two colours, a line and a submenu of one more.
  void BuildMenu() {
    // Items are appended without clearing, so a second call would double them. Their order matters
    // as well: the form test picks Green as row 1.
    TMenuItem* root = menu->Items();
    add_menu_item(root, "&Red", [this](TObject*) { SetInk(clRed, "red"); });
    add_menu_item(root, "&Green", [this](TObject*) { SetInk(clGreen, "green"); });
    add_menu_item(root, "-", nullptr);
    TMenuItem* more = add_menu_item(root, "More", nullptr);
    add_menu_item(more, "Gray", [this](TObject*) { SetInk(clGray, "gray"); });
  }
  void SetStatus(const std::string& s) { status->SetCaption(s); }
  void SetInk(TColor c, const std::string& name) {
    canvas->Ink = c;
    // Ink is a plain field that only Paint reads, so without this the old colour would stay on
    // screen.
    canvas->Invalidate();
    SetStatus("ink " + name);
  }

  TMainMenu* main_menu;
  TPanel* tool_bar;
  TSpeedButton* tools[3];
  TComboBox* blend;
  TPanel* status_bar;
  TLabel* status;
  TProgressBar* progress;
  TPanel* side;
  demo_canvas* canvas;
  TPopupMenu* menu;
  TTimer* timer;
};

}  // namespace kvtest

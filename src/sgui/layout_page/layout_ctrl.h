// The layout page (page id cmd::window_layout_page): which controls the side
// panels show and how the Tab key hides panels and tab strips.
//
// The upper half is a map of the screen at one sixth of its size: every open
// main window as a box ("キャンバス" / "canvas") with its visible docked side
// panels inside, and every visible floating panel window as a box. A press on
// a box selects it and shows its editor in the lower half (layout_rows.h),
// built on the first selection and kept. Every change acts on the live panel
// or window at once; the page itself writes no settings.
//
// The map is built once, when the page is made. Windows and panels can go
// while the page lives (a closed window, a rebuilt custom panel): every item
// and editor holds a weak reference to its target, does nothing once the
// target is gone, and the page drops such items (with their editors) the
// next time it is arranged.
#pragma once

#include "platform/gui/vcl/classes.h"
#include "sgui/win_control2.h"

namespace sgui {

class TKVPanel;
class TKorvelPaintForm;
class TCtrlLayoutCtrl;
class TLayoutCtrl;

// A box on the map.
class LKVCtrl : public TWinControl2 {
public:
  explicit LKVCtrl(TComponent* owner);

  bool selected = false;
  TCtrlLayoutCtrl* editor = nullptr;  // made on first selection; a child of the page

  // A new editor for the item's target.
  virtual TCtrlLayoutCtrl* CreateEditor() = 0;
  // Whether the window or panel the box stands for still exists.
  virtual bool TargetAlive() const = 0;

  // Light blue (150, 150, 250) when selected, button face otherwise, in a
  // raised one-pixel frame.
  void Draw() override;
  // Selects the box on its page, while its target exists.
  void LButtonDown(int x, int y, int keys) override;

protected:
  TLayoutCtrl* page_ = nullptr;
  friend class TLayoutDesktop;
  friend class LKVForm;
};

class LKVPanel : public LKVCtrl {
public:
  LKVPanel(TComponent* owner, TLayoutCtrl* page, TKVPanel* panel);

  TKVPanel* panel;

  TCtrlLayoutCtrl* CreateEditor() override;
  bool TargetAlive() const override { return panel_alive_.Alive(); }

private:
  TObjectGuard panel_alive_;
};

class LKVForm : public LKVCtrl {
public:
  LKVForm(TComponent* owner, TLayoutCtrl* page, TKorvelPaintForm* form);

  TKorvelPaintForm* form;

  // Boxes for the window's visible side panels, placed where they sit in the
  // window (client origin on screen minus the window's position, plus the
  // page area's and the panel's offsets), all divided by 6.
  void AddPanels();
  TCtrlLayoutCtrl* CreateEditor() override;
  // Gone once deleted or closed by the UI manager.
  bool TargetAlive() const override;
  // The box, then "キャンバス" ("canvas") at (width / 2 - 30, height / 2 - 10).
  void Draw() override;

private:
  TObjectGuard form_alive_;
};

// The map: a sunken frame around the boxes.
class TLayoutDesktop : public TWinControl2 {
public:
  explicit TLayoutDesktop(TComponent* owner);

  TLayoutCtrl* layout = nullptr;

  // Boxes for every open main window of the UI manager, in its order, each at
  // the window's bounds divided by 6 with its panels, then for every visible
  // floating panel window. Nothing without a UI manager.
  void Fill();
  void Draw() override;
};

class TLayoutCtrl : public TWinControl2 {
public:
  // Makes the map and fills it.
  explicit TLayoutCtrl(TComponent* owner);

  LKVCtrl* selected = nullptr;
  TLayoutDesktop* desktop = nullptr;
  TCtrlLayoutCtrl* editor = nullptr;  // the editor shown

  // Makes the item the selected one and shows its editor (made on first
  // selection); null selects nothing.
  void Select(LKVCtrl* item);
  // Drops boxes whose target is gone; then the map takes the upper half and
  // the editor the rest.
  void Arrange();
  void Resized() override;

private:
  void DropGoneItems();
};

}  // namespace sgui

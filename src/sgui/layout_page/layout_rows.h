// The editors of the layout page and their check rows.
//
// A panel's editor lists, top to bottom from y = 2: "Tabキーで隠す" ("Tab key
// -> hide", the panel is hidden by the Tab key unless shown always), then one
// block per control group: the group's check (its name) and one row per entry
// (the control id's caption), indented by 20. A main window's editor has one
// row, "タブをTabキーで隠す" ("Tab key -> hide Tabs"). Every press flips the
// live flag and the panel lays itself out again; a group's rows are greyed,
// and take no presses, while the group is hidden.
//
// Rows act only while their panel or window exists (weak references): a
// press on a row of a panel that is gone does nothing.
#pragma once

#include <string>

#include "platform/gui/vcl/classes.h"
#include "sgui/scroll/scroll_box.h"

class TCanvas;

namespace paint {
class c_ctrl_info;
class c_ctrl_list;
}  // namespace paint

namespace sgui {

class TKVPanel;
class TKorvelPaintForm;
class TLayoutCtrlListCheck;

// The look of every check row: a 12 × 12 box with 2 × 2 rounded corners at
// (x, y), white with a black pen when enabled, button face with a grey pen
// (128, 128, 128) when not; the caption in the pen's colour at (x + 16, y);
// the tick rows at (x + 2, y + 2) when checked.
void draw_layout_check(TCanvas* canvas, const std::string& caption, bool checked, bool enabled, int x = 0,
                       int y = 0);

// The base of the two editors: a scroll box whose items are its rows.
class TCtrlLayoutCtrl : public TKVScrollBox {
public:
  explicit TCtrlLayoutCtrl(TComponent* owner);

  // Adds a row (a child of the body) after the others.
  void AddRow(TWinControl2* row);
  // From y = 2 each row at (2, y) with its own size, then placed and the
  // bars updated.
  void StackRows();
};

class TPanelLayoutCtrl : public TCtrlLayoutCtrl {
public:
  TPanelLayoutCtrl(TComponent* owner, TKVPanel* panel);

  TKVPanel* panel;

  // The hide-panel row, then every group of the panel in its order.
  void Fill();
  // One group's block: its check and a row per entry.
  void AddGroup(paint::c_ctrl_list* group);
  void AddControlRow(class TLayoutCtrlList* list, paint::c_ctrl_info* entry);
};

class TFormLayoutCtrl : public TCtrlLayoutCtrl {
public:
  TFormLayoutCtrl(TComponent* owner, TKorvelPaintForm* form);

  TKorvelPaintForm* form;

  // The hide-tabs row.
  void Fill();
};

// A check row drawn with draw_layout_check; 200 × 16.
class TLayoutCheckRow : public TWinControl2 {
public:
  explicit TLayoutCheckRow(TComponent* owner);

  virtual bool Checked() const = 0;
  // Flips the row's flag; called only while the target exists.
  virtual void Toggle() = 0;
  // Whether the panel or window the row edits still exists.
  virtual bool TargetAlive() const = 0;

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  // Toggle while enabled and the target exists, then repaint.
  void LButtonDown(int x, int y, int keys) override;
};

// Switches the panel's show-always flag: checked while the Tab key hides it.
class TLayoutHidePanelCheck : public TLayoutCheckRow {
public:
  TLayoutHidePanelCheck(TComponent* owner, TKVPanel* panel);
  TKVPanel* panel;
  bool Checked() const override;
  void Toggle() override;
  bool TargetAlive() const override { return alive_.Alive(); }

private:
  TObjectGuard alive_;
};

// Switches the window's show-tabs-always flag: checked while the Tab key
// hides the tab strip.
class TLayoutHideTabsCheck : public TLayoutCheckRow {
public:
  TLayoutHideTabsCheck(TComponent* owner, TKorvelPaintForm* form);
  TKorvelPaintForm* form;
  bool Checked() const override;
  void Toggle() override;
  bool TargetAlive() const override;

private:
  TObjectGuard alive_;
};

// One control group's block: the group's check at the top, its entries'
// rows below at x = 20. Registered for idle updates, which grey the rows
// while the group is hidden.
class TLayoutCtrlList : public TWinControl2 {
public:
  TLayoutCtrlList(TComponent* owner, paint::c_ctrl_list* group, TKVPanel* panel);
  ~TLayoutCtrlList() override;

  ptrvector<TWinControl2> rows;  // the entry rows, children of the list
  paint::c_ctrl_list* group;
  TKVPanel* panel;
  TLayoutCtrlListCheck* check = nullptr;

  // The check at (0, 0) with the list's width, the rows from y = 20 each
  // below the last at x = 20 with the list's width; the list's height ends
  // below the last row.
  void Arrange();
  // Each row enabled exactly while the group is visible.
  void IdleUpdate() override;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  bool TargetAlive() const { return alive_.Alive(); }

private:
  TObjectGuard alive_;
};

// Shows or hides a group (making or destroying its controls at once) and
// lays the panel out again.
class TLayoutCtrlListCheck : public TLayoutCheckRow {
public:
  TLayoutCtrlListCheck(TComponent* owner, paint::c_ctrl_list* group, TKVPanel* panel);
  paint::c_ctrl_list* group;
  TKVPanel* panel;
  bool Checked() const override;
  void Toggle() override;
  bool TargetAlive() const override { return alive_.Alive(); }

private:
  TObjectGuard alive_;
};

// Shows or hides one entry and lays the panel out again.
class TLayoutCtrlInfo : public TLayoutCheckRow {
public:
  TLayoutCtrlInfo(TComponent* owner, paint::c_ctrl_info* entry, TKVPanel* panel);
  paint::c_ctrl_info* entry;
  TKVPanel* panel;
  bool Checked() const override;
  void Toggle() override;
  bool TargetAlive() const override { return alive_.Alive(); }

private:
  TObjectGuard alive_;
};

}  // namespace sgui

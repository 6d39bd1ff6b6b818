// The side panel: a vertical column of tool controls in eighteen control
// groups (ctrl_list.h), each headed by a header that folds it.
//
// Which groups a panel shows, which are folded and which entries are hidden
// is kept per panel in a settings store (the layout settings for main
// windows); the panel kind chooses the groups shown while the store has no
// value for them:
//   kind 0: 40, 0, 7, 2, 3, 4, 5   kind 1: 30, 20   kind 2: 1, 41   kind 3: 9, 10
//   kind 10: 20   kind 11: 0, 7, 2, 3, 4, 5   kind 12: 8   kind 13: 50, 51
//   kind 15: 50   kind 20: 60   any other kind: none.
// Keys, with P = "panel[" form "," kind "]" and G = P "[" group "]", bools
// written as 0 and 1: P".visible", P".show_always", G".visible", G".fold",
// G".ctrl[" id "].visible".
//
// Layout (UpdateLayout), W × H the panel's size. An entry takes part when it
// has a control, its level is at most 3 and its group is unfolded or it is the
// group's header.
//  1. Measure: each taking part entry adds its top margin, its height when it
//     is not weighted (after getting the width W - 2 - left - right margin,
//     from which rows and panel controls set their own height), its bottom
//     margin + 1; its weight adds to the weights. A group that added anything
//     adds 2 more.
//  2. unit = max(0, (H - fixed) / weights) as a real number (0 without weights).
//  3. Place from y = 1: an entry not taking part is hidden; the others go to
//     (1 + left margin, y + top margin) with their own height, or
//     trunc(weight × unit) when weighted, are shown, and y moves past them
//     and their bottom margin + 1; 2 more after a group that placed anything.
#pragma once

#include <string>

#include "base/ptrvector.h"
#include "sgui/graphic_control2.h"
#include "sgui/panels/ctrl_list.h"
#include "sgui/win_control2.h"

namespace paint {
class c_config_file;
}

namespace sgui {

class TKVPages;
class TPanelButton;

class TKVPanel : public TWinControl2 {
public:
  // The groups are built in the language the user interface shows; all
  // start hidden and unfolded, no control exists.
  explicit TKVPanel(TComponent* owner);
  ~TKVPanel() override;

  static constexpr int kGroupCount = 18;
  paint::c_ctrl_list groups[kGroupCount];  // in display order
  ptrvector<paint::c_ctrl_list> group_list;  // the same, in display order
  int kind = 0;
  bool visible = true;       // the panel is wanted (its button, its key)
  bool show_always = false;  // stays while the Tab key hides the panels

  // The group with that group number, or null.
  paint::c_ctrl_list* FindGroup(int number);
  // Makes the kind's default groups visible (their controls come with
  // RebuildControls).
  void ShowDefaultGroups();

  // Every group's UpdateControls(3).
  void RebuildControls();
  // The two-pass layout above.
  void UpdateLayout();
  void SaveConfig(paint::c_config_file* store, int form) const;
  // Panel keys, Visible from the flag, the kind's default groups, then every
  // group's and entry's keys with the current values as defaults; last
  // RebuildControls while the panel is Visible.
  void LoadConfig(paint::c_config_file* store, int form);

  // Called after its visibility changed; empty here.
  virtual void ShowChanged();

  void Draw() override;
  void Resized() override;
};

// A side panel of a main window's page area, with its toggle button on the
// window's tab strip. Side 1 is left, 3 right.
class TKVPanel2 : public TKVPanel {
public:
  explicit TKVPanel2(TComponent* owner);

  TKVPages* pages = nullptr;
  TPanelButton* button = nullptr;  // made here, placed on the strip by the pages
  int side = 1;

  // Lays out the page area it sits in (its parent).
  void ShowChanged() override;
};

// A group's header: "－ " or "＋ " and the group name; a left press folds or
// unfolds the group and lays the panel out again (folded controls are hidden,
// not destroyed).
class TCtrlGroup : public TGraphicControl2 {
public:
  explicit TCtrlGroup(TComponent* owner);

  paint::c_ctrl_list* group = nullptr;
  TKVPanel* panel = nullptr;
  int font_size = 9;
  std::string font_name;

  // Folded: a band of 0x969696 from y = 2 to Height - 2. Unfolded: rows
  // y = 2 .. Height - 3 with red = green = 220 - 3y and blue = 250 - 3y (8 bits).
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
};

// The toggle of a main window's side panel: the icon "tool_panel_visible1"
// or "tool_panel_visible0" (or "○" / "_" without icons); a left press flips
// the panel's visibility, rebuilds its controls and tells the panel.
class TPanelButton : public TGraphicControl2 {
public:
  explicit TPanelButton(TComponent* owner);

  TKVPanel2* panel = nullptr;

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
};

}  // namespace sgui

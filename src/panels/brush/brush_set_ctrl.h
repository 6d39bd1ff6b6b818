// The brush-set panel's two columns: the list of the brush manager's sets
// (TBrushSetList of TBrushSetListItem rows) and the slots of the chosen set
// (TBrushSet of TBrushSetItem rows).
//
// A slot stands for one stored brush. Clicking a named slot makes its brush
// current and applies what it names: its tool (or the set's), its colour text
// "r,g,b" and its layer in the active picture. The panel's buttons store the
// current brush into the selected slot, clear it, and move it up or down; every
// such change sends "brush_set changed" to the panel windows. Set rows can be
// dragged onto another row: dropped on its upper half the set moves in front
// of it, on the lower half behind it.
//
// Double-click editing (tool parameter 30542) opens the custom-brush dialog on
// a slot and the set dialog on a set row; Ctrl + right click flips it.
//
// Both columns are built once: sets added to the manager later get no row and
// a set's slot count is the brush count setting (get_brush_set_count()) at
// construction.
#pragma once

#include <string>

#include "base/ptrvector.h"
#include "brush/record/brush_mgr.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

class TControl;

namespace paint {

class c_brush_set;
class c_custom_brush;
class TBrushSet;
class TBrushSetList;

// Row colours and text placement shared by slots and set rows.
void draw_brush_set_row(TCanvas* canvas, int x, int y, int w, int h, const std::string& text, bool selected,
                        int font_size, const std::string& font_name);

class TBrushSetItem : public sgui::TGraphicControl2 {
public:
  TBrushSetItem(TComponent* owner, TBrushSet* set);
  TBrushSet* owner_set;
  c_custom_brush* brush = nullptr;  // not owned
  int font_size = 9;
  std::string font_name;

  // Stores the brush and draws at once.
  void SetBrush(c_custom_brush* b);
  c_custom_brush* GetBrush() const { return brush; }
  // The slot's text: its brush's name, empty without a brush.
  std::string Text() const;

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDblClk(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;
};

class TBrushSet : public sgui::TWinControl2 {
public:
  explicit TBrushSet(TComponent* owner);
  ptrvector<TBrushSetItem> items;
  c_brush_set* shown_set = nullptr;  // not owned
  TBrushSetItem* selected = nullptr;
  // Set by the panel; the set enables them and captions the register button.
  TControl* register_button = nullptr;
  TControl* delete_button = nullptr;
  TControl* up_button = nullptr;
  TControl* down_button = nullptr;

  void SetBrushSet(c_brush_set* set);
  void SelectItem(TBrushSetItem* item);
  // The custom-brush dialog for the selected slot, prefilled with the
  // current brush's name; on OK a named slot takes the current brush.
  void RegisterCurrent();
  // A free slot registers, a named slot takes the current brush.
  void StoreOrRegister();
  void StoreCurrent();
  void ClearSlot();
  void MoveUp();
  void MoveDown();
  // "brush_set changed": the slots of the shown set take its brushes again.
  void BrushSetChanged(c_brush_set* set);
  int IndexOf(TBrushSetItem* item) const;

  void Resized() override;
  void Draw() override;

private:
  void Move(int step);
  void UpdateMoveButtons();
  void SetRegisterCaption(bool named);
  void Notify();
};

class TBrushSetListItem : public sgui::TGraphicControl2 {
public:
  TBrushSetListItem(TComponent* owner, TBrushSetList* list);
  c_brush_set* set = nullptr;  // not owned
  TBrushSetList* owner_list;
  int font_size = 9;
  std::string font_name;

  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void LButtonDblClk(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;

private:
  // The set dialog; on OK "brush_set name changed" and a redraw.
  void EditSet();
};

class TBrushSetList : public sgui::TWinControl2 {
public:
  explicit TBrushSetList(TComponent* owner);
  ~TBrushSetList() override;
  ptrvector<TBrushSetListItem> items;
  TBrushSetListItem* selected = nullptr;
  TBrushSet* brush_set = nullptr;  // the connected slots, not owned

  void SetBrushSet(TBrushSet* set);
  void Select(TBrushSetListItem* item);
  // Rows take the manager's sets again in its order; the row of the shown set
  // becomes selected.
  void Refresh();
  // The row containing the point (list coordinates), else null.
  TBrushSetListItem* ItemAt(int x, int y) const;

  void Resized() override;
  void Draw() override;

private:
  class c_brush_set_ui2 : public c_brush_set_ui {
  public:
    explicit c_brush_set_ui2(TBrushSetList* owner) : owner_(owner) {}
    void brush_sets_changed() override { owner_->Refresh(); }

  private:
    TBrushSetList* owner_;
  };
  c_brush_set_ui2 listener_{this};
};

// The y of the last press on a set row, for telling a drag from a click.
extern int brush_set_press_y;

}  // namespace paint

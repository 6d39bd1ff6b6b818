// The brush tip picker: a folder list above a scrolling grid of the 32 × 32
// thumbnails of the brush manager's tip sources. The grid shows the sources of
// one folder ("all" shows every one), row by row in the manager's order, as
// many columns as its client width holds (at least one). Clicking a thumbnail
// gives the current brush the tip of that name (the manager looks in the
// folder "/" first, then takes the first of that name); the current brush's
// tip wears a red frame.
//
// Choosing a folder stores it as the application's bitmap folder and sends
// "bitmap_folder_changed"; the panel windows answer by calling SetFolder on
// every picker. The grid is built once: tips added to the manager later get
// no thumbnail.
#pragma once

#include <string>
#include <vector>

#include "base/ptrvector.h"
#include "panels/brush/brush_ctrl_ui.h"
#include "sgui/graphic_control2.h"
#include "sgui/scroll_box2.h"
#include "sgui/win_control2.h"

class TPanel;

namespace sgui {
class TMenuList;
}

namespace paint {

class BrushBitmapSource;

class TBrushBitmapItem : public sgui::TGraphicControl2 {
public:
  TBrushBitmapItem(TComponent* owner, int index);
  int index;  // of its tip source in the manager's list
  BrushBitmapSource* Source() const;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
};

class TBrushBitmapCtrl : public sgui::TScrollBox2 {
public:
  explicit TBrushBitmapCtrl(TComponent* owner);
  ptrvector<TBrushBitmapItem> items;
  std::string folder;  // shown folder; empty shows nothing

  // A different folder is stored and the grid arranged; the same one changes nothing.
  void SetFolder(const std::string& f);
  virtual void Arrange();
  // Columns for the client width: width / 32, at least 1.
  int Columns() const;

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

private:
  void DrawShown();
  using c_brush_ctrl_ui = c_brush_ctrl_listener<TBrushBitmapCtrl>;
  c_brush_ctrl_ui listener_{this};
};

// The frame every picker shares: a 20-pixel top panel without bevels with a
// folder list at (1, 1), 100 × 18, holding the folders (tag 0), and the grid
// filling the rest of the picker. Returns the folder list.
sgui::TMenuList* make_picker_frame(sgui::TWinControl2* picker, TWinControl* grid, TPanel*& top_panel,
                                   const std::vector<std::string>& folders);

class TBrushBitmapCtrl2 : public sgui::TWinControl2 {
public:
  explicit TBrushBitmapCtrl2(TComponent* owner);
  TBrushBitmapCtrl* grid = nullptr;
  TPanel* top_panel = nullptr;
  sgui::TMenuList* folder_list = nullptr;

  // The grid shows the folder and the list names it.
  void SetFolder(const std::string& f);

private:
  void FolderChosen(TObject* sender);
};

}  // namespace paint

// The compact tip and texture choosers: each a folder list beside a file list,
// both following the current brush through the brush manager's notices.
//
// Choosing a folder makes it the application's tip or texture folder and tells
// every panel window ("bitmap_folder_changed", "texture_folder_changed"), so
// the larger pickers show the same folder; then the file list is refilled with
// that folder's tips or textures ("all" lists every one). Choosing a file gives
// the current brush that tip or texture.
//
// When the brush changes, the tip folder list moves to the folder of the
// brush's tip quietly, while the texture folder list shows the folder of the
// brush's texture and announces it again each time, changed or not.
#pragma once

#include "panels/brush/brush_menu_list.h"
#include "sgui/win_control2.h"

namespace paint {

// The tip folders, "all" first; its file list is a TBrushBitmapFile.
class TBrushBitmapDir : public s_brush_menu_list {
public:
  explicit TBrushBitmapDir(TComponent* owner);
  TBrushBitmapFile* file_list = nullptr;  // not owned

  void Changed() override;
  void ParamChanged(c_brush* brush, int id) override;
  // The file list takes the shown folder's tips, tagged by source index.
  void Refill();
};

// The texture folders, "all" first; its file list is a TTextureBitmapFile.
class TTextureBitmapDir : public s_brush_menu_list {
public:
  explicit TTextureBitmapDir(TComponent* owner);
  TTextureBitmapFile* file_list = nullptr;  // not owned

  void Changed() override;
  void ParamChanged(c_brush* brush, int id) override;
};

// The two lists side by side; the row is as high as the taller list plus 2.
class TBrushBitmapSelect : public sgui::TWinControl2 {
public:
  explicit TBrushBitmapSelect(TComponent* owner);
  TBrushBitmapDir* folder_list = nullptr;
  TBrushBitmapFile* file_list = nullptr;
  // a = (W − 4) × 4 / 10: the folder list at (2, 1), a − 4 wide, the file
  // list at (a + 2, 1), W − a − 6 wide, both the row's height less 2.
  void SetLayoutWidth(int width) override;
};

// As the tip row, 20 high; made on the application's texture folder.
class TTextureBitmapSelect : public sgui::TWinControl2 {
public:
  explicit TTextureBitmapSelect(TComponent* owner);
  TTextureBitmapDir* folder_list = nullptr;
  TTextureBitmapFile* file_list = nullptr;
  void SetLayoutWidth(int width) override;
};

}  // namespace paint

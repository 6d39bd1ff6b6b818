// The texture picker: a folder list above a scrolling grid of the 48 × 48
// thumbnails of the brush manager's textures. The grid shows the textures of
// one folder ("all" shows every one) row by row in the manager's order, as many
// per row as the picker's client width holds (at least one); a new grid shows
// the top folder's. Clicking a thumbnail gives the current brush that texture;
// the current brush's texture wears a red frame. A brush whose texture lies in
// another folder moves the grid to that folder.
//
// Choosing a folder stores it as the application's texture folder and sends
// "texture_folder_changed"; the panel windows answer by calling SetFolder on
// every picker, so all show the same folder. The items are made once: textures
// added to the manager later get no thumbnail.
#pragma once

#include <string>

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

class c_texture_bitmap;

class TTextureItem : public sgui::TGraphicControl2 {
public:
  TTextureItem(TComponent* owner, int index);
  int index;  // of its texture in the manager's list
  c_texture_bitmap* Texture() const;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void LButtonDown(int x, int y, int keys) override;
};

class TTextureCtrl : public sgui::TScrollBox2 {
public:
  explicit TTextureCtrl(TComponent* owner);
  ptrvector<TTextureItem> items;
  std::string folder;  // the filter; empty is the top folder, "all" every one

  // A different folder is stored and the grid arranged; the same one changes nothing.
  virtual void SetFolder(const std::string& f);
  virtual void Arrange();
  // Thumbnails per row: the parent's client width / 48, at least 1 (the
  // grid's own width, which its scroll bar narrows, is not used).
  int PerRow() const;
  // Whether the texture passes the filter.
  bool Shows(const c_texture_bitmap* texture) const;

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);
  // Shows the folder of the brush's texture (a brush without one leaves the
  // filter), then redraws the shown thumbnails.
  void BrushChanged();

private:
  using c_brush_ctrl_ui = c_brush_ctrl_listener<TTextureCtrl>;
  c_brush_ctrl_ui listener_{this};
};

class TTextureCtrl2 : public sgui::TWinControl2 {
public:
  explicit TTextureCtrl2(TComponent* owner);
  TTextureCtrl* grid = nullptr;
  TPanel* top_panel = nullptr;
  sgui::TMenuList* folder_list = nullptr;

  // The grid shows the folder and the list names it.
  void SetFolder(const std::string& f);

private:
  void FolderChosen(TObject* sender);
};

}  // namespace paint

// A drop-down choice drawn by the program: a rounded box with the selected
// caption; a left press opens a popup menu of the items just below the box.
//
// Each item carries a caption and a tag. Choosing one selects it (caption and
// tag), repaints, fires OnChange and then Changed. SelectText and SelectTag
// change the selection from code and fire nothing. Lists that fill their items
// lazily override DropDown, which runs just before the menu opens.
//
// Look keys (ui.cfg, read once here): "menu_list_height" 20,
// "menu_list_font_size" 9, "menu_list_font_name" "MSゴシック".
#pragma once

#include <string>

#include "base/ptrvector.h"
#include "platform/gui/vcl/menus.h"
#include "sgui/win_control2.h"

namespace sgui {

class TMenuList : public TWinControl2 {
public:
  explicit TMenuList(TComponent* owner);
  ~TMenuList() override;

  int selected_tag = 0;
  std::string selected_caption;
  // Owned; owns the items. Automatic hot keys off.
  TPopupMenu* popup_menu = nullptr;
  TNotifyEvent OnChange;
  // The items in the order added (the popup menu owns them).
  ptrvector<TMenuItem> items;
  TColor text_color = clBlack;
  int font_size = 9;
  std::string font_name;

  // Appends an item whose choice selects it; returns it.
  TMenuItem* AddItem(const std::string& caption, int tag);
  // Frees the popup menu with all its items and makes an empty one; the
  // selection stays as it was.
  void ClearItems();
  // When the caption differs from the selected one it becomes selected, with
  // the tag of the last item of that caption (the tag stays when no item has
  // it). Drawn at once while the window exists. No event.
  void SelectText(const std::string& caption);
  // When the tag differs it becomes selected, with the caption of the first
  // item of that tag (the caption stays when none has it). Drawn at once while
  // the window exists. No event.
  void SelectTag(int tag);

  // An item was chosen (after OnChange).
  virtual void Changed();
  // The popup menu is about to open.
  virtual void DropDown();

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;

private:
  void ItemChosen(TMenuItem* item);
  TPopupMenu* NewPopupMenu();
};

}  // namespace sgui

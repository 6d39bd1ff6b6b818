/*
 * Connects the inherited controls to the brush set and keeps them in two columns with the buttons
 * on the right. The constructor sets captions, glyphs and handlers, sizes the columns, builds the
 * menu and lays everything out once; after that, resizing the panel calls Arrange. Button clicks
 * run through ButtonClick to the brush set, while menu picks run through BrushMenuClick to the
 * current brush. The constructor and BrushMenuClick share the encoding of an entry's tag, so the
 * two must change together.
 */
#include "panels/brush/brush_ctrl2_object.h"

#include "base/settings/ui_config.h"
#include "brush/brush_settings.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_set.h"
#include "panels/brush/brush_set_ctrl.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/popup_button.h"

namespace paint {

namespace {

// A picture that cannot be loaded is not an error: the exception stops here, and the bitmap is
// freed on either path.
void load_glyph(TSpeedButton* button, const char* name) {
  auto* glyph = new TBitmap;
  try {
    glyph->LoadFromResourceName(nullptr, name);
    button->SetGlyph(glyph);
  } catch (...) {
  }
  delete glyph;
}

}  // namespace

TBrushCtrl2Object::TBrushCtrl2Object() {
  const bool english = ui_language_english();
  store_button->SetCaption(english ? "set" : "更新");
  clear_button->SetCaption(english ? "del" : "削除");
  load_glyph(up_button, "up_arrow");
  load_glyph(down_button, "down_arrow");
  for (TSpeedButton* b : {store_button, clear_button, up_button, down_button})
    b->OnClick = [this](TObject* s) { ButtonClick(s); };

  brush_set->register_button = store_button;
  brush_set->delete_button = clear_button;
  brush_set->up_button = up_button;
  brush_set->down_button = down_button;
  set_list->SetBrushSet(brush_set);

  // Both columns get the same height, one row per brush set plus 2: with the default 17 and 10
  // sets, 17 * 10 + 2 = 172.
  const int h = get_ui_config_int("brush_set_item_height", 17);
  const int n = get_brush_set_count();
  brush_set->SetHeight(h * n + 2);
  set_list->SetHeight(h * n + 2);

  panel->OnResize = [this](TObject*) { Arrange(); };
  menu_button->popup_menu = brush_menu;
  if (c_brush_mgr* m = get_brush_mgr()) {
    const auto& sets = m->brush_sets();
    for (int s = 0; s < int(sets.size()); ++s) {
      auto* sub = new TMenuItem(brush_menu);
      sub->SetCaption(sets[s]->name);
      brush_menu->Items()->Add(sub);
      const auto& brushes = sets[s]->brushes;
      for (int b = 0; b < int(brushes.size()); ++b) {
        // A brush without a name gets no entry, but b still counts it, so the tag remains its
        // index in the set.
        if (brushes[b]->name.empty()) continue;
        auto* item = new TMenuItem(brush_menu);
        item->SetCaption(brushes[b]->name);
        // Brush 5 of set 2 gets 5 + 256 * 2 = 517, and BrushMenuClick splits it again into 517 /
        // 256 = 2 and 517 % 256 = 5. The split needs b to stay below 256.
        item->Tag = b + 256 * s;
        item->OnClick = [this](TObject* sender) { BrushMenuClick(sender); };
        sub->Add(item);
      }
    }
  }
  Arrange();
}

void TBrushCtrl2Object::Arrange() {
  // 38 is kept free for the buttons and the rest is halved. At a client width of 238, b is 100:
  // the list spans 2 to 98, the slots 102 to 198 and the wide buttons 202 to 236.
  const int cw = panel->ClientWidth(), b = (cw - 38) / 2;
  set_list->SetBounds(2, set_list->Top(), b - 4, set_list->Height());
  brush_set->SetBounds(b + 2, brush_set->Top(), b - 4, brush_set->Height());
  clear_button->SetBounds(cw - 36, clear_button->Top(), 34, clear_button->Height());
  store_button->SetBounds(cw - 36, store_button->Top(), 34, store_button->Height());
  up_button->SetLeft(cw - 30);
  down_button->SetLeft(cw - 30);
  menu_button->SetLeft(cw - menu_button->Width());
}

void TBrushCtrl2Object::ButtonClick(TObject* sender) {
  if (sender == store_button) brush_set->StoreOrRegister();
  else if (sender == clear_button) brush_set->ClearSlot();
  else if (sender == up_button) brush_set->MoveUp();
  else if (sender == down_button) brush_set->MoveDown();
}

void TBrushCtrl2Object::BrushMenuClick(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  c_brush_mgr* m = get_brush_mgr();
  if (!item || !m) return;
  const int s = item->Tag / 256, b = item->Tag % 256;
  const auto& sets = m->brush_sets();
  // The tags date from when the menu was built, so they are checked against the sets as they are
  // now.
  if (s < 0 || s >= int(sets.size()) || b < 0 || b >= int(sets[s]->brushes.size())) return;
  const c_custom_brush& q = *sets[s]->brushes[b];
  if (q.name.empty()) return;
  if (c_brush* r = get_current_brush()) {
    r->assign_from_custom(q);
    r->name = q.name;
  }
}

}  // namespace paint

#include "panels/widgets/brush_list_rows.h"

#include "sgui/sgui_host.h"

namespace paint {

namespace {

void setup_row(sgui::TWinControl2* row) {
  row->SetHeight(18);
  row->erase_background = false;
  row->focus_on_click = false;
}

}  // namespace

TBrushSampleItem::TBrushSampleItem(TComponent* owner) : TWinControl2(owner) { setup_row(this); }

TBrushTextItem::TBrushTextItem(TComponent* owner) : TWinControl2(owner) { setup_row(this); }

TNamedColorItem::TNamedColorItem(TComponent* owner) : TWinControl2(owner) {
  setup_row(this);
  add_idle_control(this);
}

TNamedColorItem::~TNamedColorItem() { remove_idle_control(this); }

}  // namespace paint

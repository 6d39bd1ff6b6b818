/*
 * Shows tip thumbnails in a grid and turns a click into the current brush's tip. The grid makes
 * one item per source at the start, each knowing only its index, and Arrange later places or hides
 * the items by folder. A folder chosen in the list above takes a round trip: it is stored in the
 * application, sent as a notice and comes back through SetFolder, which moves both grid and list.
 * Notices from the brush manager only redraw the visible items.
 */
#include "panels/brush/brush_bitmap_ctrl.h"

#include <algorithm>

#include "app/paint_app.h"
#include "base/dib/dib.h"
#include "base/dib/dib_draw.h"
#include "brush/record/brush.h"
#include "brush/tips/brush_tip.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/menu_list.h"

namespace paint {

namespace {

constexpr int kCell = 32;

}  // namespace

TBrushBitmapItem::TBrushBitmapItem(TComponent* owner, int i) : TGraphicControl2(owner), index(i) {
  SetBounds(0, 0, kCell, kCell);
}

// Looks the source up afresh on each call, so an index outside the manager's list gives null.
// DrawTo and LButtonDown then do nothing, and Arrange hides the item.
BrushBitmapSource* TBrushBitmapItem::Source() const {
  c_brush_mgr* m = get_brush_mgr();
  if (!m || index < 0 || index >= int(m->bitmap_sources().size())) return nullptr;
  return m->bitmap_sources()[index].get();
}

void TBrushBitmapItem::Draw() {
  if (Parent() && Parent()->HandleAllocated()) DrawTo(Canvas(), 0, 0);
}

void TBrushBitmapItem::DrawTo(TCanvas* canvas, int x, int y) {
  BrushBitmapSource* source = Source();
  if (!source) return;
  if (c_dib24* thumb = source->get_thumbnail()) blit_dib(canvas->Handle(), thumb, x, y);
  c_brush* brush = get_current_brush();
  if (brush && brush->tip == source) {
    // The frame comes after the thumbnail, which would otherwise cover it.
    canvas->Brush()->SetColor(clRed);
    canvas->FrameRect(RECT{x, y, x + Width(), y + Height()});
  }
}

void TBrushBitmapItem::LButtonDown(int, int, int) {
  BrushBitmapSource* source = Source();
  c_brush* brush = get_current_brush();
  if (source && brush) brush->set_tip_bitmap(source->name, "/", true);
}

TBrushBitmapCtrl::TBrushBitmapCtrl(TComponent* owner) : TScrollBox2(owner) {
  if (c_brush_mgr* m = get_brush_mgr())
    for (int i = 0; i < int(m->bitmap_sources().size()); ++i) {
      auto* item = new TBrushBitmapItem(this, i);
      item->SetParent(this);
      item->SetTop(kCell * i);
      items.push_back(item);
    }
  OnResize = [this](TObject*) { Arrange(); };
}

int TBrushBitmapCtrl::Columns() const {
  // A client width of 100 gives 3 columns. Arrange relies on the lower limit: with 0 its test for
  // a full row would never match and the items would run on in a single row.
  return std::max(1, const_cast<TBrushBitmapCtrl*>(this)->ClientWidth() / kCell);
}

void TBrushBitmapCtrl::SetFolder(const std::string& f) {
  if (f == folder) return;
  folder = f;
  Arrange();
}

void TBrushBitmapCtrl::Arrange() {
  const int columns = Columns();
  int column = 0, row = 0;
  for (TBrushBitmapItem* item : items) {
    BrushBitmapSource* source = item->Source();
    if (source && (folder == "all" || source->folder == folder)) {
      if (item->Parent() != this) item->SetParent(this);
      // Only shown items use up a cell: with 3 columns the fifth one shown lands at (32, 32).
      item->SetBounds(column * kCell, row * kCell, kCell, kCell);
      item->SetVisible(true);
      if (++column == columns) column = 0, ++row;
    } else {
      item->SetVisible(false);
    }
  }
}

// Redraws each visible item, since a new tip takes the red frame from one thumbnail and gives it
// to another.
void TBrushBitmapCtrl::DrawShown() {
  for (TBrushBitmapItem* item : items)
    if (item->Visible()) item->Draw();
}

void TBrushBitmapCtrl::BrushNotice(c_brush*, c_brush*) { DrawShown(); }

void TBrushBitmapCtrl::ParamNotice(c_brush*, int id) {
  if (id == brush_code_tip) DrawShown();
}

sgui::TMenuList* make_picker_frame(sgui::TWinControl2* picker, TWinControl* grid, TPanel*& top_panel,
                                   const std::vector<std::string>& folders) {
  picker->focus_on_click = false;
  top_panel = new TPanel(picker);
  top_panel->SetParent(picker);
  top_panel->SetHeight(20);
  top_panel->SetAlign(alTop);
  top_panel->SetBevelInner(bvNone);
  top_panel->SetBevelOuter(bvNone);
  grid->SetParent(picker);
  grid->SetAlign(alClient);
  auto* folder_list = new sgui::TMenuList(picker);
  folder_list->SetParent(top_panel);
  folder_list->SetBounds(1, 1, 100, 18);
  for (const std::string& f : folders) folder_list->AddItem(f, 0);
  return folder_list;
}

TBrushBitmapCtrl2::TBrushBitmapCtrl2(TComponent* owner) : TWinControl2(owner) {
  // The grid has to exist before the frame is built, as make_picker_frame gives it its parent and
  // alignment.
  grid = new TBrushBitmapCtrl(this);
  c_brush_mgr* m = get_brush_mgr();
  folder_list = make_picker_frame(this, grid, top_panel, m ? m->bitmap_folders() : std::vector<std::string>());
  folder_list->OnChange = [this](TObject* s) { FolderChosen(s); };
}

void TBrushBitmapCtrl2::SetFolder(const std::string& f) {
  grid->SetFolder(f);
  folder_list->SelectText(f);
}

void TBrushBitmapCtrl2::FolderChosen(TObject* sender) {
  if (sender != folder_list) return;
  if (CApp* app = get_app()) {
    app->bitmap_folder = folder_list->selected_caption;
    app->send_notice("bitmap_folder_changed", nullptr, 0);
  }
}

}  // namespace paint

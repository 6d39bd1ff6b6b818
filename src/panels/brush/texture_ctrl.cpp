/*
 * Shows the manager's textures as a grid of thumbnails filtered by folder, where a click gives the
 * current brush that texture. Items hold an index and look the texture up at each use. Arrange
 * alone decides which items show and where; folder changes, resizing and brush notices lead to it.
 * A folder picked in the list goes out as an application notice, and SetFolder is the way in for
 * the grid and the list together.
 */
#include "panels/brush/texture_ctrl.h"

#include <algorithm>

#include "app/paint_app.h"
#include "base/dib/dib.h"
#include "base/dib/dib_draw.h"
#include "brush/record/brush.h"
#include "brush/tips/texture_bitmap.h"
#include "panels/brush/brush_bitmap_ctrl.h"
#include "sgui/widgets/menu_list.h"

namespace paint {

namespace {

constexpr int kThumb = 48;

// The manager keeps the top folder as "/"; a filter may name it "" too.
bool same_folder(const std::string& a, const std::string& b) {
  // Maps the empty name to "/", so "" and "/" compare equal and other names compare as they are.
  auto top = [](const std::string& f) { return f.empty() ? std::string("/") : f; };
  return top(a) == top(b);
}

}  // namespace

TTextureItem::TTextureItem(TComponent* owner, int i) : TGraphicControl2(owner), index(i) {
  SetBounds(0, 0, kThumb, kThumb);
}

c_texture_bitmap* TTextureItem::Texture() const {
  c_brush_mgr* m = get_brush_mgr();
  // Checked at each lookup because the index was fixed at creation, while the manager's list may
  // since have become shorter.
  if (!m || index < 0 || index >= int(m->textures().size())) return nullptr;
  return m->textures()[index].get();
}

void TTextureItem::Draw() {
  // BrushChanged calls this outside a paint message, when the parent may have no window to draw on
  // yet.
  if (Parent() && Parent()->HandleAllocated()) DrawTo(Canvas(), 0, 0);
}

void TTextureItem::DrawTo(TCanvas* canvas, int x, int y) {
  c_texture_bitmap* texture = Texture();
  if (!texture) return;
  if (c_dib24* thumb = texture->get_thumbnail()) blit_dib(canvas->Handle(), thumb, x, y);
  c_brush* brush = get_current_brush();
  // Compared by address, so only the brush's own texture object is marked. The frame comes after
  // the thumbnail, which would otherwise cover it.
  if (brush && brush->texture == texture) {
    canvas->Brush()->SetColor(clRed);
    canvas->FrameRect(RECT{x, y, x + Width(), y + Height()});
  }
}

void TTextureItem::LButtonDown(int, int, int) {
  c_texture_bitmap* texture = Texture();
  c_brush* brush = get_current_brush();
  if (texture && brush) brush->set_texture(texture, true);
}

TTextureCtrl::TTextureCtrl(TComponent* owner) : TScrollBox2(owner) {
  if (c_brush_mgr* m = get_brush_mgr())
    for (int i = 0; i < int(m->textures().size()); ++i) {
      // Created in the manager's order; the index i is the item's only link to its texture.
      auto* item = new TTextureItem(this, i);
      item->SetParent(this);
      item->SetTop(32 * i);
      items.push_back(item);
    }
  OnResize = [this](TObject*) { Arrange(); };
  Arrange();  // nothing of another folder shows before the first resize
}

int TTextureCtrl::PerRow() const {
  TWinControl* parent = Parent();
  const int width = parent ? parent->ClientWidth() : const_cast<TTextureCtrl*>(this)->ClientWidth();
  // A width of 200 gives four columns. The minimum of 1 matters in Arrange: with 0 the column
  // count would never match and the row would never wrap.
  return std::max(1, width / kThumb);
}

bool TTextureCtrl::Shows(const c_texture_bitmap* texture) const {
  return texture && (folder == "all" || same_folder(texture->folder, folder));
}

void TTextureCtrl::SetFolder(const std::string& f) {
  if (f == folder) return;
  folder = f;
  Arrange();
}

void TTextureCtrl::Arrange() {
  const int per_row = PerRow();
  int column = 0, row = 0;
  for (TTextureItem* item : items) {
    // Hidden items use up no cell, so the shown ones close ranks without gaps.
    if (!Shows(item->Texture())) {
      item->SetVisible(false);
      continue;
    }
    if (item->Parent() != this) item->SetParent(this);
    item->SetBounds(column * kThumb, row * kThumb, kThumb, kThumb);
    item->SetVisible(true);
    // With four columns, the fifth shown item lands at column 0, row 1, which is (0, 48).
    if (++column == per_row) column = 0, ++row;
  }
}

void TTextureCtrl::BrushChanged() {
  c_brush* brush = get_current_brush();
  if (!brush) return;
  // Follows the brush to its texture's folder, even from "all"; a brush without a texture leaves
  // the folder as it is.
  if (brush->texture) SetFolder(brush->texture->folder);
  // All shown items are redrawn, because the red frame has to leave the old item as well as reach
  // the new one.
  for (TTextureItem* item : items)
    if (item->Visible()) item->Draw();
}

void TTextureCtrl::BrushNotice(c_brush*, c_brush*) { BrushChanged(); }

void TTextureCtrl::ParamNotice(c_brush*, int id) {
  if (id == brush_code_texture || id == brush_code_all) BrushChanged();
}

TTextureCtrl2::TTextureCtrl2(TComponent* owner) : TWinControl2(owner) {
  grid = new TTextureCtrl(this);
  c_brush_mgr* m = get_brush_mgr();
  // Without a manager the folder list starts from an empty set of names.
  folder_list = make_picker_frame(this, grid, top_panel, m ? m->texture_folders() : std::vector<std::string>());
  folder_list->OnChange = [this](TObject* s) { FolderChosen(s); };
}

void TTextureCtrl2::SetFolder(const std::string& f) {
  grid->SetFolder(f);
  folder_list->SelectText(f);
}

void TTextureCtrl2::FolderChosen(TObject* sender) {
  if (sender != folder_list) return;
  if (CApp* app = get_app()) {
    // Stored before the notice goes out, so a receiver that reads texture_folder finds the new
    // choice. The grid is not touched here.
    app->texture_folder = folder_list->selected_caption;
    app->send_notice("texture_folder_changed", nullptr, 0);
  }
}

}  // namespace paint

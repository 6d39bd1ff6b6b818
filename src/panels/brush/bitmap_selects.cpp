/*
 * Fills and links the folder and file lists of the two compact rows, one for tips and one for
 * textures. A row makes both lists, points each at the other and then hands them the current
 * brush. From there a folder choice goes to the application, out as a notice and into the file
 * list, whose tags are indexes into the brush manager's full lists. Without a manager the folder
 * lists get no entries.
 */
#include "panels/brush/bitmap_selects.h"

#include <algorithm>

#include "app/paint_app.h"
#include "brush/record/brush.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/texture_bitmap.h"
#include "panels/panel_terms.h"
#include "picture/ports/mode_flags.h"

namespace paint {

using namespace panel_terms;

namespace {

// The two lists of a row at width W and the given row height.
void place_pair(sgui::TWinControl2* row, TControl* folder, TControl* file, int width, int height) {
  // Multiplying before dividing keeps the 4/10 share in whole numbers. At width 204, a is 80: the
  // folder list covers 2 to 78 and the file list 82 to 200.
  const int a = (width - 4) * 4 / 10;
  folder->SetBounds(2, 1, a - 4, height - 2);
  file->SetBounds(a + 2, 1, width - a - 6, height - 2);
  row->SetWidth(width);
}

}  // namespace

// --- tip folders ----------------------------------------------------------------------

TBrushBitmapDir::TBrushBitmapDir(TComponent* owner) : s_brush_menu_list(owner) {
  if (c_brush_mgr* m = get_brush_mgr()) {
    AddItem("all", 0);
    for (const std::string& f : m->bitmap_folders()) AddItem(f, 0);
  }
  Hint = text("brush image folder", "ブラシ画像フォルダ");
}

void TBrushBitmapDir::Changed() {
  if (CApp* app = get_app()) {
    // Stored before the notice goes out, so a window that reads the folder in answer finds the new
    // one.
    app->bitmap_folder = selected_caption;
    app->send_notice("bitmap_folder_changed", nullptr, 0);
  }
  Refill();
}

void TBrushBitmapDir::Refill() {
  if (!file_list) return;
  // Cleared before the manager is asked for, so without one the list ends up empty. Tags count the
  // whole source list: with sources in folders a, b, a and a chosen, the two entries get tags 0
  // and 2.
  file_list->ClearItems();
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  const auto& sources = m->bitmap_sources();
  for (int i = 0; i < int(sources.size()); ++i)
    if (selected_caption == "all" || sources[i]->folder == selected_caption) file_list->AddItem(sources[i]->name, i);
}

void TBrushBitmapDir::ParamChanged(c_brush* brush, int id) {
  if (id != brush_code_tip && id != brush_code_all) return;
  if (!brush || !brush->tip || brush->tip->folder == selected_caption) return;
  // Refill is called rather than Changed, so the application's stored folder stays as it was.
  SelectText(brush->tip->folder);
  Refill();
}

// --- texture folders ------------------------------------------------------------------

TTextureBitmapDir::TTextureBitmapDir(TComponent* owner) : s_brush_menu_list(owner) {
  if (c_brush_mgr* m = get_brush_mgr()) {
    AddItem("all", 0);
    for (const std::string& f : m->texture_folders()) AddItem(f, 0);
  }
  Hint = text("texture folder", "テクスチャフォルダ");
}

void TTextureBitmapDir::Changed() {
  if (CApp* app = get_app()) {
    app->texture_folder = selected_caption;
    app->send_notice("texture_folder_changed", nullptr, 0);
  }
  if (!file_list) return;
  file_list->ClearItems();
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  // The tag -1 keeps this entry apart from the texture at index 0.
  file_list->AddItem(text("none", "なし"), -1);
  const auto& textures = m->textures();
  for (int i = 0; i < int(textures.size()); ++i)
    if (selected_caption == "all" || textures[i]->folder == selected_caption) file_list->AddItem(textures[i]->name, i);
}

void TTextureBitmapDir::ParamChanged(c_brush* brush, int id) {
  if (id != brush_code_texture && id != brush_code_all) return;
  if (!brush || !brush->texture) return;
  SelectText(brush->texture->folder);
  Changed();
}

// --- rows ----------------------------------------------------------------------------

TBrushBitmapSelect::TBrushBitmapSelect(TComponent* owner) : TWinControl2(owner) {
  folder_list = new TBrushBitmapDir(this);
  folder_list->SetParent(this);
  file_list = new TBrushBitmapFile(this);
  file_list->SetParent(this);
  // Both links must stand before the first ParamChanged, because Refill returns at once while
  // file_list is null. The folder list goes first, so a refill is done before the file list is
  // given the brush.
  folder_list->file_list = file_list;
  file_list->folder_list = folder_list;
  c_brush* brush = get_current_brush();
  folder_list->ParamChanged(brush, brush_code_tip);
  file_list->ParamChanged(brush, brush_code_tip);
  SetHeight(std::max(folder_list->Height(), file_list->Height()) + 2);
}

void TBrushBitmapSelect::SetLayoutWidth(int width) { place_pair(this, folder_list, file_list, width, Height()); }

TTextureBitmapSelect::TTextureBitmapSelect(TComponent* owner) : TWinControl2(owner) {
  folder_list = new TTextureBitmapDir(this);
  folder_list->SetParent(this);
  file_list = new TTextureBitmapFile(this);
  file_list->SetParent(this);
  folder_list->file_list = file_list;
  file_list->folder_list = folder_list;
  if (c_brush* brush = get_current_brush()) {
    CApp* app = get_app();
    // Changed works from the selected caption, so the selection has to come first.
    folder_list->SelectText(app ? app->texture_folder : std::string("/"));
    folder_list->Changed();
    file_list->ParamChanged(brush, brush_code_texture);
  }
  SetHeight(20);
}

void TTextureBitmapSelect::SetLayoutWidth(int width) { place_pair(this, folder_list, file_list, width, 20); }

}  // namespace paint

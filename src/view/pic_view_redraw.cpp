// The redraw operations. Painting, change detection and the idle scan are
// still least forms that do nothing (the progressive tiled redraw replaces
// them); the tile marks the setters leave are what that redraw consumes.
#include "picture/pic_path.h"
#include "view/pic_view.h"

namespace paint {

void PicView::redraw() {
  invalidate_all_tiles();
  paint();
}

void PicView::paint() {}
void PicView::update_changed_tiles() {}
void PicView::on_paint_request() { redraw(); }
void PicView::on_overlay(c_dib24* /*composition*/) {}

void PicView::idle(int* /*budget*/, bool* done) {
  if (done) *done = true;
}

void PicView::clear_overlay_path() { overlay_path.reset(); }

void PicView::add_overlay_sub_path(SubPath* sub_path) {
  if (!sub_path) return;
  if (!overlay_path) overlay_path = std::make_unique<Path>();
  overlay_path->sub_paths.push_back(sub_path);
}

void PicView::present_all() {
  for (screen_tile& t : screen_tiles) t.needs_present = 1;
  if (!screen_tiles.empty()) paint();
}

}  // namespace paint

// The new-canvas operations and the queries over the application's open
// pictures and views. The views themselves are kept by the application object
// (paint_app.h: open_view, set_active_view, close_view).
#pragma once

#include <string>
#include <vector>

namespace paint {

class CPicture;
class Pic;
class PicView;
class c_view;

// What a plug-in passes with its new canvas.
struct c_new_canvas_info {
  std::string folder;  // "" for none
  std::string name;
  double resolution = 72;  // dots per inch
};

// A new picture of width × height with one layer ("layer1", or "レイヤー1"
// in the Japanese interface) made current, numbered by the application's
// picture counter, named name (no folder) and shown in a new active view.
// A width of 0 shows "幅が0です", else a height of 0 "高さが0です"; any side
// outside 1 to 30000 then returns null (other sizes without a message, so a
// script or a plug-in asking for one is not stopped by a box). Null without
// the application.
Pic* new_canvas(int width, int height, double resolution, const std::string& name);
// The plug-ins' new canvas: with info, its name and resolution, and its
// folder (when not empty) given a trailing separator of the kind it is
// written with ("/" when it holds one, else "\"); without info, no name and
// 72 dpi.
Pic* new_canvas_for_plugin(int width, int height, const c_new_canvas_info* info);

// Gives the memory that pictures which went (closed ones, or the partial
// picture of an open that failed or was cancelled) left on the tile
// managers' free lists back to the system, but for the blocks kept ready for
// a stroke (paint_readiness.h).
void return_picture_memory();

// The number of open views whose canvas view shows the picture; 0 without the
// application.
int count_views_of_picture(CPicture* picture);
// Some view of the list shows the picture.
bool has_view_of_picture(const std::vector<c_view*>& views, CPicture* picture);
// The view's picture; null for null.
Pic* c_view_picture(c_view* view);

}  // namespace paint

// How the rest of the program reaches the application's current state. Each
// accessor answers null while the thing does not exist.
//
// The active view's picture and canvas view come from the view handle (c_view),
// which the canvas issue builds; until then there is no active view to ask and
// these answer null.
#pragma once

namespace paint {

class CPicture;
class Pic;
class PicView;

// The canvas view (PicView) of the active view.
PicView* get_active_pic_view();
// The active view's picture.
CPicture* get_active_picture();
// The same as a Pic (null when it is no Pic).
Pic* get_active_pic();
// The view belongs to an open view handle (false until there are handles).
bool is_view_open(PicView* view);

}  // namespace paint

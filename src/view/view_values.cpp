/*
 * Reads angle, horizontal mirroring and scale straight from the view's fields, with neutral values
 * for null.
 */
#include "view/view_values.h"

#include "view/pic_view.h"

namespace paint {

double c_pic_view_values::angle(PicView* view) { return view ? view->angle : 0.0; }
bool c_pic_view_values::mirror(PicView* view) { return view && view->mirror_h; }
double c_pic_view_values::scale(PicView* view) { return view ? view->scale : 1.0; }

}  // namespace paint

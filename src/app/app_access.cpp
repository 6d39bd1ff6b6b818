#include "app/app_access.h"

#include "app/paint_app.h"

namespace paint {

PicView* get_active_pic_view() { return nullptr; }

CPicture* get_active_picture() { return nullptr; }

Pic* get_active_pic() { return nullptr; }

bool is_view_open(PicView*) { return false; }

}  // namespace paint

/*
 * Stores the new colour before rebuilding the mix table, which is built from the two members, not
 * from the argument.
 */
#include "app/app_color_mgr.h"

namespace paint {

c_app_color_mgr::c_app_color_mgr() : current_(0, 0, 0), other_(255, 255, 255) { mix_.build(other_, current_); }

void c_app_color_mgr::set_select_color(Rgb color) {
  current_ = color;
  mix_.build(other_, current_);
}

void c_app_color_mgr::set_back_color(Rgb color) {
  other_ = color;
  mix_.build(other_, current_);
}

}  // namespace paint

/*
 * Turns a view in steps of 15 degrees by finding the neighbouring multiple in tenths of a degree,
 * and offers free functions that tolerate a null view.
 */
#include <cmath>

#include "view/pic_view.h"

namespace paint {

namespace {

constexpr int rotation_step = 150;  // tenths of a degree

}  // namespace

int next_higher_rotation_step(int t) {
  // floor(t / step) + 1 steps: the first multiple strictly above t.
  const int m = int(std::floor(double(t) / rotation_step) + 1) * rotation_step;
  // Results stay within -3600 … 3450: from 150 the next is 300, from 3450 it would be 3600 and
  // wraps to -3600.
  return m > 3450 || m < -3600 ? -3600 : m;
}

int next_lower_rotation_step(int t) {
  const int m = int(std::ceil(double(t) / rotation_step) - 1) * rotation_step;
  return m < -3450 || m > 3600 ? 3600 : m;
}

void PicView::rotate_step_back() {
  // A single mirror reverses the sense of turning on screen, so the step direction is swapped.
  const bool one_mirror = mirror_h != mirror_v;
  set_angle_tenths(one_mirror ? next_higher_rotation_step(angle_tenths) : next_lower_rotation_step(angle_tenths), true);
}

void PicView::rotate_step_forward() {
  const bool one_mirror = mirror_h != mirror_v;
  set_angle_tenths(one_mirror ? next_lower_rotation_step(angle_tenths) : next_higher_rotation_step(angle_tenths), true);
}

int pic_view_get_angle_tenths(PicView* view) { return view ? view->angle_tenths : 0; }

void pic_view_set_angle_tenths(PicView* view, int tenths) {
  if (view) view->set_angle_tenths(tenths, true);
}

void pic_view_set_scale(PicView* view, double s) {
  if (view) view->set_scale(s);
}

}  // namespace paint

/*
 * Each query looks the environment up anew, so a missing service registry or environment gives
 * null or false rather than a null dereference.
 */
#include "picture/ports/paint_env.h"

#include "base/services.h"

namespace paint {

namespace {

c_paint_env* paint_env() {
  c_services* services = get_services();
  return services ? services->find<c_paint_env>() : nullptr;
}

}  // namespace

void* get_active_pic_view_ptr() {
  c_paint_env* env = paint_env();
  return env ? env->active_pic_view() : nullptr;
}

bool paint_color_is_transparent() {
  c_paint_env* env = paint_env();
  return env && env->transparent_color();
}

}  // namespace paint

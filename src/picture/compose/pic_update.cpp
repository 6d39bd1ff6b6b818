/*
 * Wraps the recomposition of one picture tile as a pool task; the pool is looked up before the
 * task is allocated, so failure leaves nothing to free.
 */
#include "picture/compose/pic_update.h"

#include "picture/pic.h"

namespace paint {

void c_pic_update::run() {
  if (Pic* pic = dynamic_cast<Pic*>(picture)) pic->recompose_tile(col, row, mask);
}

bool queue_pic_update(CPicture* picture, int col, int row, int32_t mask) {
  c_task_mgr* pool = get_task_mgr("");
  if (!pool) return false;
  pool->add_task(new c_pic_update(picture, col, row, mask));
  return true;
}

}  // namespace paint

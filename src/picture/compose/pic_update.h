// A tile recomposition as a pool task, for callers that recompose several
// tiles of a picture in one batch.
#pragma once

#include <cstdint>

#include "base/task_mgr.h"

namespace paint {

class CPicture;

class c_pic_update : public c_task {
public:
  c_pic_update(CPicture* picture, int col, int row, int32_t mask)
      : picture(picture), col(col), row(row), mask(mask) {}
  // Pic::recompose_tile (col, row, mask); nothing for a picture that is no Pic.
  void run() override;

  CPicture* picture;  // not owned
  int32_t col, row;
  int32_t mask;
};

// Adds a c_pic_update (owned by the pool) to the pool of the empty group
// name; the caller runs the batch. Only where a pool exists: false, and
// nothing queued, without one.
bool queue_pic_update(CPicture* picture, int col, int row, int32_t mask);

}  // namespace paint

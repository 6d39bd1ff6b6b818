/*
 * Deep copy and teardown of paths: a path deletes its sub-paths and a sub-path its items, so a
 * clone copies items instead of sharing pointers.
 */
#include "picture/pic_path.h"

#include <memory>

#include "picture/vec_path.h"

namespace paint {

SubPath::~SubPath() {
  for (int i = 0; i < items.size(); i++) delete items[i];
  items.resize(0);
}

SubPath* SubPath::clone() const {
  auto copy = std::make_unique<SubPath>();
  copy->closed = closed;
  for (int i = 0; i < items.size(); i++) {
    auto item = std::make_unique<c_path_item>(*items[i]);
    // Released only once the list holds the pointer.
    copy->items.push_back(item.get());
    item.release();
  }
  return copy.release();
}

Path::~Path() {
  for (int i = 0; i < sub_paths.size(); i++) delete sub_paths[i];
  sub_paths.resize(0);
}

void delete_sub_path(SubPath* sub_path) { delete sub_path; }

}  // namespace paint

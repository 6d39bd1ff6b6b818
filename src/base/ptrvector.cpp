/*
 * Searches the pointer list by address alone: remove closes the gaps and returns how many slots
 * went, index_of stops at the first match.
 */
#include "base/ptrvector.h"

#include <algorithm>

int _ptrvector::remove(const void* p) {
  auto it = std::remove(slots_->begin(), slots_->end(), p);
  int removed = static_cast<int>(slots_->end() - it);
  slots_->erase(it, slots_->end());
  return removed;
}

int _ptrvector::index_of(const void* p) const {
  auto it = std::find(slots_->begin(), slots_->end(), p);
  return it == slots_->end() ? -1 : static_cast<int>(it - slots_->begin());
}

// One record of type T a tile (layers, pictures, the work surface and filters
// keep their per-tile state in one of these).
#pragma once

#include <cstdint>
#include <memory>
#include <new>

#include "platform/core/errors.h"

namespace paint {

template <class T>
class t_tile_info {
public:
  std::unique_ptr<T[]> records;  // count records made by T's constructor
  int32_t count;
  int32_t columns;
  int32_t rows;

  // Negative sizes throw "error"; an array that cannot be allocated kv_bad_alloc.
  t_tile_info(int c, int r) : count(0), columns(c), rows(r) {
    if (c < 0 || r < 0) throw_error("error");
    records.reset(new (std::nothrow) T[static_cast<long>(c) * r]);
    if (!records) throw kv_bad_alloc();
    count = c * r;
  }
  virtual ~t_tile_info() = default;
  t_tile_info(const t_tile_info&) = delete;
  t_tile_info& operator=(const t_tile_info&) = delete;

  // Record (column, row); not checked.
  T& at(int column, int row) { return records[column + row * columns]; }
  const T& at(int column, int row) const { return records[column + row * columns]; }
};

}  // namespace paint

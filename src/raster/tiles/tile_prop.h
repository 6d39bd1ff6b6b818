// One int a tile: per-tile flags and cached change counters of pictures, layers
// and the work surface.
#pragma once

#include <cstdint>
#include <memory>

namespace paint {

class TileProp {
public:
  int32_t columns;
  int32_t rows;
  std::unique_ptr<int32_t[]> cells;  // row-major, 0 at creation

  // Negative sizes throw "error"; a table that cannot be allocated kv_bad_alloc.
  TileProp(int columns, int rows);

  // get and set do not check the cell: callers stay inside the table.
  int32_t get(int column, int row) const { return cells[column + row * columns]; }
  void set(int column, int row, int32_t value) { cells[column + row * columns] = value; }
  void fill(int32_t value);
};

}  // namespace paint

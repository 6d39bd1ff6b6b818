// Pressure tables: 4097 entries indexed by pressure 0 … 4096, built from a
// brush's pressure-curve text. Each of the engine's five tables keeps the last
// 20 distinct texts with their tables, so switching brushes reuses tables
// instead of evaluating curves.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/ptrvector.h"

namespace paint {

// One cached pressure table and the curve text it was built from.
class c_prs_table_cache {
public:
  std::string text = ".";
  std::array<uint16_t, 4097> table{};
};

// The last 20 curve texts of one pressure table, most recently used last.
class c_prs_table_cache_list {
public:
  static constexpr int entries = 20;
  c_prs_table_cache_list();
  virtual ~c_prs_table_cache_list();
  c_prs_table_cache_list(const c_prs_table_cache_list&) = delete;
  c_prs_table_cache_list& operator=(const c_prs_table_cache_list&) = delete;
  // The entry for the text, moved to the end; null when none has it.
  c_prs_table_cache* find(const std::string& text);
  // The least recently used entry, moved to the end and given the text.
  c_prs_table_cache* recycle(const std::string& text);
  ptrvector<c_prs_table_cache> list;
};

// Fills table from the curve text through the cache (evaluating the curve
// only when the text is not cached). Returns whether the curve was evaluated.
bool load_pressure_table(uint16_t* table, const std::string& text, c_prs_table_cache_list& cache);

}  // namespace paint

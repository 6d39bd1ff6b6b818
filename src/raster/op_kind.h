// Operation-kind predicates over the 16-bit operation ids that the tools and
// commands begin picture operations with.
#pragma once

#include <cstdint>

namespace paint {

// 2 brush, 3 eraser, 8 bucket fill, 34 pixel edits begun by commands.
constexpr bool is_paint_op(uint16_t id) { return id == 2 || id == 3 || id == 8 || id == 34; }

// 5 selection pen, 6 selection eraser, 7 magic wand, 35 selection edits begun by commands.
constexpr bool is_selection_op(uint16_t id) { return id == 5 || id == 6 || id == 7 || id == 35; }

}  // namespace paint

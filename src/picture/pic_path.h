// The paths a picture keeps for the drawing tools: the input path the tools
// build (whose current sub-path also serves as the curve ruler), the work
// path, and the named paths. A path is a list of sub-paths; a sub-path is a
// list of Bézier nodes (c_path_item: the control point toward the previous
// node, the one toward the next node, and the node's own position).
#pragma once

#include <cstdint>
#include <string>

#include "base/ptrvector.h"

namespace paint {

class c_path_item;

class SubPath {
public:
  // No items, closed.
  SubPath() = default;
  SubPath(const SubPath&) = delete;
  SubPath& operator=(const SubPath&) = delete;
  // Deletes every item.
  virtual ~SubPath();

  // A new sub-path holding a copy of every item and the closed flag; the
  // caller owns it.
  SubPath* clone() const;

  ptrvector<c_path_item> items;  // path order; owned
  uint8_t closed = 1;
};

class Path {
public:
  // No sub-paths, no name.
  Path() = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  // Deletes every sub-path.
  virtual ~Path();

  ptrvector<SubPath> sub_paths;  // owned
  std::string name;
};

// Deletes the sub-path; nothing for null.
void delete_sub_path(SubPath* sub_path);

}  // namespace paint

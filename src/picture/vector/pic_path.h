// Paths: the program's outlines made of cubic Bézier segments. A Path is a
// named list of sub paths; a SubPath is a sequence of items, each an anchor
// with the control point before it and the one after it. Segment i of a sub
// path runs from item i to item i + 1: the cubic (anchor i, out handle i,
// in handle i + 1, anchor i + 1); a closed outline repeats its first item at
// the end. Coordinates are canvas pixels.
//
// The picture keeps several paths (pic.h: the input and work paths of the
// tools, the named paths), the views keep overlay paths, and the tools,
// rulers, grids and fills build, copy, search and stroke them. Paths, sub
// paths and items are plain owned trees; every copy is deep.
//
// Paths reach here from files and scripts: the recursive operations are
// bounded in depth and take a non-finite segment as infinitely far, so any
// input ends in bounded time.
#pragma once

#include <cstdint>
#include <string>

#include "base/ptrvector.h"
#include "picture/vector/path_point.h"

namespace paint {

class Pic;

class c_path_item {
public:
  c_path_point in_handle;   // before the anchor; on the anchor at a corner
  c_path_point out_handle;  // after the anchor
  c_path_point anchor;
  // The stroke pressure at the anchor as a fraction of full pressure: a
  // brush strokes the sub path with 4096 × weight − 1. Rulers, grids and
  // ellipses store 4095 here.
  double weight = 1.0;
  bool smooth = false;  // the curve tools computed the handles
  // Carried by copies, read by nothing else: the lasso and stroke tracing
  // store false in mark; grid lines store 10 in aux, a highlighted one 3.
  bool mark = true;
  double aux = 2.0;
};

class SubPath {
public:
  // No items, closed.
  SubPath() = default;
  SubPath(const SubPath&) = delete;
  SubPath& operator=(const SubPath&) = delete;
  // Deletes every item.
  virtual ~SubPath();

  // Appends a new item (smooth false, mark true) and returns it.
  c_path_item* add_item(c_path_point in_handle, c_path_point anchor, c_path_point out_handle, double weight,
                        double aux);
  // Inserts a new item before position index (the count appends; aux stays
  // 2.0) and returns it; an index outside 0 … count throws std::out_of_range.
  c_path_item* insert_item(int index, c_path_point in_handle, c_path_point anchor, c_path_point out_handle,
                           double weight);
  // A new closed sub path with a copy of every item; the caller owns it.
  SubPath* clone() const;
  // A new sub path tracing the same curve with every segment split into
  // 2^depth cubic pieces by halving; weights become 1.0 and the smooth and
  // mark flags their defaults. A sub path of at most one item gives clone().
  // depth is taken within 0 … max_subdivision_depth.
  SubPath* subdivided_copy(int depth) const;

  // The index of the item whose anchor lies nearest to (x, y) (squared
  // distance; the first of equals); -1 for a null or empty sub path.
  static int nearest_anchor(const SubPath* sub_path, double x, double y);
  // The index i of the segment (item i to i + 1) with the smallest
  // bezier_distance to (x, y), the first of equals; -1 for a null sub path or
  // one of fewer than two items.
  static int nearest_segment(const SubPath* sub_path, double x, double y);

  // 4096 pieces a segment: far more than any tool asks for (4).
  static constexpr int max_subdivision_depth = 12;

  ptrvector<c_path_item> items;  // path order; owned
  uint8_t closed = 1;            // nothing here changes it
};

class Path {
public:
  // No sub paths, no name.
  Path() = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  // Deletes every sub path.
  virtual ~Path();

  // Appends the sub path; the path owns it from then on.
  void add_sub_path(SubPath* sub_path);
  // Appends a clone of every sub path of the source, in order; nothing for null.
  void append_clones(const Path* source);

  ptrvector<SubPath> sub_paths;  // drawing order; owned
  std::string name;              // "temp" names the picture's temporary path
};

// A new empty path.
Path* new_path();
// Deletes the path; nothing for null.
void delete_path(Path* path);
// Deletes every path of the list and empties it.
void delete_path_list(ptrvector<Path>& list);
// Deletes the sub path; nothing for null.
void delete_sub_path(SubPath* sub_path);

// The distance from point to the cubic (p0, c1, c2, p3): while the end points
// lie two or more units apart in x or in y the segment is halved (de
// Casteljau at t = ½) and the nearer half counts; a shorter piece is measured
// by its end points. A segment whose ends coincide is therefore measured by
// its ends however far its handles reach. Within one to two units of the
// true distance. A non-finite coordinate gives infinity; halving stops after
// max_distance_depth levels.
double bezier_distance(c_path_point p0, c_path_point c1, c_path_point c2, c_path_point p3, c_path_point point);
// 2^16 pieces: under two units for any segment spanning a 30000-pixel canvas.
inline constexpr int max_distance_depth = 16;

// Tells the picture's listeners that segment index of the sub path changed
// (Pic::path_segment_changed with its two items): change -2 for a segment
// about to be removed, 2 for an added or changed one. Nothing for a null
// picture or sub path or when index, index + 1 are not both items.
void report_segment(Pic* picture, SubPath* sub_path, int index, int change, uint8_t flag);
// A new sub path of two corner items, p0 then p1, weight 4095 and the aux.
SubPath* new_segment_sub_path(c_path_point p0, c_path_point p1, double aux);
// Replaces every item of the sub path by the closed ellipse inscribed in the
// box with corners (x0, y0) and (x1, y1): five items, top, left, bottom,
// right and the top again (weight 4095, aux 2.0), with handles at
// 4/3 (√2 − 1) of the half axes. Nothing for null.
void add_ellipse_to_sub_path(SubPath* sub_path, double x0, double y0, double x1, double y1);

}  // namespace paint

// The perspective grid: a quadrilateral on the canvas divided by lines that
// follow the perspective of its sides. The canvas view builds one on the fourth
// click of a kind 7 ruler (a vanishing point and three points) or a kind 8
// ruler (four corners) and hands it to the picture, which shows its lines as
// guides; while the user paints, the line of the current set nearest to the
// pointer becomes the brush engine's straight ruler. Lines never change after
// construction; only current_set moves. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/vector/path_point.h"

namespace paint {

class CBrushEngine;
class CCanvasUI;
class Path;
class Pic;

class c_grid_line {
public:
  virtual ~c_grid_line() = default;
  // The distance from the canvas point to the line.
  virtual double distance(double x, double y) const = 0;
  // Makes this line the active ruler: the engine's straight ruler, the
  // picture's input sub path and the view's overlay path. Each of the three
  // may be null.
  virtual void select(Pic* picture, CBrushEngine* engine, CCanvasUI* ui) const = 0;
};

// A straight line through p0 and p1.
class c_grid_sline : public c_grid_line {
public:
  c_grid_sline(c_path_point a, c_path_point b) : p0(a), p1(b) {}
  // To the foot of the perpendicular on the line through p0 and p1.
  double distance(double x, double y) const override;
  void select(Pic* picture, CBrushEngine* engine, CCanvasUI* ui) const override;

  c_path_point p0, p1;
};

using c_grid_lines = std::vector<std::unique_ptr<c_grid_line>>;

class Grid {
public:
  Grid();
  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;
  virtual ~Grid();

  // A c_grid_sline through p0 and p1 appended to the set, and its segment
  // (aux 10) appended to path.
  void add_grid_line(int set, c_path_point p0, c_path_point p1);

  // Set 0 and set 1 in a finished grid.
  std::vector<c_grid_lines> line_sets;
  int32_t current_set = 0;  // the set offered for snapping
  Path* path;               // one sub path a line, for showing the grid; owned
  c_path_point corners[4];  // the divided quadrilateral P0 … P3
  c_path_point vanishing1, vanishing2;
};

// The divisions (tool parameters 30502 and 30503 give the counts): with
// use_division_patterns the patterns' relative cell sizes divide instead. The
// custom grid dialog edits the patterns; the ruler panel sets the switch.
extern std::string division_pattern_1;  // "2 3 2"
extern std::string division_pattern_2;  // "4 4 4 4"
extern bool use_division_patterns;      // false
inline constexpr int grid_division_1_param = 30502;
inline constexpr int grid_division_2_param = 30503;

// A is the vanishing point, B and C the ends of the near edge, D a point of
// the far edge (ruler kind 7): set 0 holds the sides through A, set 1 the
// near, far and parallel lines.
std::unique_ptr<Grid> new_grid_from_three_points(c_path_point a, c_path_point b, c_path_point c, c_path_point d);
// The four corners in order (ruler kind 8): set 0 holds A–D, B–C and the lines
// between, set 1 A–B, D–C and the lines between.
std::unique_ptr<Grid> new_grid_from_quad(c_path_point a, c_path_point b, c_path_point c, c_path_point d);
// Both throw the conversion error (EConvertError) of a pattern token that is
// no number; nothing is left behind.

// Selects the line of the current set nearest to (x, y), the first of equals;
// nothing when the set is missing or empty.
void nearest_grid_in_current_set(const Grid* grid, Pic* picture, CCanvasUI* ui, CBrushEngine* engine, double x,
                                 double y);

// Deletes a grid; nothing for null. The picture deletes its grid with this.
void delete_grid(Grid* grid);
// Hands the grid to the picture, which deletes the one it held.
void set_picture_grid(Pic* picture, std::unique_ptr<Grid> grid);

}  // namespace paint

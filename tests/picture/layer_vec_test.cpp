// Vector objects on a layer and the flattening and distance queries of
// vector strokes.
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "picture/layer_tiles_info.h"
#include "picture/vector/pen_points.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "picture_fixture.h"

namespace paint {
namespace {

using LayerVecTest = PictureTest;

TEST_F(LayerVecTest, ANewObjectTakesTheRasterAndShowsTheSamePixels) {
  auto pic = new_pic(150, 100);
  Layer* layer = add_layer(*pic, "a");
  put_pixel(layer, 70, 10, 10, 20, 30, 255);
  // The grid is remembered by address because the object is to receive this very grid, not a copy;
  // the layer's raster gets another one whose tile here is empty.
  Tiles* painted = layer->image->tiles;

  c_vec_object* object = layer->new_vec_object();
  EXPECT_EQ(object->tiles, painted);
  EXPECT_NE(layer->image->tiles, painted);
  EXPECT_FALSE((t_tile<64, 4>::has_data(layer->image->tiles->tile_at(1, 0))));
  EXPECT_EQ(layer->image->current_object, object);
  ASSERT_EQ(layer->image->objects.size(), 1);
  unsigned char px[4];
  vec_object_pixel(px, *object, 70, 10);
  EXPECT_EQ(px[0], 10);
  EXPECT_EQ(px[3], 255);
  // The compositor sees the pixel through the render cache.
  t_tile_r<64, 4> shown(layer->get_render_tile(1, 0));
  ASSERT_NE(shown.data, nullptr);
  // Pixel (70, 10) is column 6, row 10 of tile (1, 0). Stored bytes run B, G, R, A, so offset 2 is
  // red, while vec_object_pixel above gives R first.
  EXPECT_EQ(shown.data[(10 * 64 + 6) * 4 + 2], 10);

  layer->remove_vec_object(object);
  EXPECT_TRUE(layer->image->objects.empty());
  // Once removed, the object belongs to the caller and has to be deleted here.
  delete object;
}

TEST_F(LayerVecTest, ObjectPixelsAtAnOffsetAndPickingTheUpperObject) {
  auto pic = new_pic(150, 100);
  Layer* layer = add_layer(*pic, "a");
  auto lower = std::make_unique<c_vec_object>(pic.get());
  auto upper = std::make_unique<c_vec_object>(pic.get());
  for (c_vec_object* o : {lower.get(), upper.get()}) {
    t_tile<64, 4>* tile = o->tiles->tile_at(0, 0);
    get_tile_mgr()->alloc_tile(tile);
    // Cleared because only one pixel is written below; the picking test needs the rest to be
    // transparent.
    fill_tile(tile, 0, 0, 0, 0);
  }
  {
    t_tile_w<64, 4> v(lower->tiles->tile_at(0, 0));
    uint8_t* p = v.data + (0 * 64 + 10) * 4;
    p[0] = 3, p[1] = 2, p[2] = 1, p[3] = 200;  // B, G, R, A
  }
  // Canvas minus offset gives the place in the grid: (0, 5) becomes (10, 0), the pixel just
  // written, while (0, 4) becomes row -1 and reads as transparent.
  lower->x = -10;
  lower->y = 5;
  unsigned char px[4];
  vec_object_pixel(px, *lower, 0, 5);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{1, 2, 3, 200}));
  vec_object_pixel(px, *lower, 0, 4);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{0, 0, 0, 0}));
  vec_object_pixel(px, *lower, 5000, 5);  // past the grid
  EXPECT_EQ(px[3], 0);

  // The upper object's pixel on the same canvas point.
  {
    t_tile_w<64, 4> v(upper->tiles->tile_at(0, 0));
    // The upper object has no offset, so this is canvas point (0, 5) too. An alpha of 9 is enough
    // to be picked, ahead of the 200 below it.
    v.data[(5 * 64 + 0) * 4 + 3] = 9;
  }
  c_vec_object* lo = lower.release();
  c_vec_object* up = upper.release();
  layer->add_vec_object(lo);
  layer->add_vec_object(up);
  layer->image->set_current_object(nullptr);
  layer->image->select_object_at(0, 5);
  EXPECT_EQ(layer->image->current_object, up);
  layer->image->set_current_object(lo);
  layer->image->select_object_at(40, 40);  // only transparent pixels
  EXPECT_EQ(layer->image->current_object, lo);

  // An exchange moves offsets and grids.
  Tiles* lo_tiles = lo->tiles;
  layer->swap_vec_object_contents(lo, up);
  EXPECT_EQ(up->tiles, lo_tiles);
  EXPECT_EQ(up->x, -10);
  EXPECT_EQ(lo->x, 0);
}

// With both handles on the anchor, two such neighbours are joined by a straight line.
vec::c_path_item* item(double x, double y, double pressure) {
  auto* i = new vec::c_path_item;
  i->in_handle = i->out_handle = i->anchor = {x, y};
  i->anchor_pressure = pressure;
  return i;
}

// The path takes the items and the stroke takes the path, so a caller frees only the stroke, or
// hands it to a layer's pen_strokes. The point lists are filled by points_from_path and would
// otherwise be empty.
c_pen_points* stroke_through(std::initializer_list<vec::c_path_item*> items) {
  auto* s = new c_pen_points;
  s->path = new vec::Path;
  for (vec::c_path_item* i : items) s->path->items.push_back(i);
  s->points_from_path();
  return s;
}

TEST(PenPoints, FlatteningKeepsPointsWithinThreePixels) {
  std::unique_ptr<c_pen_points> shortest(stroke_through({item(0, 0, 0), item(2, 0, 1)}));
  EXPECT_EQ(shortest->points.size(), 2);
  EXPECT_EQ(shortest->points2.size(), 2);
  EXPECT_EQ(shortest->points[1]->x, 2);

  // A curve with controls far off the chord, then a straight run.
  vec::c_path_item* a = item(0, 0, 0);
  a->out_handle = {300, -200};
  vec::c_path_item* b = item(100, 50, 1);
  b->in_handle = {-100, 250};
  std::unique_ptr<c_pen_points> s(stroke_through({a, b, item(180, 50, 0.5)}));
  ASSERT_GT(s->points.size(), 30);
  EXPECT_EQ(s->points.size(), s->points2.size());
  // The limit is on x and y separately, so two points may be a little more than 3 apart
  // diagonally.
  for (int i = 1; i < s->points.size(); i++) {
    EXPECT_LT(std::fabs(s->points[i]->x - s->points[i - 1]->x), 3.0) << i;
    EXPECT_LT(std::fabs(s->points[i]->y - s->points[i - 1]->y), 3.0) << i;
    EXPECT_GE(s->points[i]->pressure, 0.0);
    EXPECT_LE(s->points[i]->pressure, 1.0);
  }
  EXPECT_EQ(s->points.back()->x, 180);
  EXPECT_EQ(s->points.back()->pressure, 0.5);
  EXPECT_NEAR(s->distance_to(180, 54), 4.0, 1e-9);

  // One anchor makes no segment: there are no points, and the distance is a large fixed value
  // instead of a measured one.
  std::unique_ptr<c_pen_points> lone(stroke_through({item(5, 5, 1)}));
  EXPECT_TRUE(lone->points.empty());
  EXPECT_EQ(lone->distance_to(0, 0), 10000000);
}

TEST(PenPoints, UpdateBoundsTakesTheFirstListsBoxAndOnlyWidens) {
  c_pen_points s;
  s.update_bounds();  // no points: the box stays open
  // An open box has its right edge left of its left edge, so the first point sets all four sides.
  EXPECT_LT(s.bounds[2], s.bounds[0]);
  s.points.push_back(new c_pen_point(40, -3, 1, 0));
  s.points.push_back(new c_pen_point(12, 25, 1, 0));
  s.points2.push_back(new c_pen_point(-500, -500, 1, 0));  // the second list is not looked at
  s.update_bounds();
  EXPECT_EQ(std::vector<double>(s.bounds, s.bounds + 4), (std::vector<double>{12, -3, 40, 25}));
  s.points.push_back(new c_pen_point(20, 10, 1, 0));  // inside: nothing moves
  s.points.push_back(new c_pen_point(50, 0, 1, 0));
  s.update_bounds();
  EXPECT_EQ(std::vector<double>(s.bounds, s.bounds + 4), (std::vector<double>{12, -3, 50, 25}));
}

TEST(PenPoints, NonFiniteAndHugeCoordinatesEndInBoundedTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf}) {
    // A single non-finite anchor discards the whole stroke, the good anchor included, so no NaN
    // reaches the distance.
    std::unique_ptr<c_pen_points> s(stroke_through({item(0, 0, 1), item(bad, 4, 1)}));
    EXPECT_TRUE(s->points.empty());
    EXPECT_EQ(s->distance_to(bad, 0), 10000000);
  }
  // Finite but far beyond any canvas: the depth cap bounds the pieces.
  vec::c_path_item* far = item(1e300, -1e300, 1);
  far->in_handle = {1.7e308, 1.7e308};
  std::unique_ptr<c_pen_points> huge(stroke_through({item(0, 0, 1), far}));
  // Each level of depth halves a piece, so a segment gives at most 2 to the power of the cap in
  // pieces, and one point more.
  EXPECT_LE(huge->points.size(), (1 << c_pen_points::max_flatten_depth) + 1);
  EXPECT_GT(huge->points.size(), 1);
  EXPECT_FALSE(std::isnan(huge->distance_to(0, 0)));
  // The first anchor stays exact, so the overflow further along must not spoil the minimum with
  // NaN.
  EXPECT_EQ(huge->distance_to(0, 0), 0.0);
}

TEST_F(LayerVecTest, NearestStrokeKeepsTheEarlierOnATie) {
  auto pic = new_pic(64, 64);
  Layer* layer = add_layer(*pic, "a");
  c_pen_points* first = stroke_through({item(0, 0, 1), item(2, 0, 1)});
  c_pen_points* second = stroke_through({item(0, 10, 1), item(2, 10, 1)});
  layer->pen_strokes.push_back(nullptr);
  layer->pen_strokes.push_back(first);
  layer->pen_strokes.push_back(second);
  // y = 5 is midway between the strokes at 0 and 10, a tie.
  EXPECT_EQ(find_nearest_pen_points(layer, 1, 5), first);
  EXPECT_EQ(find_nearest_pen_points(layer, 1, 9), second);
  EXPECT_EQ(find_nearest_pen_points(nullptr, 1, 5), nullptr);
  EXPECT_TRUE(layer_has_pen_points(layer, second));
  EXPECT_FALSE(layer_has_pen_points(nullptr, second));
  EXPECT_EQ(min_distance_to_stroke(first, nullptr), -1);
  EXPECT_EQ(min_distance_to_stroke(first, second), 10);
  c_pen_points empty;
  // An empty stroke gives a huge distance, which loses against a real one in a minimum, unlike a
  // null stroke, which gives -1.
  EXPECT_EQ(min_distance_to_stroke(first, &empty), 100000000000.0);
}


TEST_F(LayerVecTest, NearestStrokeOverTheVisibleLayers) {
  auto pic = new_pic(64, 64);
  EXPECT_EQ(pic->nearest_vec_point(5, 5), nullptr);  // no layers
  Layer* bottom = add_layer(*pic, "bottom");
  Layer* hidden = add_layer(*pic, "hidden");
  Layer* top = add_layer(*pic, "top");
  EXPECT_EQ(pic->nearest_vec_point(5, 5), nullptr);  // no strokes
  c_pen_points* far = stroke_through({item(0, 40, 1), item(2, 40, 1)});
  c_pen_points* on_hidden = stroke_through({item(0, 5, 1), item(2, 5, 1)});
  c_pen_points* tie_first = stroke_through({item(0, 20, 1), item(2, 20, 1)});
  c_pen_points* tie_second = stroke_through({item(0, 20, 1), item(2, 20, 1)});
  bottom->pen_strokes.push_back(far);
  hidden->pen_strokes.push_back(on_hidden);
  hidden->visible = 0;
  top->pen_strokes.push_back(nullptr);
  top->pen_strokes.push_back(tie_first);
  top->pen_strokes.push_back(tie_second);
  // Distances from y = 5: 0 to the hidden stroke, which is skipped, 15 to both ties, 35 to far.
  EXPECT_EQ(pic->nearest_vec_point(1, 5), tie_first);  // the hidden layer's stroke is nearer
  EXPECT_EQ(pic->nearest_vec_point(1, 38), far);
  hidden->visible = 1;
  EXPECT_EQ(pic->nearest_vec_point(1, 5), on_hidden);
  // All distances equal: the first stroke of the first layer with strokes.
  top->pen_strokes.remove(tie_first);
  top->pen_strokes.remove(tie_second);
  hidden->pen_strokes.remove(on_hidden);
  bottom->pen_strokes.remove(far);
  // remove takes a stroke off the list without deleting it; both are taken off before the deletes,
  // or the layers would keep dead pointers.
  delete far;
  delete on_hidden;
  hidden->pen_strokes.push_back(tie_first);
  top->pen_strokes.push_back(tie_second);
  // Layers are searched from the bottom up, so the tie goes to hidden, which is visible by now and
  // lies under top.
  EXPECT_EQ(pic->nearest_vec_point(1, 30), tie_first);
}

}  // namespace
}  // namespace paint

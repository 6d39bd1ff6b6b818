// The picture's paths: the input and work paths the drawing tools build, the
// named paths with the current path and "temp", and the path notifications.
#include <memory>
#include <string>
#include <vector>

#include "picture/ports/pic_listener.h"
#include "picture/vector/pic_path.h"
#include "picture/vector/vec_path.h"
#include "picture_fixture.h"
#include "platform/core/errors.h"

namespace paint {
namespace {

// Drives a picture's path calls and checks both the state they leave and the notifications they
// send, in order. path_log writes each notification as a line of text, with "-" for a null path,
// and keeps the sub-path pointers beside it so that identity can be checked too. Each listener is
// a local declared after its picture and so dies first, which is why the tests remove it before
// they end. Sub-paths and grids are handed over as raw pointers, so some tests also check who
// deletes them.
struct path_log : PicListener {
  path_log() : PicListener("paths") {}
  void path_added(Path* path) override { log.push_back("added " + path->name); }
  void current_path_changed(Path* path, Path* previous) override {
    log.push_back("current " + (path ? path->name : "-") + " from " + (previous ? previous->name : "-"));
  }
  void sub_path_changed(SubPath* sub_path, int change, uint8_t flag) override {
    sub_paths.push_back(sub_path);
    log.push_back("sub " + std::to_string(change) + " " + std::to_string(flag));
  }
  void path_segment_changed(c_path_item* a, c_path_item* b, int change, uint8_t flag) override {
    // The two digits tell which items were given: "segment 10 -1 1" is a first item, no second,
    // change -1, flag 1.
    log.push_back("segment " + std::to_string(a != nullptr) + std::to_string(b != nullptr) + " " +
                  std::to_string(change) + " " + std::to_string(flag));
  }
  std::vector<std::string> log;
  std::vector<SubPath*> sub_paths;
};

using PicPathTest = PictureTest;

// The caller owns the result and must give it to an owner. Each y is twice its x, so {1, 5, 9}
// gives (1, 2), (5, 10) and (9, 18).
SubPath* sub_path_of(std::initializer_list<double> xs) {
  auto* s = new SubPath;
  for (double x : xs) {
    auto* i = new c_path_item;
    i->anchor = {x, 2 * x};
    s->items.push_back(i);
  }
  return s;
}

TEST_F(PicPathTest, TempPathAndTheCurrentPath) {
  auto pic = new_pic(64, 64);
  path_log log;
  pic->add_listener(&log);
  EXPECT_EQ(pic->get_path_count(), 0);
  pic->new_temp_path();
  // A second call adds a sub-path to the same "temp" and sends nothing, so the log below holds
  // only the first call's two lines.
  pic->new_temp_path();
  ASSERT_EQ(pic->get_path_count(), 1);
  Path* temp = pic->get_path(0);
  EXPECT_EQ(temp->name, "temp");
  EXPECT_EQ(pic->temp_path, temp);
  EXPECT_EQ(pic->current_path, temp);
  ASSERT_EQ(temp->sub_paths.size(), 2);
  EXPECT_EQ(pic->current_sub_path, temp->sub_paths[1]);
  EXPECT_EQ(log.log, (std::vector<std::string>{"added temp", "current temp from -"}));

  log.log.clear();
  Path* named = pic->add_named_path("outline");
  EXPECT_EQ(pic->get_path(1), named);
  EXPECT_TRUE(named->sub_paths.empty());
  pic->set_current_path(named);
  // The new path has no sub-path yet, so the one current in "temp" must not stay current.
  EXPECT_EQ(pic->current_sub_path, nullptr);
  pic->set_current_path(named);  // already current: no notification
  pic->new_temp_path();          // a current path: no "temp" made
  EXPECT_EQ(named->sub_paths.size(), 1);
  // Null only leaves no path current; both paths stay in the picture, as the count of 2 below
  // shows.
  pic->set_current_path(nullptr);
  pic->new_temp_path();  // "temp" exists: it becomes current again
  EXPECT_EQ(pic->get_path_count(), 2);
  EXPECT_EQ(temp->sub_paths.size(), 3);
  EXPECT_EQ(log.log, (std::vector<std::string>{"added outline", "current outline from temp",
                                               "current - from outline", "current temp from -"}));
  pic->remove_listener(&log);
}

TEST_F(PicPathTest, InputPath) {
  auto pic = new_pic(64, 64);
  ASSERT_NE(pic->input_path, nullptr);
  pic->new_sub_path_a();
  SubPath* first = pic->input_sub_path;
  ASSERT_EQ(pic->input_path->sub_paths.size(), 1);
  EXPECT_EQ(pic->input_path->sub_paths[0], first);
  pic->drop_sub_path_a();
  EXPECT_EQ(pic->input_sub_path, nullptr);
  EXPECT_TRUE(pic->input_path->sub_paths.empty());
  pic->drop_sub_path_a();  // nothing current: nothing happens

  std::unique_ptr<SubPath> source(sub_path_of({1, 5, 9}));
  // Set to 0 so that the 1 found in the copy can't have come from the source.
  source->closed = 0;
  pic->add_sub_path_copy_a(source.get());
  SubPath* copy = pic->input_sub_path;
  ASSERT_NE(copy, source.get());
  ASSERT_EQ(copy->items.size(), 3);
  // The items are copied too, not just their pointers, so the source can be deleted on its own.
  EXPECT_NE(copy->items[1], source->items[1]);
  EXPECT_EQ(copy->items[1]->anchor.y, 10);
  EXPECT_EQ(copy->closed, 1);  // a copy is closed
  EXPECT_THROW(pic->add_sub_path_copy_a(nullptr), kv_error);

  // A reset empties the input path but leaves the picture with one, so later calls need no null
  // check.
  pic->reset_path_a();
  EXPECT_NE(pic->input_path, nullptr);
  EXPECT_TRUE(pic->input_path->sub_paths.empty());
  EXPECT_EQ(pic->input_sub_path, nullptr);
}

TEST_F(PicPathTest, WorkPathAndItsSubPathNotifications) {
  auto pic = new_pic(64, 64);
  path_log log;
  pic->add_listener(&log);
  pic->new_sub_path_b();
  SubPath* made = pic->work_sub_path;
  ASSERT_EQ(pic->work_path->sub_paths.size(), 1);

  // Ownership passes to the picture with the call below, so the test never deletes it.
  SubPath* given = sub_path_of({3});
  EXPECT_EQ(pic->set_sub_path_b(given), given);
  EXPECT_TRUE(pic->work_path->sub_paths.empty());  // the old one left the path
  EXPECT_EQ(pic->work_sub_path, given);
  // The old sub-path is reported first with -2, then the new one with 2. new_sub_path_b itself
  // sent nothing, or there would be a third entry.
  EXPECT_EQ(log.sub_paths, (std::vector<SubPath*>{made, given}));
  EXPECT_EQ(log.log, (std::vector<std::string>{"sub -2 1", "sub 2 1"}));

  log.log.clear();
  EXPECT_EQ(pic->set_sub_path_b(nullptr), nullptr);
  EXPECT_EQ(pic->work_sub_path, nullptr);
  EXPECT_EQ(log.log, std::vector<std::string>{"sub -2 1"});
  EXPECT_EQ(pic->set_sub_path_b(nullptr), nullptr);  // none left: no notification
  EXPECT_EQ(log.log.size(), 1u);

  // A given sub-path is not in the work path; a reset must not lose it (the
  // sanitised build reports a leak).
  pic->set_sub_path_b(sub_path_of({4}));
  pic->reset_path_b();
  EXPECT_EQ(pic->work_sub_path, nullptr);
  EXPECT_TRUE(pic->work_path->sub_paths.empty());
  // This sub-path is both in the work path and current, unlike the given one above, so the reset
  // must free it just once.
  pic->new_sub_path_b();
  pic->reset_path_b();
  pic->set_sub_path_b(sub_path_of({5}));  // and the picture deletes one still given
  pic->remove_listener(&log);
}

// The grid is a class the picture does not know: it goes through the deleter
// it came with, when replaced and with the picture.
struct fake_grid {
  // Static because the deleter is a plain function with no object to write to; it also outlives
  // the picture, so the last deletion can be read.
  static inline std::vector<std::string> deleted;
  static void deleter(Grid* g) {
    auto* f = reinterpret_cast<fake_grid*>(g);
    // The name must be read before the delete.
    deleted.push_back(f->name);
    delete f;
  }
  std::string name;
};

Grid* make_grid(const std::string& name) { return reinterpret_cast<Grid*>(new fake_grid{name}); }

TEST_F(PicPathTest, GridAndBrushOutlineAreOwned) {
  // The list is shared by the whole process, so a repeated run would otherwise start with old
  // names.
  fake_grid::deleted.clear();
  {
    auto pic = new_pic(64, 64);
    Grid* first = make_grid("first");
    pic->set_grid(first, fake_grid::deleter);
    // Treating the same pointer as a replacement would delete a grid that is still in use.
    pic->set_grid(first, fake_grid::deleter);  // the same grid again: kept
    EXPECT_TRUE(fake_grid::deleted.empty());
    pic->set_grid(make_grid("second"), fake_grid::deleter);
    EXPECT_EQ(fake_grid::deleted, std::vector<std::string>{"first"});
    // The deleter given here is null, yet "second" is deleted: a grid goes through the deleter
    // stored with it, not the one of the call that replaces it.
    pic->set_grid(nullptr, nullptr);
    EXPECT_EQ(fake_grid::deleted, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(pic->grid, nullptr);
    pic->set_grid(make_grid("third"), fake_grid::deleter);
    pic->brush_outline = sub_path_of({1, 2});  // the sanitised build reports a leak
  }
  EXPECT_EQ(fake_grid::deleted, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(PicPathTest, UnmodifiedFollowsTheUndoStack) {
  auto pic = new_pic(64, 64);
  EXPECT_TRUE(is_picture_unmodified(pic.get()));
  Layer* layer = add_layer(*pic, "a");
  pic->current_layer = layer;
  pic->layer_edit.set_name(layer, "b");
  EXPECT_FALSE(is_picture_unmodified(pic.get()));
  // The marker makes the present state count as unmodified, though the layer keeps its new name.
  pic->push_saved_marker();
  EXPECT_TRUE(is_picture_unmodified(pic.get()));
  EXPECT_FALSE(is_picture_unmodified(nullptr));
}

TEST_F(PicPathTest, PathChangesReachEveryListener) {
  auto pic = new_pic(64, 64);
  path_log log, second;
  pic->add_listener(&log);
  pic->add_listener(&second);
  Path path;
  path.sub_paths.push_back(new SubPath);
  path.sub_paths.push_back(new SubPath);
  path.sub_paths.push_back(new SubPath);
  // One notification goes out per sub-path, in order. Only the last carries the caller's flag; the
  // ones before it get 0, so flags read 0, 0, 1.
  pic->path_changed(&path, 7, 1);
  EXPECT_EQ(log.log, (std::vector<std::string>{"sub 7 0", "sub 7 0", "sub 7 1"}));
  EXPECT_EQ(log.sub_paths, (std::vector<SubPath*>{path.sub_paths[0], path.sub_paths[1], path.sub_paths[2]}));
  EXPECT_EQ(second.log, log.log);
  log.log.clear();
  c_path_item a;
  pic->path_segment_changed(&a, nullptr, -1, 1);
  // A null sub-path is passed on to the listeners like any other.
  pic->sub_path_changed(nullptr, 3, 0);
  EXPECT_EQ(log.log, (std::vector<std::string>{"segment 10 -1 1", "sub 3 0"}));
  pic_path_command_noop(pic.get(), &path);
  pic->remove_listener(&log);
  pic->remove_listener(&second);
}

}  // namespace
}  // namespace paint

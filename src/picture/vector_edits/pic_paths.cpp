// The picture's path slots: the input path and the work path the drawing
// tools build, the named paths with the current path, and the path
// notifications.
#include <memory>

#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "picture/vector/pic_path.h"
#include "platform/core/errors.h"

namespace paint {

namespace {

// Appends a new empty sub-path to the path and returns it.
SubPath* append_sub_path(Path* path) {
  auto sub_path = std::make_unique<SubPath>();
  path->sub_paths.push_back(sub_path.get());
  return sub_path.release();
}

}  // namespace

Path* Pic::add_named_path(const std::string& name) {
  auto path = std::make_unique<Path>();
  path->name = name;
  paths.push_back(path.get());
  Path* added = path.release();
  // Listeners are told once the path has its name and its place in the list.
  for_each_listener([&](PicListener* l) { l->path_added(added); });
  return added;
}

void Pic::set_current_path(Path* path) {
  if (path == current_path) return;
  Path* previous = current_path;
  current_path = path;
  // The current sub path belonged to the previous path, so it is cleared before listeners hear of
  // the change.
  current_sub_path = nullptr;
  for_each_listener([&](PicListener* l) { l->current_path_changed(path, previous); });
}

void Pic::new_temp_path() {
  if (!current_path) {
    // index_of compares pointers only, so a temp_path that has left the list is noticed without
    // being read, and a new one is made.
    if (!temp_path || paths.index_of(temp_path) < 0) temp_path = add_named_path("temp");
    set_current_path(temp_path);
  }
  // This must follow set_current_path, which clears current_sub_path.
  current_sub_path = append_sub_path(current_path);
}

void pic_path_command_noop(Pic*, Path*) {}

void Pic::reset_path_a() {
  input_sub_path = nullptr;
  // The new path is made before the old one is deleted, so a failed allocation leaves input_path
  // valid.
  auto path = std::make_unique<Path>();
  delete input_path;
  input_path = path.release();
}

void Pic::drop_sub_path_a() {
  SubPath* sub_path = input_sub_path;
  input_sub_path = nullptr;
  if (!sub_path) return;
  // Taken off the list before deletion, or the path's destructor would delete it a second time.
  input_path->sub_paths.remove(sub_path);
  delete_sub_path(sub_path);
}

void Pic::new_sub_path_a() { input_sub_path = append_sub_path(input_path); }

void Pic::add_sub_path_copy_a(SubPath* sub_path) {
  if (!sub_path) throw_error();
  std::unique_ptr<SubPath> copy(sub_path->clone());
  input_path->sub_paths.push_back(copy.get());
  // The input path owns the deep copy, and the caller keeps its own sub path.
  input_sub_path = copy.release();
}

void Pic::reset_path_b() {
  // A sub-path given by set_sub_path_b is not in the work path: it would be
  // lost with the pointer.
  if (work_sub_path && work_path->sub_paths.index_of(work_sub_path) < 0) delete_sub_path(work_sub_path);
  work_sub_path = nullptr;
  auto path = std::make_unique<Path>();
  delete work_path;
  work_path = path.release();
}

void Pic::new_sub_path_b() { work_sub_path = append_sub_path(work_path); }

SubPath* Pic::set_sub_path_b(SubPath* sub_path) {
  if (work_sub_path) {
    SubPath* old = work_sub_path;
    // Listeners are told of the removal while the old sub path is still whole, and of the new one
    // only once it is in place.
    sub_path_changed(old, -2, 1);
    work_path->sub_paths.remove(old);
    work_sub_path = nullptr;
    delete_sub_path(old);
  }
  if (!sub_path) return nullptr;
  // The sub path is not added to work_path's list, so this pointer alone holds it until the next
  // call, reset_path_b or delete_paths frees it.
  work_sub_path = sub_path;
  sub_path_changed(sub_path, 2, 1);
  return sub_path;
}

void Pic::set_grid(Grid* new_grid, void (*deleter)(Grid*)) {
  Grid* old = grid;
  void (*old_deleter)(Grid*) = grid_deleter;
  grid = new_grid;
  grid_deleter = deleter;
  // The old grid goes last, when the picture no longer points at it. Setting the same grid again
  // only changes its deleter.
  if (old && old != new_grid && old_deleter) old_deleter(old);
}

void report_segment(Pic* picture, SubPath* sub_path, int index, int change, uint8_t flag) {
  // With five items, indexes 0 to 3 pass; item 4 starts no segment.
  if (!picture || !sub_path || index < 0 || index + 1 >= sub_path->items.size()) return;
  picture->path_segment_changed(sub_path->items[index], sub_path->items[index + 1], change, flag);
}

void Pic::path_segment_changed(c_path_item* a, c_path_item* b, int change, uint8_t flag) {
  for_each_listener([&](PicListener* l) { l->path_segment_changed(a, b, change, flag); });
}

void Pic::sub_path_changed(SubPath* sub_path, int change, uint8_t flag) {
  for_each_listener([&](PicListener* l) { l->sub_path_changed(sub_path, change, flag); });
}

void Pic::path_changed(Path* path, int change, uint8_t flag) {
  if (!path) return;
  const int n = path->sub_paths.size();
  // Only the last sub path carries the flag: three sub paths with flag 1 are reported with 0, 0,
  // 1.
  for (int i = 0; i < n; i++) sub_path_changed(path->sub_paths[i], change, i == n - 1 ? flag : 0);
}

void Pic::delete_paths() {
  // Whether the work sub path is held separately can only be asked while work_path still exists,
  // so this comes before the deletes.
  if (work_sub_path && (!work_path || work_path->sub_paths.index_of(work_sub_path) < 0))
    delete_sub_path(work_sub_path);
  delete input_path;
  delete work_path;
  input_path = work_path = nullptr;
  input_sub_path = work_sub_path = nullptr;
  delete_sub_path(brush_outline);
  brush_outline = nullptr;
  set_grid(nullptr, nullptr);
  delete_path_list(paths);
  // These pointers own nothing. With everything null or empty, a second call finds nothing to
  // free.
  temp_path = current_path = nullptr;
  current_sub_path = nullptr;
}

}  // namespace paint

/*
 * Builds, copies, searches and frees the tree of paths, sub paths and items. The lists hold plain
 * pointers, so new entries made here stay in a unique_ptr until the list has taken them, and the
 * destructors delete what the lists hold. The two searches are linear scans that differ only in
 * measuring anchors or whole segments.
 */
#include "picture/vector/pic_path.h"

#include <memory>

namespace paint {

// --- sub paths ---------------------------------------------------------------------

SubPath::~SubPath() {
  for (int i = 0; i < items.size(); i++) delete items[i];
  items.resize(0);
}

namespace {

std::unique_ptr<c_path_item> new_item(c_path_point in_handle, c_path_point anchor, c_path_point out_handle,
                                      double weight) {
  auto item = std::make_unique<c_path_item>();
  item->in_handle = in_handle;
  item->anchor = anchor;
  item->out_handle = out_handle;
  item->weight = weight;
  return item;
}

}  // namespace

c_path_item* SubPath::add_item(c_path_point in_handle, c_path_point anchor, c_path_point out_handle,
                               double weight, double aux) {
  std::unique_ptr<c_path_item> item = new_item(in_handle, anchor, out_handle, weight);
  item->aux = aux;
  items.push_back(item.get());
  return item.release();
}

c_path_item* SubPath::insert_item(int index, c_path_point in_handle, c_path_point anchor,
                                  c_path_point out_handle, double weight) {
  std::unique_ptr<c_path_item> item = new_item(in_handle, anchor, out_handle, weight);
  // An index out of range throws here while the unique_ptr still owns the item, so the item is
  // freed.
  items.insert(index, item.get());
  return item.release();
}

SubPath* SubPath::clone() const {
  auto copy = std::make_unique<SubPath>();
  for (int i = 0; i < items.size(); i++) {
    // Copying the whole item also carries smooth, mark and aux, which new_item would leave at
    // their defaults.
    auto item = std::make_unique<c_path_item>(*items[i]);
    copy->items.push_back(item.get());
    item.release();
  }
  return copy.release();
}

int SubPath::nearest_anchor(const SubPath* sub_path, double x, double y) {
  if (!sub_path) return -1;
  int best = -1;
  double best_d = 0;
  for (int i = 0; i < sub_path->items.size(); i++) {
    const c_path_point& a = sub_path->items[i]->anchor;
    // Squares order the same as distances, so no root is needed: from (4, 3), anchors (0, 0) and
    // (10, 0) give 25 and 45.
    const double d = (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
    // The strict comparison makes the first item win over its repeat at the end of a closed
    // outline.
    if (best < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

int SubPath::nearest_segment(const SubPath* sub_path, double x, double y) {
  if (!sub_path) return -1;
  int best = -1;
  double best_d = 0;
  for (int i = 0; i + 1 < sub_path->items.size(); i++) {
    const c_path_item* a = sub_path->items[i];
    const c_path_item* b = sub_path->items[i + 1];
    const double d = bezier_distance(a->anchor, a->out_handle, b->in_handle, b->anchor, {x, y});
    // The first segment is taken whatever its distance, so the result is 0 when every distance is
    // infinite.
    if (best < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

void delete_sub_path(SubPath* sub_path) { delete sub_path; }

// --- paths -------------------------------------------------------------------------

Path::~Path() {
  for (int i = 0; i < sub_paths.size(); i++) delete sub_paths[i];
  sub_paths.resize(0);
}

// A sub path must be in one path only, and once, because the destructor deletes every entry.
void Path::add_sub_path(SubPath* sub_path) { sub_paths.push_back(sub_path); }

void Path::append_clones(const Path* source) {
  if (!source) return;
  for (int i = 0; i < source->sub_paths.size(); i++) {
    std::unique_ptr<SubPath> copy(source->sub_paths[i]->clone());
    sub_paths.push_back(copy.get());
    copy.release();
  }
}

Path* new_path() { return new Path; }

void delete_path(Path* path) { delete path; }

void delete_path_list(ptrvector<Path>& list) {
  for (int i = 0; i < list.size(); i++) delete list[i];
  list.resize(0);
}

}  // namespace paint

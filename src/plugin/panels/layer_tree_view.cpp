/*
 * Turns the program's flat layer list into nested rows and folder blocks and keeps them in step
 * with the program. A rebuild walks the list from its highest index down, with build_entry and
 * build_folder sharing one index by reference, and takes controls from caches keyed by layer id.
 * Clipping, folder state and masks are asked of the host when a notification, a layout or an idle
 * pass comes. ActivePic_LayerTreeView switches between trees by visibility, so a hidden one keeps
 * its rows.
 */
#include "plugin/panels/layer_tree_view.h"

#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/panels/active_layer_controls.h"
#include "plugin/panels/layer_breadcrumbs.h"
#include "plugin/panels/layer_cmd_controls.h"
#include "plugin/panels/layer_panel.h"
#include "plugin/panels/layer_tree_items.h"

namespace kvplus {

namespace {

bool is_folder(int layer) {
  const int s = layer_folder_state(layer);
  return s == 1 || s == 2;
}

void set_visible(LControl& c, bool on) {
  const unsigned char v = on ? 1 : 0;
  // Folder::set_width calls this on each layout, so an unchanged state must not cause a redraw.
  if (c.visible == v) return;
  c.visible = v;
  c.invalidate();
}

template <class T>
std::shared_ptr<T> docked_left(LControl& parent, std::shared_ptr<T> child, float w, float h) {
  child->width = w;
  child->height = h;
  child->dock = 1;
  append_child(parent, child);
  return child;
}

// A row or folder header hears of a change to its layer: the clipping mark
// follows the program's "group with the layer below", the title redraws for
// a new name.
void follow_layer_change(LControl& row, LControl& mark, LControl& title, int layer, const LayerChange& c) {
  if (c.layer != layer) return;
  if (c.group_prev) {
    const unsigned char on = host_get_layer_param(layer, kv_layer_change_clipping, 0) != 0;
    if (mark.visible != on) {
      mark.visible = on;
      mark.invalidate();
    }
    // A hidden mark takes no room in dock_layout, so showing or hiding it moves everything to its
    // right by the mark's width.
    row.update_layout();
  }
  if (c.name) title.invalidate();
}

// The title redraws when its layer becomes or stops being (sub-)current.
void follow_current(LControl& title, int layer, int now, int before) {
  if (now == layer || before == layer) title.invalidate();
}

}  // namespace

// --- small parts ----------------------------------------------------------------

void LayerTreeView::LayerGroupPrev::draw(LGraphics* g) {
  const float w = width, h = height, bottom = 7 * h / 8;
  const LColor black{0, 0, 0, 1};
  g->draw_line(1, w / 2, h / 2, 3 * w / 4, h / 2, black);
  g->draw_line(1, w / 2, h / 2, w / 2, bottom, black);
  g->draw_line(1, w / 2, bottom, 3 * w / 4, bottom - w / 4, black);
  g->draw_line(1, w / 2, bottom, w / 4, bottom - w / 4, black);
}

void LayerTreeView::LayerFolderButton::left_button_down(LMouseEvent*) {
  // State 1 becomes 2 and any other state becomes 1. Only the host is told; the tree lays itself
  // out again in on_folder_state_changed.
  host_set_layer_param(folder, kv_layer_change_folder_state, layer_folder_state(folder) == 1 ? 2 : 1);
}

void LayerTreeView::LayerFolderButton::draw(LGraphics* g) {
  if (!open_icon) open_icon = g->load_bitmap(get_app_folder() + "/icon/folder_open.png");
  if (!closed_icon) closed_icon = g->load_bitmap(get_app_folder() + "/icon/folder_close.png");
  const std::shared_ptr<LBitmap>& icon = layer_folder_state(folder) == 1 ? open_icon : closed_icon;
  if (!icon) return;
  const LSize s = icon->size();
  g->draw_bitmap(1, icon, {0, (height - s.height) / 2, s.width, s.height});
}

// --- rows -----------------------------------------------------------------------

void LayerTreeView::Layer::on_current_layer_changed(int now, int before) { follow_current(*title, layer, now, before); }

void LayerTreeView::Layer::on_layer_changed(const LayerChange* c) {
  follow_layer_change(*this, *group_mark, *title, layer, *c);
}

void LayerTreeView::Layer::on_idle(int64_t) {
  const int size = configured_thumbnail_size();
  if (size != thumbnail_size) {
    thumbnail_size = float(size);
    set_bounds(x, y, width, thumbnail_size);
    thumbnail->set_bounds(thumbnail->x, thumbnail->y, thumbnail_size, thumbnail_size);
    mask_thumbnail->set_bounds(mask_thumbnail->x, mask_thumbnail->y, thumbnail_size, thumbnail_size);
    update_layout();
    request_layout();
  }
  // rebuild leaves unused rows in the cache, so a row's layer may no longer exist by the time this
  // runs.
  if (!host_is_layer_id_valid(layer)) return;
  plugin_layer_info info{};
  const unsigned char has_mask = host_get_layer_info(layer, &info) && info.has_mask;
  if (has_mask != mask_thumbnail->visible) {
    mask_thumbnail->visible = has_mask;
    mask_thumbnail->invalidate();
    update_layout();
  }
}

void LayerTreeView::Folder_::on_current_layer_changed(int now, int before) {
  follow_current(*title, folder, now, before);
}

void LayerTreeView::Folder_::on_layer_changed(const LayerChange* c) {
  follow_layer_change(*this, *group_mark, *title, folder, *c);
}

// --- folder blocks --------------------------------------------------------------

void LayerTreeView::Folder::set_width(LLayoutContext* c, float w) {
  // The header is laid out here, as a list lays out its items.
  header->set_bounds(5, 1, header->width, header->height);
  ++header->layout_depth;
  header->set_size(c, w - 6, 40);
  --header->layout_depth;
  header->laid_out = 1;
  // With w = 300 and contents 200 high, an open folder has a header 294 wide, contents 283 wide at
  // (12, 41), a footer at y = 241 and a total height of 251; closed, it is 41 high.
  float h = 41;
  if (layer_folder_state(folder) == 1) {
    // The width goes first: items->height, used for the footer and the total, is only right once
    // the contents are laid out for it.
    items->set_width(c, w - 17);
    items->set_bounds(12, 41, items->width, items->height);
    set_visible(*items, true);
    footer->set_bounds(0, items->height + 41, w, 10);
    set_visible(*footer, true);
    h = items->height + 51;
  } else {
    set_visible(*items, false);
    set_visible(*footer, false);
  }
  width = w;
  height = h;
}

void LayerTreeView::Folder::draw_background(LGraphics* g) {
  if (layer_folder_state(folder) != 1) return;
  g->draw_line(4, 2, 0, 2, height - 3, {0, 0, 0, 0.3f});
  g->draw_rect({0, 0, width, height - 3}, {0, 0, 0, 0.25f});
}

// --- the tree -------------------------------------------------------------------

LayerTreeView::LayerTreeView(int pic) : pic(pic) { vertical_only = 1; }

LayerTreeView::~LayerTreeView() {
  folder_cache.clear();
  row_cache.clear();
}

std::shared_ptr<LayerTreeView::Layer> LayerTreeView::row_of(int layer) {
  std::shared_ptr<Layer>& row = row_cache[layer];
  if (!row) row = make_layer_row(layer);
  return row;
}

std::shared_ptr<LayerTreeView::Folder> LayerTreeView::folder_of(int folder) {
  std::shared_ptr<Folder>& block = folder_cache[folder];
  if (!block) block = make_folder_block(folder);
  return block;
}

void LayerTreeView::clear_children() {
  // Emptying the body alone is not enough: blocks stay cached with their contents, and rebuild
  // would append the same rows to them a second time.
  body->clear_children();
  for (const auto& [id, block] : folder_cache) block->clear_children();
}

void LayerTreeView::rebuild() {
  clear_children();
  plugin_pic_info info{};
  const int n = host_get_pic_info(pic, &info) ? info.layer_count : 0;
  int index = n - 1;
  while (index >= 0) append_child(*this, build_entry(index, 0));
  body->update_layout();
}

// Takes one entry off the list and moves index past it, by one for a row and by the whole run for
// a folder. The loops in rebuild and build_folder end only because each call lowers index.
std::shared_ptr<LControl> LayerTreeView::build_entry(int& index, int stop) {
  const int id = host_get_layer_id(pic, index);
  if (is_folder(id)) return build_folder(index, stop);
  --index;  // a stray folder-end marker becomes a plain row too
  return row_of(id);
}

// Example with indexes 4 to 0 holding folder A, layer B, layer C, an end marker and layer D: the
// call starts at 4, attaches B and C, consumes the marker at 1 and returns with index 0, leaving D
// to the caller. A nested folder consumes its own marker in the inner call, so the one met here
// ends this block. Without a marker the folder takes all entries down to stop.
std::shared_ptr<LControl> LayerTreeView::build_folder(int& index, int stop) {
  const int id = host_get_layer_id(pic, index);
  --index;
  std::shared_ptr<Folder> block = folder_of(id);
  while (index >= stop) {
    const int d = host_get_layer_id(pic, index);
    if (layer_folder_state(d) == 3) {
      --index;
      break;
    }
    append_child(*block, build_entry(index, stop));
  }
  return block;
}

void LayerTreeView::on_layers_changed(int changed) {
  if (changed == pic) rebuild();
}

void LayerTreeView::on_folder_state_changed(int layer) {
  if (host_get_layer_pic_id(layer) != pic) return;
  update_layout();
  request_layout();
}

void LayerTreeView::layout_now() {
  std::shared_ptr<LGraphics> g = get_graphics();
  LLayoutContext c{g.get()};
  if (!laid_out) run_layout(&c);
  if (!body->laid_out) {
    ++body->layout_depth;
    body->layout(&c);
    --body->layout_depth;
    body->laid_out = 1;
  }
}

void LayerTreeView::scroll_to_layer(int layer) {
  // Positions are only known after a layout; the event that opened the
  // folders around the layer has only scheduled one.
  layout_now();
  std::shared_ptr<LControl> entry;
  if (is_folder(layer))
    entry = folder_of(layer);
  else
    entry = row_of(layer);
  const LPoint p = entry->position_relative_to(this);
  offset_x = body->scroll_x;
  // p.y is measured from the view's top and so already reflects the current scroll; adding
  // scroll_y gives the place in the content. Scrolled to 100 with the entry seen at 60, the target
  // is 160.
  offset_y = body->scroll_y + p.y;
  apply_scroll();
}

// --- the active picture's tree --------------------------------------------------

ActivePic_LayerTreeView::ActivePic_LayerTreeView() {
  // The breadcrumbs must exist before set_pic, which writes to them, and be the first child:
  // dock_layout stops at the filling tree, so a later one would get no place.
  breadcrumbs = make_control<LayerBreadcrumbs>();
  breadcrumbs->dock = 2;
  append_child(*this, breadcrumbs);
  const int active = host_get_state(5, 0);
  if (host_is_pic_id_valid(active)) set_pic(active);
  update_layout();
}

ActivePic_LayerTreeView::~ActivePic_LayerTreeView() {
  // The child list also holds the breadcrumbs, so they outlive the reset below; their pointer to a
  // tree is cleared before the trees go.
  if (breadcrumbs) breadcrumbs->tree = nullptr;
  breadcrumbs.reset();
}

void ActivePic_LayerTreeView::set_pic(int p) {
  if (p == pic) return;
  if (shown) {
    // The trees fill the same area and dock_layout stops at the first visible one, so just one may
    // be visible at a time.
    shown->visible = 0;
    shown->invalidate();
    breadcrumbs->tree = nullptr;
    shown = nullptr;
  }
  pic = p;
  if (!host_is_pic_id_valid(p)) return;
  LayerTreeView* tree = nullptr;
  for (LayerTreeView* t : trees)
    if (t->pic == p) tree = t;
  if (!tree) {
    std::shared_ptr<LayerTreeView> made = make_layer_tree_view(p);
    made->dock = 5;
    append_child(*this, made);
    // The plain pointer stays good because the child list owns the tree; a tree must leave this
    // list before it is removed as a child.
    trees.push_back(made.get());
    tree = made.get();
  }
  // A tree hidden meanwhile may have missed a resize of the panel.
  update_layout();
  shown = tree;
  tree->visible = 1;
  tree->invalidate();
  breadcrumbs->tree = tree;
}

// --- make functions ---------------------------------------------------------------

std::shared_ptr<LayerTreeView::LayerGroupPrev> make_group_mark() {
  return make_control<LayerTreeView::LayerGroupPrev>();
}

std::shared_ptr<LayerThumbnail> make_layer_thumbnail(int layer) { return make_control<LayerThumbnail>(layer); }

std::shared_ptr<LayerMaskThumbnail> make_mask_thumbnail(int layer) {
  return make_control<LayerMaskThumbnail>(layer);
}

std::shared_ptr<LayerTitle> make_layer_title(int layer) { return make_control<LayerTitle>(layer); }

// The docking order is the order on screen. With thumbnails of 40, counted from the left edge of
// the client area, the button takes 0 to 20, the mark 20 to 35, the thumbnail 35 to 75, the mask
// 75 to 115 and the title the rest; with the mark hidden, the thumbnail starts at 20. The title
// comes last because a filling child ends the layout.
std::shared_ptr<LayerTreeView::Layer> make_layer_row(int layer) {
  auto row = make_control<LayerTreeView::Layer>(layer);
  const float size = float(configured_thumbnail_size());
  row->thumbnail_size = size;
  row->width = 100;
  row->height = size;
  row->visible_button = docked_left(*row, make_layer_visible_button(layer), 20, 20);
  row->group_mark = docked_left(*row, make_group_mark(), 15, 20);
  row->group_mark->visible = host_get_layer_param(layer, kv_layer_change_clipping, 0) != 0;
  row->thumbnail = docked_left(*row, make_layer_thumbnail(layer), size, size);
  row->mask_thumbnail = docked_left(*row, make_mask_thumbnail(layer), size, size);
  row->title = make_layer_title(layer);
  row->title->dock = 5;
  append_child(*row, row->title);
  return row;
}

std::shared_ptr<LayerTreeView::Folder_> make_folder_header(int folder) {
  auto header = make_control<LayerTreeView::Folder_>(folder);
  header->visible_button = docked_left(*header, make_layer_visible_button(folder), 20, 20);
  header->group_mark = docked_left(*header, make_group_mark(), 15, 20);
  header->group_mark->visible = host_get_layer_param(folder, kv_layer_change_clipping, 0) != 0;
  header->folder_button = docked_left(*header, make_control<LayerTreeView::LayerFolderButton>(folder), 20, 20);
  header->title = make_layer_title(folder);
  header->title->dock = 5;
  append_child(*header, header->title);
  return header;
}

std::shared_ptr<LayerTreeView::Folder> make_folder_block(int folder) {
  auto block = make_control<LayerTreeView::Folder>(folder);
  block->width = 100;
  block->height = 40;
  // Attached directly: child-list operations on a block go to its contents.
  block->header = make_folder_header(folder);
  // append_child on a block goes to get_content, which returns items, so this must exist before
  // the block is handed out.
  block->items = make_control<LayerTreeView::Folder::Items>();
  block->footer = make_control<FolderFooter>(folder);
  for (const std::shared_ptr<LControl>& part :
       {std::shared_ptr<LControl>(block->header), std::shared_ptr<LControl>(block->items),
        std::shared_ptr<LControl>(block->footer)})
    part->set_parent(block.get());
  return block;
}

std::shared_ptr<LayerTreeView> make_layer_tree_view(int pic) {
  auto tree = make_control<LayerTreeView>(pic);
  tree->rebuild();
  return tree;
}

}  // namespace kvplus

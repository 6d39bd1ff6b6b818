/*
 * Shows the chain of folders leading to the current layer as a row of names, each of which can be
 * clicked. When the current layer changes, set_layer rebuilds the row by walking up the parents,
 * and layout places the items in reverse so that the outermost folder comes first. The arrow
 * buttons open a popup of the top-level layers or of one folder's children. Picking an entry makes
 * that layer current in the program, whose event then rebuilds the row. Items and popup entries
 * hold a raw pointer to the strip, which therefore has to outlive their use.
 */
#include "plugin/panels/layer_breadcrumbs.h"

#include <string>

#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/panels/active_layer_controls.h"
#include "plugin/panels/layer_panel.h"
#include "plugin/panels/layer_tree_view.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/popup_manager.h"

namespace kvplus {

// Either character anywhere in the name is enough: "@hat" and "a|b" match, "hat" does not.
bool is_dress_up_name(const std::string& name) { return name.find_first_of("@|") != std::string::npos; }

namespace {

bool is_current(int layer) { return host_get_current_layer_id(host_get_layer_pic_id(layer)) == layer; }

const LColor current_colour{0.6f, 0.6f, 1.0f, 0.7f};

void draw_popup_button(LControl& c, LGraphics* g) {
  g->draw_text(1, ">", {0, -1, c.width, c.height}, {0, 0, 0.1f, 1});
  g->draw_rect({2, 2, c.width - 4, c.height - 4}, {0.2f, 0.2f, 0.3f, 0.3f});
}

// Each entry takes 20 and the list's spacing of 3; the popup frames them.
float popup_height(size_t entries) { return float(entries) * 23 + 10; }

}  // namespace

// --- the strip ------------------------------------------------------------------

LayerBreadcrumbs::LayerBreadcrumbs() {
  root_button = make_control<RootPopupButton>(this);
  root_button->set_parent(this);
}

LayerBreadcrumbs::~LayerBreadcrumbs() {
  // Drops the strip's references while its other members still exist, since these controls point
  // back to it.
  items.clear();
  popup_list.reset();
  root_button.reset();
}

void LayerBreadcrumbs::clear_children() {
  // Detached before release, because an item that someone else still holds would otherwise keep
  // the strip as its parent.
  for (const auto& item : items) item->set_parent(nullptr);
  items.clear();
}

void LayerBreadcrumbs::set_layer(int id) {
  clear_children();
  // Runs from the layer outwards: layer 7 in folder 4 in folder 2 gives the items 7, 4, 2. An id
  // that is not valid ends the walk, so a picture without a current layer leaves the strip empty.
  while (host_is_layer_id_valid(id)) {
    auto item = make_control<Item>(this, id);
    item->set_parent(this);
    items.push_back(item);
    id = host_get_parent_folder_id(id);
  }
  update_layout();
}

void LayerBreadcrumbs::on_active_pic_changed(int pic) {
  layer = host_get_current_layer_id(pic);
  set_layer(layer);
  invalidate();
}

void LayerBreadcrumbs::on_current_layer_changed(int now, int) {
  layer = now;
  set_layer(layer);
  invalidate();
}

void LayerBreadcrumbs::layout(LLayoutContext* c) {
  root_button->set_bounds(0, 0, 20, 20);
  float x = 20;
  // Reversed, so the example 7, 4, 2 is laid out as 2, 4, 7, starting right of the root button.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const std::string name = get_layer_name((*it)->layer);
    const float measured = c && c->graphics ? c->graphics->measure_text(name, 10000, height).width : 0;
    // The 24 is 20 for the arrow button plus 4 of room for the text. A name measured at 50 gets
    // 74, so the first item spans 20 to 94. With no graphics to measure with, each item is just 24
    // wide.
    const float w = measured + 24;
    (*it)->set_bounds(x, 0, w, height);
    x += w;
  }
}

LayerBreadcrumbs::Item::Item(LayerBreadcrumbs* owner, int id) : owner(owner), layer(id) {
  title = make_control<Title>(id);
  title->set_parent(this);
  plugin_layer_info info{};
  // Only a layer in folder state 1 or 2 gets an arrow. This is decided once, when the item is
  // made; a layer the program cannot answer for gets none.
  if (host_get_layer_info(id, &info) && (info.folder_state == 1 || info.folder_state == 2)) {
    popup_button = make_control<PopupChildButton>(this, id);
    popup_button->set_parent(this);
  }
}

void LayerBreadcrumbs::Item::layout(LLayoutContext*) {
  // The right-hand 20 stay reserved even when there is no arrow, matching the width given in
  // LayerBreadcrumbs::layout.
  title->set_bounds(0, 0, width - 20, height);
  if (popup_button) popup_button->set_bounds(width - 20, 0, 20, height);
}

void LayerBreadcrumbs::Item::Title::left_button_down(LMouseEvent*) {
  host_set_current_layer(host_get_layer_pic_id(layer), layer);
}

void LayerBreadcrumbs::Item::Title::draw(LGraphics* g) {
  if (is_current(layer)) g->fill_rect({0, 0, width, height}, current_colour);
  g->draw_text(0, get_layer_name(layer), {2, 0, width, height}, {0, 0, 0, 1});
}

void LayerBreadcrumbs::RootPopupButton::left_button_down(LMouseEvent*) { owner->open_root_popup(); }
void LayerBreadcrumbs::RootPopupButton::draw(LGraphics* g) { draw_popup_button(*this, g); }

void LayerBreadcrumbs::Item::PopupChildButton::left_button_down(LMouseEvent*) {
  // Popups are placed in screen coordinates; the offset of 20 each way puts the list at the lower
  // right of the 20-wide button.
  const LPoint at = screen_position();
  item->owner->open_children_popup(item, at.x + 20, at.y + 20);
}

void LayerBreadcrumbs::Item::PopupChildButton::draw(LGraphics* g) { draw_popup_button(*this, g); }

// --- popups ---------------------------------------------------------------------

void LayerBreadcrumbs::show_list(const std::vector<int>& ids, float x, float y) {
  // A new container for each opening, so no entries of an earlier list are carried over.
  popup_list = make_container();
  for (int id : ids) append_child(*popup_list, make_popup_item(id, this));
  // Three entries give a height of 3 * 23 + 10 = 79; an empty folder still opens a popup 10 high.
  if (get_popup_manager()) show_popup(popup_list, x, y, 200, popup_height(ids.size()));
}

void LayerBreadcrumbs::open_root_popup() {
  const LPoint at = screen_position();
  // The strip's own left edge, 20 down, lies just below the root button.
  show_list(get_top_level_layers(host_get_layer_pic_id(layer)), at.x, at.y + 20);
}

void LayerBreadcrumbs::open_children_popup(Item* item, float x, float y) {
  show_list(get_folder_children(item->layer), x, y);
}

LayerBreadcrumbs::PopupItem::PopupItem(LayerBreadcrumbs* owner, int id) : owner(owner), layer(id) {
  visible_button = make_layer_visible_button(id);
  visible_button->set_parent(this);
  title = make_control<Title>(id, this);
  title->set_parent(this);
}

void LayerBreadcrumbs::PopupItem::layout(LLayoutContext*) {
  visible_button->set_position(2, 2);
  title->set_bounds(visible_button->width + 4, 0, width, height);
}

void LayerBreadcrumbs::PopupItem::Title::draw(LGraphics* g) {
  // The walk starts at the parent, so this pale tint marks only the folders around the current
  // layer. With layer 7 in folder 4 in folder 2, the rows 4 and 2 are tinted here, and row 7 gets
  // the stronger colour below.
  const int current = host_get_current_layer_id(host_get_state(5, 0));
  for (int d = host_get_parent_folder_id(current); host_is_layer_id_valid(d); d = host_get_parent_folder_id(d))
    if (d == layer) {
      g->fill_rect({0, 0, width, height}, {0, 0, 1.0f, 0.1f});
      break;
    }
  if (is_current(layer)) g->fill_rect({0, 0, width, height}, current_colour);
  plugin_layer_info info{};
  // A hidden layer, or one the program cannot answer for, has its name drawn at half opacity.
  const bool visible = host_get_layer_info(layer, &info) && info.visible;
  g->draw_text(0, get_layer_name(layer), {0, 0, width, height}, {0, 0, 0, visible ? 1.0f : 0.5f});
}

void LayerBreadcrumbs::PopupItem::Title::left_button_down(LMouseEvent*) {
  const int t = layer;
  host_set_current_layer(host_get_layer_pic_id(t), t);
  // In the dress-up visibility mode, picking a hidden dress-up layer shows it.
  if (host_get_state(6, 0) != 0) {
    plugin_layer_info info{};
    const bool visible = host_get_layer_info(t, &info) && info.visible;
    // Other hidden layers become current but stay hidden; only a name with one of the two marks is
    // shown by the click.
    if (!visible && is_dress_up_name(get_layer_name(t))) host_set_layer_param(t, kv_layer_change_visible, 1);
  }
  // Covers the whole chain of parents, not just the nearest: each folder in state 2 is put to
  // state 1, before the tree is asked to scroll to the layer. Folders in another state are left
  // alone.
  for (int d = host_get_parent_folder_id(t); host_is_layer_id_valid(d); d = host_get_parent_folder_id(d)) {
    plugin_layer_info info{};
    if (host_get_layer_info(d, &info) && info.folder_state == 2)
      host_set_layer_param(d, kv_layer_change_folder_state, 1);
  }
  // The tree is optional; without one the pick still works and only the scrolling is skipped.
  if (item->owner->tree) item->owner->tree->scroll_to_layer(t);
  // Closing comes last, because the steps above still go through item, which belongs to the popup
  // being closed.
  if (get_popup_manager()) hide_popups();
}

}  // namespace kvplus

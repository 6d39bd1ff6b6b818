// The layer panel on a fake picture: its arrangement, the layer tree (rows
// and folder blocks from the layer list, drag and drop, thumbnails, clicks
// with modifiers, the double click, switching pictures) and the breadcrumbs
// with their popups. The fake host acts as the program: every change comes
// back as an event before its host function returns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/key_state.h"
#include "platform/gui/gui_types.h"
#include "plugin/host_functions.h"
#include "plugin/panels/active_layer_controls.h"
#include "plugin/panels/layer_breadcrumbs.h"
#include "plugin/panels/layer_cmd_controls.h"
#include "plugin/panels/layer_tree_items.h"
#include "plugin/panels/layer_tree_view.h"
#include "plugin_window_fixture.h"

namespace kvplus {
namespace {

using strings = std::vector<std::string>;

LRect bounds(const LControl& c) { return {c.x, c.y, c.width, c.height}; }

std::string call(const char* what, std::initializer_list<int> args) {
  std::string line = what;
  for (int a : args) {
    line += ' ';
    line += std::to_string(a);
  }
  return line;
}

// A 3 × 2 preview of one colour, bottom-up B, G, R rows of stride 12.
std::vector<uint8_t> flat_preview(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rows(24, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      rows[size_t(y * 12 + x * 3)] = b;
      rows[size_t(y * 12 + x * 3 + 1)] = g;
      rows[size_t(y * 12 + x * 3 + 2)] = r;
    }
  return rows;
}

// The layer panel over this picture, top of the stack first:
//   top
//   F1 (open): a, F2 (closed): b, c
//   d
//   a folder-end marker that belongs to no folder
//   bottom
class LayerPanelTest : public PluginWindowTest {
protected:
  void SetUp() override {
    PluginWindowTest::SetUp();
    host.events = true;
    for (int c : {0x501, 0x503, 0x539, 0x553, 0x554}) host.commands[c] = {1, 0};
    pic = host.add_picture("picture");
    bottom = host.add_layer(pic, "bottom");
    stray = host.add_layer(pic, "stray");
    host.layers[stray].state = 3;
    d = host.add_layer(pic, "d");
    f1 = host.add_folder(pic, "F1");
    c = host.add_layer(pic, "c", f1);
    f2 = host.add_folder(pic, "F2", true, f1);
    b = host.add_layer(pic, "b", f2);
    a = host.add_layer(pic, "a", f1);
    top = host.add_layer(pic, "top");
    host.pictures[pic].current = top;
    host.active_pic = pic;
  }

  void open(float w = 300, float h = 600) {
    open_panel(1, w, h);
    view = std::dynamic_pointer_cast<ActivePic_LayerTreeView>(root->children.back());
    ASSERT_NE(view, nullptr);
    paint();
  }
  LayerTreeView& tree() { return *view->shown; }
  LayerTreeView::Layer& row(int id) { return *tree().row_cache.at(id); }
  LayerTreeView::Folder& block(int id) { return *tree().folder_cache.at(id); }
  LayerTitle& title(int id) {
    auto it = tree().folder_cache.find(id);
    return it != tree().folder_cache.end() ? *it->second->header->title : *row(id).title;
  }
  // Window coordinates of a point of a control, given as fractions of its size.
  LPoint at(LControl& ctl, float fx, float fy) {
    const LPoint p = ctl.absolute_position();
    return {p.x + ctl.width * fx, p.y + ctl.height * fy};
  }
  // Drags the title of a layer and drops it at a point.
  void drag(int layer, LPoint to) {
    const LPoint from = at(title(layer), 0.5f, 0.5f);
    down(from.x, from.y);
    move(from.x + 1000, from.y);  // leaving the title starts the drag
    move(to.x, to.y);
    up(to.x, to.y);
  }
  int count(const std::string& line) { return int(std::count(host.calls.begin(), host.calls.end(), line)); }

  int pic = -1, bottom = -1, stray = -1, d = -1, f1 = -1, c = -1, f2 = -1, b = -1, a = -1, top = -1;
  std::shared_ptr<ActivePic_LayerTreeView> view;
};

TEST_F(LayerPanelTest, PanelStacksHeaderSliderChecksCommandsAndTree) {
  open(300, 400);
  ASSERT_EQ(root->children.size(), 6u);
  auto& header = static_cast<LContainer&>(*root->children[0]);
  EXPECT_EQ(bounds(header), (LRect{2, 2, 296, 20}));
  ASSERT_EQ(header.children.size(), 2u);
  auto menu = std::dynamic_pointer_cast<LayerPopupButton>(header.children[0]);
  auto blend = std::dynamic_pointer_cast<ActiveLayerBlendModeList>(header.children[1]);
  ASSERT_TRUE(menu && blend);
  EXPECT_EQ(bounds(*menu), (LRect{276, 0, 20, 20}));
  EXPECT_EQ(bounds(*blend), (LRect{0, 0, 276, 20}));
  EXPECT_NE(std::dynamic_pointer_cast<ActiveLayerOpacitySlider>(root->children[1]), nullptr);
  EXPECT_EQ(bounds(*root->children[1]), (LRect{2, 24, 296, 20}));  // spacing 2
  EXPECT_EQ(bounds(*root->children[2]), (LRect{2, 46, 296, 20}));
  EXPECT_EQ(bounds(*root->children[3]), (LRect{2, 68, 296, 20}));
  EXPECT_NE(std::dynamic_pointer_cast<LayerCmdCtrl>(root->children[4]), nullptr);
  EXPECT_EQ(bounds(*root->children[4]), (LRect{2, 378, 296, 20}));  // at the bottom
  EXPECT_EQ(bounds(*view), (LRect{2, 90, 296, 286}));               // the rest

  // A low window: the upper controls keep their heights, the command row
  // stays at the bottom and the tree gets what is left.
  record.widget_resize(&record, 300, 120);
  paint();
  EXPECT_EQ(bounds(*root->children[4]), (LRect{2, 98, 296, 20}));
  EXPECT_EQ(bounds(*view), (LRect{2, 90, 296, 6}));
}

TEST_F(LayerPanelTest, TreeRowsFolderBlocksAndIndents) {
  open();
  LayerTreeView& t = tree();
  // Top level, from the top of the stack; the stray marker is a plain row.
  const std::vector<LControl*> expected{&row(top), &block(f1), &row(d), &row(stray), &row(bottom)};
  ASSERT_EQ(t.body->children.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(t.body->children[i].get(), expected[i]) << i;
  // Children go into their folders, closed or open.
  LayerTreeView::Folder& outer = block(f1);
  ASSERT_EQ(outer.items->children.size(), 3u);
  EXPECT_EQ(outer.items->children[0].get(), &row(a));
  EXPECT_EQ(outer.items->children[1].get(), &block(f2));
  EXPECT_EQ(outer.items->children[2].get(), &row(c));
  ASSERT_EQ(block(f2).items->children.size(), 1u);
  EXPECT_EQ(block(f2).items->children[0].get(), &row(b));

  const float w = t.body->width - 6;  // the body's list width
  EXPECT_EQ(bounds(row(top)), (LRect{3, 3, w, 40}));
  // Open: header, contents at x 12 and 17 narrower, footer; 51 more than the contents.
  EXPECT_EQ(bounds(*outer.header), (LRect{5, 1, w - 6, 40}));
  EXPECT_EQ(bounds(*outer.items), (LRect{12, 41, w - 17, 40 + 41 + 40}));
  EXPECT_EQ(bounds(*outer.footer), (LRect{0, 121 + 41, w, 10}));
  EXPECT_EQ(bounds(outer), (LRect{3, 43, w, 121 + 51}));
  // Closed: the header alone, its contents hidden but attached.
  LayerTreeView::Folder& inner = block(f2);
  EXPECT_EQ(bounds(inner), (LRect{0, 40, w - 17, 41}));
  EXPECT_FALSE(inner.items->visible);
  EXPECT_FALSE(inner.footer->visible);
  EXPECT_EQ(bounds(row(d)), (LRect{3, 43 + 172, w, 40}));
  // Content: the stack, 3 above and 40 below.
  EXPECT_EQ(t.body->content_height, 3 + 40 + 172 + 3 * 40 + 40);

  // Row parts, docked left at the row's height; no mask, so no mask thumbnail
  // after the first idle step.
  idle();
  paint();
  LayerTreeView::Layer& r = row(top);
  EXPECT_EQ(bounds(*r.visible_button), (LRect{5, 0, 20, 40}));
  EXPECT_FALSE(r.group_mark->visible);
  EXPECT_EQ(bounds(*r.thumbnail), (LRect{25, 0, 40, 40}));
  EXPECT_FALSE(r.mask_thumbnail->visible);
  EXPECT_EQ(bounds(*r.title), (LRect{65, 0, w - 65, 40}));
  EXPECT_EQ(bounds(*outer.header->folder_button), (LRect{20, 0, 20, 40}));

  // A picture with no layers: an empty tree.
  const int empty = host.add_picture("empty");
  host.active_pic = empty;
  host.block.plugin_on_active_pic_changed(empty);
  EXPECT_TRUE(tree().body->children.empty());
}

TEST_F(LayerPanelTest, FolderButtonRelaysTheTreeOutWithoutRebuilding) {
  open();
  LayerTreeView::Folder& inner = block(f2);
  const auto rows_before = tree().body->children;
  click(*inner.header->folder_button);
  EXPECT_EQ(host.layers[f2].state, 1);
  paint();
  EXPECT_EQ(bounds(inner), (LRect{0, 40, inner.width, 40 + 51}));
  EXPECT_TRUE(inner.items->visible);
  EXPECT_EQ(bounds(row(b)), (LRect{0, 0, inner.width - 17, 40}));
  EXPECT_EQ(tree().body->children, rows_before);
  EXPECT_EQ(&row(b), tree().row_cache.at(b).get());
  click(*inner.header->folder_button);
  EXPECT_EQ(host.layers[f2].state, 2);
  paint();
  EXPECT_EQ(inner.height, 41);
}

TEST_F(LayerPanelTest, DropTable) {
  open();
  const struct {
    const char* where;
    int target;      // whose title, or footer's folder
    bool footer;
    float fy;        // fraction of the height
    std::string expected;
  } rows[] = {
      {"upper half of a layer: above it", d, false, 0.25f, call("move_layer_after", {top, d})},
      {"lower half of a layer: below it", d, false, 0.75f, call("move_layer_before", {top, d})},
      {"lower half of a closed folder: below the folder", f2, false, 0.75f,
       call("move_layer_before", {top, host.block.host_get_folder_end_id(f2)})},
      {"lower half of an open folder: top of its contents", f1, false, 0.75f, call("move_layer_before", {top, f1})},
      {"upper half of an open folder: above it", f1, false, 0.25f, call("move_layer_after", {top, f1})},
      {"a footer: below the folder", f1, true, 0.5f,
       call("move_layer_before", {top, host.block.host_get_folder_end_id(f1)})},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.where);
    paint();
    host.calls.clear();
    LControl& target = r.footer ? static_cast<LControl&>(*block(r.target).footer) : title(r.target);
    drag(top, at(target, 0.5f, r.fy));
    // The press selected the dragged layer; the drop moved it.
    EXPECT_EQ(host.calls, (strings{call("set_current_layer", {pic, top}), r.expected}));
    EXPECT_EQ(title(r.target).drop_mark, 0);
    EXPECT_EQ(block(f1).footer->highlighted, 0);
  }

  // The moves were real: the last put "top" below F1, and the tree was
  // rebuilt from the program's list.
  paint();
  const auto& list = tree().body->children;
  ASSERT_GE(list.size(), 2u);
  EXPECT_EQ(list[0].get(), &block(f1));
  EXPECT_EQ(list[1].get(), &row(top));

  // Its own title: the same id as layer and target.
  host.calls.clear();
  drag(top, at(title(top), 0.5f, 0.75f));
  EXPECT_EQ(host.calls.back(), call("move_layer_before", {top, top}));
}

TEST_F(LayerPanelTest, DragShowsWhereTheLayerWouldGo) {
  open();
  const LPoint from = at(title(top), 0.5f, 0.5f);
  down(from.x, from.y);
  move(from.x, from.y + 1);  // still on the title: no drag
  EXPECT_FALSE(plugin->control_manager.dragging());
  move(from.x, from.y + 1000);
  ASSERT_TRUE(plugin->control_manager.dragging());
  const LPoint upper = at(title(d), 0.5f, 0.2f), lower = at(title(d), 0.5f, 0.8f);
  move(upper.x, upper.y);
  EXPECT_EQ(title(d).drop_mark, -1);
  move(lower.x, lower.y);
  EXPECT_EQ(title(d).drop_mark, 1);
  const LPoint footer = at(*block(f1).footer, 0.5f, 0.5f);
  move(footer.x, footer.y);
  EXPECT_EQ(title(d).drop_mark, 0);
  EXPECT_EQ(block(f1).footer->highlighted, 1);
  // Something else dragged over a title: ignored.
  LDragEvent other{nullptr, std::string("text"), 5, 1};
  title(c).drag_over(&other);
  EXPECT_EQ(title(c).drop_mark, 0);
  EXPECT_FALSE(title(c).accepts_drag(other));
  up(footer.x, footer.y);
  EXPECT_EQ(block(f1).footer->highlighted, 0);
}

TEST_F(LayerPanelTest, ThumbnailsStayBlankUntilTheProgramReportsAnImage) {
  host.set_preview(top, 3, 2, flat_preview(250, 10, 10));
  host.layers[top].has_mask = 1;
  host.set_preview(top, 3, 2, flat_preview(0, 0, 250), -1, true);
  open();
  idle();
  paint();
  LayerTreeView::Layer& r = row(top);
  EXPECT_TRUE(r.mask_thumbnail->visible);
  EXPECT_EQ(r.thumbnail->bitmap, nullptr);
  EXPECT_EQ(r.mask_thumbnail->bitmap, nullptr);

  host.block.plugin_on_layer_image_updated(top, 0);
  paint();
  ASSERT_NE(r.thumbnail->bitmap, nullptr);
  EXPECT_EQ(r.mask_thumbnail->bitmap, nullptr);  // its own event only
  // Scaled to the height less one; the width follows: 3 × 39 / 2 + 2.
  EXPECT_EQ(r.thumbnail->width, 60);
  paint();
  const LPoint px = at(*r.thumbnail, 0.3f, 0.5f);
  EXPECT_EQ(backend->pixel(int(px.x), int(px.y)) & 0xFFFFFF, 0xFA0A0Au);
  host.block.plugin_on_layer_image_updated(top, 1);
  paint();
  EXPECT_NE(r.mask_thumbnail->bitmap, nullptr);

  // A new size reaches the rows at the next idle step.
  host.config[thumbnail_size_key] = 64;
  paint();
  EXPECT_EQ(r.height, 40);
  idle();
  paint();
  paint();  // the thumbnails find their width in the first
  EXPECT_EQ(r.height, 64);
  EXPECT_EQ(r.thumbnail->height, 64);
  EXPECT_EQ(r.thumbnail->width, 96);  // 3 × 63 / 2 + 2, whole
  EXPECT_EQ(row(d).height, 64);
  EXPECT_EQ(row(d).thumbnail->width, 64);  // no image: as made

  // The mask goes: its thumbnail hides at the next idle step.
  host.layers[top].has_mask = 0;
  idle();
  EXPECT_FALSE(r.mask_thumbnail->visible);
}

TEST_F(LayerPanelTest, ThumbnailClicksWithModifiers) {
  host.layers[d].has_mask = 1;
  open();
  idle();
  paint();
  const struct {
    bool shift, ctrl, alt;
    int paint_on_mask;
    strings layer_calls;  // a click on the layer thumbnail
    std::vector<int> layer_commands;
    strings mask_calls;  // on the mask thumbnail
    std::vector<int> mask_commands;
  } rows[] = {
      {false, false, false, 0, {call("set_current_layer", {pic, d})}, {}, {call("set_current_layer", {pic, d})},
       {paint_on_mask_command}},
      {false, false, false, 1, {call("set_current_layer", {pic, d})}, {paint_on_mask_command},
       {call("set_current_layer", {pic, d})}, {}},
      {false, true, false, 0, {call("select_from_layer", {pic, d, 0})}, {}, {call("layer_mask_to_selection", {d, 0})},
       {}},
      {true, true, false, 0, {call("select_from_layer", {pic, d, 1})}, {}, {call("layer_mask_to_selection", {d, 1})},
       {}},
      {false, false, true, 0, {call("select_from_layer", {pic, d, 0})}, {}, {call("set_current_layer", {pic, d})},
       {paint_on_mask_command}},
      {true, false, true, 0, {call("select_from_layer", {pic, d, 1})}, {}, {call("set_current_layer", {pic, d})},
       {paint_on_mask_command}},
      {false, true, true, 0, {call("subtract_layer_from_selection", {pic, d})}, {},
       {call("layer_mask_to_selection", {d, 2})}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "shift " << r.shift << " ctrl " << r.ctrl << " alt " << r.alt << " mask "
                                    << r.paint_on_mask);
    paint::set_key_down(VK_SHIFT, r.shift);
    paint::set_key_down(VK_CONTROL, r.ctrl);
    paint::set_key_down(VK_MENU, r.alt);
    for (bool mask : {false, true}) {
      host.paint_on_mask = r.paint_on_mask;
      host.pictures[pic].current = top;
      host.calls.clear();
      host.executed.clear();
      click(mask ? static_cast<LControl&>(*row(d).mask_thumbnail) : *row(d).thumbnail);
      EXPECT_EQ(host.calls, mask ? r.mask_calls : r.layer_calls) << (mask ? "mask" : "layer");
      EXPECT_EQ(host.executed, mask ? r.mask_commands : r.layer_commands) << (mask ? "mask" : "layer");
    }
  }
}

TEST_F(LayerPanelTest, TitleClicksDoubleClickAndSubCurrentLayer) {
  open();
  // One click makes the layer current and redraws the titles concerned.
  click(title(d));
  EXPECT_EQ(host.pictures[pic].current, d);

  const struct {
    const char* what;
    uint32_t second_press;  // ms after the first
    float press_dx;
    uint32_t release;  // ms after the second press
    float release_dx;
    bool opens;
  } rows[] = {
      {"quick and still", 300, 0, 10, 0, true},
      {"second press at 799 ms", 799, 0, 0, 0, true},
      {"second press at 800 ms", 800, 0, 0, 0, false},
      {"second press 20 away", 100, 20, 0, 0, true},
      {"second press 21 away", 100, 21, 0, 0, false},
      {"release 15 away", 100, 0, 0, 15, true},
      {"release 16 away", 100, 0, 0, 16, false},
      {"release 799 ms after the second press", 100, 0, 799, 0, true},
      {"release 800 ms after the second press", 100, 0, 800, 0, false},
  };
  const LPoint p = at(title(d), 0.3f, 0.5f);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    now += 10000;
    host.calls.clear();
    click(p.x, p.y);
    now += r.second_press;
    down(p.x + r.press_dx, p.y);
    now += r.release;
    up(p.x + r.press_dx + r.release_dx, p.y);
    EXPECT_EQ(count(call("show_layer_option_dialog", {d})), r.opens ? 1 : 0);
  }

  // Ctrl+Shift or Alt on a press opens the dialog at once, without making
  // the layer current.
  const struct {
    bool shift, ctrl, alt, opens;
  } keys[] = {{true, true, false, true}, {false, false, true, true}, {false, true, false, false},
              {true, false, false, false}};
  for (const auto& k : keys) {
    SCOPED_TRACE(testing::Message() << k.shift << k.ctrl << k.alt);
    now += 10000;
    paint::set_key_down(VK_SHIFT, k.shift);
    paint::set_key_down(VK_CONTROL, k.ctrl);
    paint::set_key_down(VK_MENU, k.alt);
    host.calls.clear();
    click(title(c));
    EXPECT_EQ(count(call("show_layer_option_dialog", {c})), k.opens ? 1 : 0);
    EXPECT_EQ(count(call("set_current_layer", {pic, c})), k.opens ? 0 : 1);
  }
  paint::clear_key_state();

  // The right button toggles the sub-current layer.
  const LPoint t = centre_of(title(a));
  right_click(t.x, t.y);
  EXPECT_EQ(host.pictures[pic].sub_current, a);
  right_click(t.x, t.y);
  EXPECT_EQ(host.pictures[pic].sub_current, -1);
}

TEST_F(LayerPanelTest, RowsFollowTheProgramsLayerEvents) {
  open();
  // Clipping shows the mark and moves the thumbnail right.
  EXPECT_FALSE(row(c).group_mark->visible);
  host.block.host_set_layer_param(c, 8, 1);
  paint();
  EXPECT_TRUE(row(c).group_mark->visible);
  EXPECT_EQ(row(c).thumbnail->x, 5 + 20 + 15);
  host.block.host_set_layer_param(f1, 8, 1);
  EXPECT_TRUE(block(f1).header->group_mark->visible);

  // A new name redraws the title, of a folder too.
  for (int id : {c, f1}) {
    const int before = host.invalidations;
    host.block.plugin_on_layer_changed(id, 16);
    EXPECT_GT(host.invalidations, before) << id;
  }

  // An added layer is a rebuild: the rows already made are reused.
  LayerTreeView::Layer* kept = &row(d);
  const int added = host.add_layer(pic, "new", f1);
  host.block.plugin_on_layer_added(pic);
  paint();
  EXPECT_EQ(&row(d), kept);
  EXPECT_EQ(block(f1).items->children[0].get(), &row(added));
  // Another picture's change is not this tree's business.
  host.block.plugin_on_layer_added(host.add_picture("other"));
  EXPECT_EQ(block(f1).items->children.size(), 4u);
}

TEST_F(LayerPanelTest, SwitchingPicturesKeepsEachTreeAndItsScroll) {
  for (int i = 0; i < 30; ++i) host.add_layer(pic, "more " + std::to_string(i));
  const int other = host.add_picture("other");
  host.add_layer(other, "only");
  open(300, 400);
  LayerTreeView* first = view->shown;
  first->offset_y = 200;
  first->apply_scroll();
  ASSERT_EQ(first->offset_y, 200);

  host.active_pic = other;
  host.block.plugin_on_active_pic_changed(other);
  paint();
  EXPECT_FALSE(first->visible);
  ASSERT_NE(view->shown, first);
  EXPECT_EQ(view->breadcrumbs->tree, view->shown);
  EXPECT_EQ(view->trees.size(), 2u);

  host.active_pic = pic;
  host.block.plugin_on_active_pic_changed(pic);
  paint();
  EXPECT_EQ(view->shown, first);
  EXPECT_TRUE(first->visible);
  EXPECT_EQ(first->offset_y, 200);
  EXPECT_EQ(first->body->scroll_y, 200);
  EXPECT_EQ(view->trees.size(), 2u);

  // No picture: nothing shown, both trees kept.
  host.block.plugin_on_active_pic_changed(-1);
  EXPECT_EQ(view->shown, nullptr);
  EXPECT_FALSE(first->visible);
  EXPECT_EQ(view->trees.size(), 2u);
}

TEST_F(LayerPanelTest, EyeButtonShowsTheOtherIconAfterTheProgramsAnswer) {
  open();
  idle();
  paint();
  LayerVisibleButton& eye = *row(d).visible_button;
  // The open eye has a blue iris at its centre; the closed one has none.
  const LPoint centre = at(eye, 0, 0.5f);
  const auto blue_iris = [&] {
    const uint32_t px = backend->pixel(int(centre.x) + 5, int(centre.y));
    return int(px & 255) - int(px >> 16 & 255) > 80;
  };
  EXPECT_TRUE(blue_iris());
  const int before = host.invalidations;
  click(eye);
  EXPECT_EQ(host.calls.back(), call("set_layer_param", {d, 1, 0}));
  EXPECT_EQ(host.layers[d].visible, 0);
  EXPECT_GT(host.invalidations, before);
  paint();
  EXPECT_FALSE(blue_iris());
}

// --- breadcrumbs ----------------------------------------------------------------

class BreadcrumbsTest : public LayerPanelTest {
protected:
  LayerBreadcrumbs& crumbs() { return *view->breadcrumbs; }
  // The entries of the popup shown last.
  std::vector<LayerBreadcrumbs::PopupItem*> entries() {
    std::vector<LayerBreadcrumbs::PopupItem*> out;
    for (auto& e : crumbs().popup_list->children) out.push_back(static_cast<LayerBreadcrumbs::PopupItem*>(e.get()));
    return out;
  }
};

TEST_F(BreadcrumbsTest, PathOfTheCurrentLayer) {
  const int f3 = host.add_folder(pic, "third folder", false, f2);
  const int deep = host.add_layer(pic, "deep layer", f3);
  open();
  EXPECT_TRUE(crumbs().items.empty());  // no event yet

  host.block.host_set_current_layer(pic, deep);
  paint();
  ASSERT_EQ(crumbs().items.size(), 4u);
  EXPECT_EQ(bounds(*crumbs().root_button), (LRect{0, 0, 20, 20}));
  // Outermost folder first, each as wide as its name plus 24.
  float x = 20;
  const int path[] = {f1, f2, f3, deep};
  for (int i = 0; i < 4; ++i) {
    const LayerBreadcrumbs::Item& item = *crumbs().items[size_t(3 - i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(item.layer, path[i]);
    const float w = g->measure_text(get_layer_name(path[i]), 10000, 20).width + 24;
    EXPECT_EQ(bounds(item), (LRect{x, 0, w, 20}));
    EXPECT_EQ(bounds(*item.title), (LRect{0, 0, w - 20, 20}));
    EXPECT_EQ(item.popup_button != nullptr, i < 3);  // folders only
    x += w;
  }
  // A click on a name makes it current.
  click(*crumbs().items[2]->title);
  EXPECT_EQ(host.pictures[pic].current, f2);
  EXPECT_EQ(crumbs().items.size(), 2u);

  // A top-level layer: one item; no picture: the root button alone.
  host.block.host_set_current_layer(pic, d);
  EXPECT_EQ(crumbs().items.size(), 1u);
  host.block.plugin_on_active_pic_changed(-1);
  EXPECT_TRUE(crumbs().items.empty());
}

TEST_F(BreadcrumbsTest, PopupsListALevelOfTheTree) {
  const int empty = host.add_folder(pic, "empty", false);
  enable_popups();
  record.host_client_to_screen = [](widget_host_record*, float* out) { out[0] = 100, out[1] = 200; };
  open();
  host.block.host_set_current_layer(pic, empty);
  paint();

  click(*crumbs().root_button);
  ASSERT_EQ(shown_popups.size(), 1u);
  // Top level, folder-end markers left out: empty, top, F1, d, bottom.
  const auto top_level = entries();
  ASSERT_EQ(top_level.size(), 5u);
  EXPECT_EQ(top_level[0]->layer, empty);
  EXPECT_EQ(top_level[2]->layer, f1);
  EXPECT_EQ(shown_popups[0], (LRect{100 + 2, 200 + 90 + 20, 200, 5 * 23 + 10}));

  // An empty folder's popup is 10 high, below and right of its button.
  LayerBreadcrumbs::Item& item = *crumbs().items[0];
  ASSERT_NE(item.popup_button, nullptr);
  const LPoint button = item.popup_button->screen_position();
  click(*item.popup_button);
  ASSERT_EQ(shown_popups.size(), 2u);
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(shown_popups[1], (LRect{button.x + 20, button.y + 20, 200, 10}));
}

TEST_F(BreadcrumbsTest, PickingAnEntryInsideClosedFoldersOpensThemAndScrollsTheTree) {
  // Room below, so that the tree can scroll b to the top.
  std::vector<int>& list_of_layers = host.pictures[pic].layers;
  for (int i = 0; i < 20; ++i) {
    host.add_layer(pic, "filler " + std::to_string(i));
    list_of_layers.insert(list_of_layers.begin(), list_of_layers.back());
    list_of_layers.pop_back();
  }
  host.layers[f1].state = 2;
  const int hidden = host.add_layer(pic, "hidden", f2);
  enable_popups();
  open(300, 400);
  host.block.host_set_current_layer(pic, f2);
  paint();

  ASSERT_EQ(crumbs().items.size(), 2u);
  click(*crumbs().items[0]->popup_button);  // F2's children
  const auto list = entries();
  ASSERT_EQ(list.size(), 2u);
  ASSERT_EQ(list[1]->layer, b);
  LMouseEvent e{5, 5};
  list[1]->title->left_button_down(&e);

  EXPECT_EQ(host.layers[f1].state, 1);
  EXPECT_EQ(host.layers[f2].state, 1);
  EXPECT_EQ(host.pictures[pic].current, b);
  EXPECT_TRUE(plugin->popup_manager.open_popups.empty());
  // b's row is at the top of the tree, and stays there through the paint.
  EXPECT_GT(tree().offset_y, 0);
  EXPECT_EQ(row(b).position_relative_to(&tree()).y, 0);
  paint();
  EXPECT_EQ(row(b).position_relative_to(&tree()).y, 0);
  EXPECT_EQ(host.layers[hidden].visible, 1);
}

TEST_F(BreadcrumbsTest, DressUpRevealTable) {
  enable_popups();
  open();
  host.block.host_set_current_layer(pic, a);
  const struct {
    int mode;
    const char* name;
    bool shown;
  } rows[] = {{1, "shirt@red", true}, {1, "hat|blue", true}, {1, "plain", false},
              {0, "shirt@red", false}, {0, "hat|blue", false}, {0, "plain", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mode << " " << r.name);
    host.dress_up = r.mode;
    host.layers[c].name = r.name;
    host.layers[c].visible = 0;
    click(*crumbs().items[1]->popup_button);  // F1's children: a, F2, c
    const auto list = entries();
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(list[2]->layer, c);
    LMouseEvent e{5, 5};
    list[2]->title->left_button_down(&e);
    EXPECT_EQ(host.layers[c].visible, r.shown ? 1 : 0);
    EXPECT_EQ(host.pictures[pic].current, c);
    host.block.host_set_current_layer(pic, a);
  }
  EXPECT_TRUE(is_dress_up_name("顔@笑い"));
  EXPECT_FALSE(is_dress_up_name("顔＠笑い"));  // the full-width sign is not the mark
}

}  // namespace
}  // namespace kvplus

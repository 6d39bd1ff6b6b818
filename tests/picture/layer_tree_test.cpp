// The layer tree: depths, parents and levels of a folder list, effective
// values through pass-through and ordinary folders, clipping groups, the
// shown-in-list flags, and the picture's layer, folder and current-layer
// operations around it.
#include <memory>
#include <string>
#include <vector>

#include "base/settings/kvconfig.h"
#include "picture/ports/command_watcher.h"
#include "picture/layer_node.h"
#include "picture/tree/layer_tree.h"
#include "picture/undo/new_layer_records.h"
#include "picture/ports/pic_listener.h"
#include "picture_fixture.h"

namespace paint {
namespace {

// Builds layer stacks from short texts and reads node lists back as layers. make_list does not
// call rebuild_layer_tree itself: a test sets kinds, flags and opacities first, then rebuilds, and
// only after that are levels, parents, nodes and effective values worth reading.
class LayerTreeTest : public PictureTest {
protected:
  // Builds a list bottom first from a text of kinds: 'L' layer, 'F' ordinary
  // folder, 'P' pass-through folder, 'C' closed folder, 'E' folder end.
  std::vector<Layer*> make_list(Pic& pic, const std::string& kinds) {
    std::vector<Layer*> out;
    for (size_t i = 0; i < kinds.size(); i++) {
      Layer* layer = add_layer(pic, std::string(1, kinds[i]) + std::to_string(i));
      switch (kinds[i]) {
        case 'F': layer->kind = layer_kind_open_folder; break;
        case 'C': layer->kind = layer_kind_closed_folder; break;
        case 'P':
          // Pass-through is held in two places, the flag and the blend key, and both are set here
          // to agree, as they do on a folder made by new_folder.
          layer->kind = layer_kind_open_folder;
          layer->pass_through = 1;
          layer->blend_key = blend_key("pass");
          break;
        case 'E': layer->kind = layer_kind_folder_end; break;
        default: break;
      }
      out.push_back(layer);
    }
    return out;
  }

  // Clears the dirty flag of each tile without composing anything, so a flag seen later must come
  // from what the test did next.
  static void recompose_all_marks(Pic& pic) {
    for (int i = 0; i < pic.tile_cols * pic.tile_rows; i++) pic.tiles_info->records[i].dirty = 0;
  }

  static std::vector<Layer*> layers_of(const ptrvector<LayerNode>& nodes) {
    std::vector<Layer*> out;
    for (int i = 0; i < nodes.size(); i++) out.push_back(nodes[i]->layer);
    return out;
  }
};

TEST_F(LayerTreeTest, FolderListGivesDepthsParentsAndLevels) {
  auto pic = new_pic(64, 64);
  // A (0, layer), E (1, end), B (2, layer), F (3, ordinary folder).
  auto l = make_list(*pic, "LELF");
  Layer *a = l[0], *e = l[1], *b = l[2], *f = l[3];
  pic->rebuild_layer_tree();

  // Listed from the top down. The end entry counts as inside its folder, with depth 1 and parent
  // f, though it gets no node below.
  struct row {
    Layer* layer;
    int depth;
    Layer* parent;
  } rows[] = {{f, 0, nullptr}, {b, 1, f}, {e, 1, f}, {a, 0, nullptr}};
  for (const row& r : rows) {
    EXPECT_EQ(r.layer->level, r.depth) << r.layer->name;
    EXPECT_EQ(r.layer->parent, r.parent) << r.layer->name;
  }
  EXPECT_EQ(layers_of(pic->root->level), (std::vector<Layer*>{a, f}));
  ASSERT_NE(f->node, nullptr);
  EXPECT_EQ(layers_of(f->node->level), (std::vector<Layer*>{b}));
  EXPECT_EQ(e->node, nullptr);
  EXPECT_EQ(b->node->target, f->node);
  EXPECT_EQ(f->node->target, pic->root);
  EXPECT_EQ(pic->max_folder_depth, 1);
}

TEST_F(LayerTreeTest, LayerInFolderFollowsEveryEnclosingFolder) {
  auto pic = new_pic(64, 64);
  // Bottom first: A, outer end, inner end, B, inner folder, C, outer folder.
  auto l = make_list(*pic, "LEELFLF");
  Layer *a = l[0], *inner_end = l[2], *b = l[3], *inner = l[4], *c = l[5], *outer = l[6];
  pic->rebuild_layer_tree();
  // Membership reaches through nested folders, so b is in both. A folder is not inside itself, but
  // its end entry is inside it; a null on either side gives false.
  struct row {
    Layer *folder, *layer;
    bool in;
  } rows[] = {
      {outer, b, true},  {inner, b, true},       {outer, c, true},   {inner, c, false},
      {outer, inner, true}, {inner, inner, false}, {inner, inner_end, true}, {outer, a, false},
      {b, b, false},     {nullptr, b, false},    {outer, nullptr, false},
  };
  for (const row& r : rows)
    EXPECT_EQ(is_layer_in_folder(r.folder, r.layer), r.in)
        << (r.folder ? r.folder->name : "null") << " / " << (r.layer ? r.layer->name : "null");
}

TEST_F(LayerTreeTest, PassThroughScalesOpacityWhileAnOrdinaryFolderKeepsItsOwn) {
  // A pass-through folder has no node, so its opacity is multiplied into the layer: 128 * 128 /
  // 255 is 64 in whole numbers. An ordinary folder has a node of its own that carries its 128, and
  // the layer keeps 255; multiplying there as well would apply the folder twice.
  struct row {
    const char* kinds;  // end, layer, folder
    int folder_opacity, layer_opacity;
    bool folder_has_node;
    int layer_effective, folder_effective;
  } rows[] = {
      {"ELP", 128, 255, false, 128, 128},
      {"ELF", 128, 255, true, 255, 128},
      {"ELP", 128, 128, false, 64, 128},
      {"ELP", 0, 255, false, 0, 0},
      {"ELF", 255, 100, true, 100, 255},
  };
  for (const row& r : rows) {
    auto pic = new_pic(64, 64);
    auto l = make_list(*pic, r.kinds);
    l[2]->opacity = uint8_t(r.folder_opacity);
    l[1]->opacity = uint8_t(r.layer_opacity);
    pic->rebuild_layer_tree();
    SCOPED_TRACE(std::string(r.kinds) + " " + std::to_string(r.folder_opacity));
    EXPECT_EQ(l[2]->node != nullptr, r.folder_has_node);
    EXPECT_EQ(l[1]->effective_opacity, r.layer_effective);
    EXPECT_EQ(l[2]->effective_opacity, r.folder_effective);
    EXPECT_EQ(l[1]->opacity_table[255], r.layer_effective);
    // Each entry is its index scaled by the effective opacity, rounded down: at 64, entry 128 is
    // 128 * 64 / 255 = 32.
    EXPECT_EQ(l[1]->opacity_table[128], 128 * r.layer_effective / 255);
    // The pass-through layer joins the root's level; else the folder does.
    EXPECT_EQ(layers_of(pic->root->level),
              (std::vector<Layer*>{r.folder_has_node ? l[2] : l[1]}));
  }
}

TEST_F(LayerTreeTest, VisibilityAndClippingPassThroughPassThroughFoldersOnly) {
  auto pic = new_pic(64, 64);
  // bottom: base, then a hidden clipping pass-through folder holding one
  // layer, then an ordinary hidden folder holding one layer.
  auto l = make_list(*pic, "LELPELF");
  Layer *base = l[0], *inner = l[2], *pass = l[3], *deep = l[5], *folder = l[6];
  pass->visible = 0;
  // The flag sits on the folder, but the folder has no node that could clip, so the layer inside
  // has to take it over.
  pass->group_prev = 1;
  folder->visible = 0;
  pic->rebuild_layer_tree();
  EXPECT_FALSE(inner->effective_visible);
  EXPECT_TRUE(inner->effective_group);
  EXPECT_TRUE(deep->effective_visible);  // an ordinary folder does not hand it down
  EXPECT_FALSE(folder->effective_visible);
  // The clipping layer from inside the pass-through folder clips to the base.
  EXPECT_EQ(layers_of(base->node->clipped), (std::vector<Layer*>{inner}));
  EXPECT_EQ(inner->node->target, base->node);
  EXPECT_EQ(layers_of(pic->root->level), (std::vector<Layer*>{base, folder}));
}

TEST_F(LayerTreeTest, ClippingGroups) {
  // level and clipped hold layer indices. In the last row layer 1 clips to 0, layer 2 does not
  // clip and opens a new group, and layer 3 clips to 2, which leaves 0 and 2 on the level. In the
  // first row the flag has nothing below to clip to and is ignored.
  struct row {
    const char* name;
    std::vector<int> clip;  // group_prev per layer, bottom first
    std::vector<int> level;
    std::vector<std::vector<int>> clipped;  // per layer
  } rows[] = {
      {"bottom clipper is a base", {1, 0}, {0, 1}, {{}, {}}},
      {"two clippers join the base", {0, 1, 1}, {0}, {{1, 2}, {}, {}}},
      {"a plain layer starts a new group", {0, 1, 0, 1}, {0, 2}, {{1}, {}, {3}, {}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    auto pic = new_pic(64, 64);
    std::vector<Layer*> l;
    for (size_t i = 0; i < r.clip.size(); i++) {
      l.push_back(add_layer(*pic, "l" + std::to_string(i)));
      l.back()->group_prev = uint8_t(r.clip[i]);
    }
    pic->rebuild_layer_tree();
    std::vector<Layer*> level;
    for (int i : r.level) level.push_back(l[i]);
    EXPECT_EQ(layers_of(pic->root->level), level);
    for (size_t i = 0; i < l.size(); i++) {
      std::vector<Layer*> clipped;
      for (int k : r.clipped[i]) clipped.push_back(l[k]);
      EXPECT_EQ(layers_of(l[i]->node->clipped), clipped) << i;
      // With two clippers in a row, both target the base; the upper one does not target the
      // clipper under it.
      for (Layer* c : clipped) EXPECT_EQ(c->node->target, l[i]->node);
    }
  }
}

TEST_F(LayerTreeTest, ClosedFoldersHideTheirContentsFromTheList) {
  auto pic = new_pic(64, 64);
  auto l = make_list(*pic, "LELCL");
  pic->rebuild_layer_tree();
  // Entry 3 is the closed folder. It stays in the list itself, while its content 2 and its end 1
  // are hidden.
  struct row {
    int index, shown, in_open;
  } rows[] = {{0, 1, 1}, {1, 0, 0}, {2, 0, 0}, {3, 1, 1}, {4, 1, 1}};
  for (const row& r : rows) {
    EXPECT_EQ(l[r.index]->shown, r.shown) << r.index;
    EXPECT_EQ(l[r.index]->in_open_folders, r.in_open) << r.index;
  }
  // The index counts shown layers only, here 0, 3 and 4, so 1 gives entry 3. Out-of-range indices
  // are clamped: -5 gives the first and 99 the last.
  EXPECT_EQ(find_shown_layer(pic.get(), 1), l[3]);
  EXPECT_EQ(find_shown_layer(pic.get(), -5), l[0]);
  EXPECT_EQ(find_shown_layer(pic.get(), 99), l[4]);
  EXPECT_EQ(find_folder_end(pic.get(), l[3]), l[1]);
  EXPECT_EQ(find_folder_end(pic.get(), nullptr), nullptr);
}

TEST_F(LayerTreeTest, AClipGroupFollowsItsLayersAndEndsWhenTheLayerNoLongerClips) {
  auto pic = new_pic(64, 64);
  Layer* base = add_layer(*pic, "base");
  Layer* over = add_layer(*pic, "over");
  over->group_prev = 1;
  // Greys, which both editions keep as they are.
  put_pixel(base, 1, 1, 10, 10, 10, 255);
  put_pixel(over, 1, 1, 200, 200, 200, 255);
  put_pixel(over, 2, 2, 60, 60, 60, 255);  // nothing of the base under it
  pic->rebuild_layer_tree();
  pic->recompose_tile(0, 0, 3);
  auto flat = [&](int x, int y) {
    const Rgb c = pic->get_flat_pixel(x, y);
    return std::vector<int>{c.r, c.g, c.b};
  };
  const std::vector<int> paper = flat(3, 3);
  EXPECT_EQ(flat(1, 1), (std::vector<int>{200, 200, 200}));
  EXPECT_EQ(flat(2, 2), paper);
  // A change to the clipped layer alone reaches the composite.
  put_pixel(over, 1, 1, 90, 90, 90, 255);
  // Only the upper layer is marked, although the group hangs on base's node; the group's result
  // must be made anew all the same.
  pic->mark_layer_tile(over, 0, 0);
  pic->recompose_tile(0, 0, 3);
  EXPECT_EQ(flat(1, 1), (std::vector<int>{90, 90, 90}));
  over->group_prev = 0;
  // The flag alone changes nothing in the tree; the rebuild moves over from base's clipped list to
  // the root's level, and its pixel at (2, 2) then shows.
  pic->rebuild_layer_tree();
  pic->recompose_tile(0, 0, 3);
  EXPECT_EQ(flat(2, 2), (std::vector<int>{60, 60, 60}));
}

// Writes each event as one line of text, so a test can compare content, order and number of events
// at once. layer must not be null; previous may be and is written as a dash.
struct recording_listener : PicListener {
  recording_listener() : PicListener("record") {}
  void layer_added(Layer* layer) override { log.push_back("added " + layer->name); }
  void current_layer_changed(Layer* layer, Layer* previous) override {
    log.push_back("current " + layer->name + " from " + (previous ? previous->name : "-"));
  }
  void item_value_changed(Layer* layer) override { log.push_back("item " + layer->name); }
  std::vector<std::string> log;
};

TEST_F(LayerTreeTest, NewLayerAndFolderRebuildTellAndPush) {
  flags->ui_language_english = 1;
  auto pic = new_pic(64, 64);
  recording_listener listener;
  pic->add_listener(&listener);
  Layer* first = pic->new_layer(0);
  EXPECT_EQ(first->name, "layer1");
  EXPECT_EQ(pic->current_layer, nullptr);  // a new layer does not become current
  ASSERT_NE(first->node, nullptr);
  auto* record = undo_record_as<UndoNewLayer>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->layer, first);

  // Adds two entries, the end at index 1 and the folder above it at 2, so the count goes from 1 to
  // 3.
  Layer* folder = new_folder(pic.get(), 1);
  ASSERT_EQ(pic->get_layer_count(), 3);
  EXPECT_EQ(pic->get_layer(2), folder);
  EXPECT_EQ(pic->get_layer(1)->name, "</Layer group>");
  EXPECT_TRUE(pic->get_layer(1)->is_folder_end());
  EXPECT_EQ(folder->name, "group1");
  EXPECT_TRUE(folder->pass_through);  // the default mode
  EXPECT_EQ(folder->blend_key, blend_key("pass"));
  auto* record2 = undo_record_as<UndoNewLayer2>(pic->undo_stack.back());
  ASSERT_NE(record2, nullptr);
  EXPECT_EQ(record2->layers.size(), 2);
  EXPECT_EQ(listener.log, (std::vector<std::string>{"added layer1", "added group1"}));

  pic->set_item_value(folder, layer_kind_closed_folder);
  EXPECT_TRUE(folder->is_close_folder());
  EXPECT_EQ(listener.log.back(), "item group1");
  // The listener is declared after the picture and so destroyed first; it has to be taken out
  // while it still exists.
  pic->remove_listener(&listener);
}

TEST_F(LayerTreeTest, FolderModeComesFromTheBinarySettings) {
  auto* config = services.add(std::make_unique<c_kvconfig>());
  struct row {
    const char* value;
    bool pass;
  } rows[] = {{"pass", true}, {"通過", true}, {"norm", false}, {"", false}};
  for (const row& r : rows) {
    // The settings object stays the same while its value changes between rows, so the value has to
    // be read when a folder is made and not kept from the first.
    config->set("layer_folder_default_layer_mode", r.value);
    auto pic = new_pic(64, 64);
    Layer* folder = new_folder(pic.get(), 0);
    EXPECT_EQ(folder->pass_through != 0, r.pass) << r.value;
    EXPECT_EQ(folder->blend_key == blend_key("pass"), r.pass) << r.value;
    EXPECT_EQ(folder->node != nullptr, !r.pass) << r.value;
  }
}

TEST_F(LayerTreeTest, CurrentLayerIsRefusedDuringAnOperationAndForStrangers) {
  auto pic = new_pic(64, 64);
  Layer* a = add_layer(*pic, "a");
  Layer* b = add_layer(*pic, "b");
  recording_listener listener;
  pic->add_listener(&listener);
  pic->set_current_layer(a);
  EXPECT_EQ(pic->get_current_layer(), a);
  pic->set_current_layer(a);  // already current: nothing told
  // A non-zero operation id stands for a running operation. The request for b is dropped and not
  // carried out later: the log below names b as current once.
  pic->operation_id = 2;
  pic->set_current_layer(b);
  EXPECT_EQ(pic->get_current_layer(), a);
  pic->operation_id = 0;
  auto other = new_pic(64, 64);
  Layer* stranger = add_layer(*other, "s");
  pic->set_current_layer(stranger);
  EXPECT_EQ(pic->get_current_layer(), a);
  pic->set_current_layer(b);
  // Two lines for five calls: the repeat, the call during the operation and the stranger are all
  // silent.
  EXPECT_EQ(listener.log, (std::vector<std::string>{"current a from -", "current b from a"}));

  pic->set_sub_current_layer(stranger);
  EXPECT_EQ(pic->get_sub_current_layer(), nullptr);  // not in the list
  pic->set_sub_current_layer(a);
  EXPECT_EQ(pic->get_sub_current_layer(), a);
  pic->remove_listener(&listener);
}

TEST_F(LayerTreeTest, AfterAStructureChangeTheOrderIsFixed) {
  auto pic = new_pic(64, 64);
  Layer* a = add_layer(*pic, "a");
  put_pixel(a, 1, 1, 0, 0, 0, 255);
  pic->rebuild_layer_tree();
  // Without this the dirty flag tested at the end could be left over from the setup.
  recompose_all_marks(*pic);
  Layer* b = add_layer(*pic, "b");
  put_pixel(b, 2, 2, 0, 0, 0, 255);
  std::vector<std::string> order;
  const int counter = pic->get_tile_counter(0, 0);
  // Both callbacks write to one list, so the result shows the whole order: rebuild and mark, then
  // listeners, then plug-ins. Listeners may therefore use b's node at once.
  pic->after_structure_change(
      b,
      [&] {
        // The tree is new and the tile marked before anyone hears of it.
        order.push_back(b->node ? "listeners after rebuild" : "listeners before rebuild");
        if (pic->get_tile_counter(0, 0) != counter) order.push_back("marked");
      },
      [&] { order.push_back("plug-ins"); });
  EXPECT_EQ(order, (std::vector<std::string>{"listeners after rebuild", "marked", "plug-ins"}));
  EXPECT_EQ(pic->get_tile_info(0, 0)->dirty, 1);
}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

struct command_watch : c_command_watcher {
  void next_command(int id, c_command_watcher* object) override {
    heard.push_back(id);
    objects.push_back(object);
  }
  std::vector<int> heard;
  std::vector<c_command_watcher*> objects;
};

TEST_F(LayerTreeTest, TheRememberedCommandObjectHearsTheNextCommandOnce) {
  auto pic = new_pic(64, 64);
  command_watch first, second;
  pic->set_command(36900, &first);
  pic->set_command(0, nullptr);  // 0 tells nobody and forgets the object
  EXPECT_TRUE(first.heard.empty());
  pic->set_command(36900, &first);
  // first is remembered from the call before, so it is told 36901 and &second; then second takes
  // its place. The 5 below goes to second alone.
  pic->set_command(36901, &second);
  EXPECT_EQ(first.heard, (std::vector<int>{36901}));
  EXPECT_EQ(first.objects, (std::vector<c_command_watcher*>{&second}));
  // A null object leaves nobody remembered, so the picture holds no pointer to the watchers when
  // they are destroyed ahead of it.
  pic->set_command(5, nullptr);
  EXPECT_EQ(second.heard, (std::vector<int>{5}));
  EXPECT_EQ(first.heard.size(), 1u);
  EXPECT_EQ(pic->command_id, 5);
  EXPECT_EQ(pic->command_object, nullptr);
}

}  // namespace
}  // namespace paint

// Layer structure edits with undo: moves, deletions, duplicates, mirrors and
// merging down.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "picture/image_object.h"
#include "picture/layer_edit.h"
#include "picture/undo/layer_struct_records.h"
#include "picture/ports/mode_flags.h"
#include "picture/ports/plugin_notify.h"
#include "picture/tree/layer_tree.h"
#include "raster/blend/blend_key.h"
#include "undo_fixture.h"

namespace paint {
namespace {

class LayerStructTest : public UndoTest {
protected:
  // Layers from the bottom up; "[" opens a folder (its folder layer is named
  // after the rest of the text) and "]" is a folder end. The list is given
  // bottom first, so a folder's end comes before its folder layer.
  std::unique_ptr<Pic> build(const std::vector<std::string>& names, int w = 100, int h = 70) {
    auto pic = new_pic(w, h);
    for (const std::string& n : names) {
      if (n == "]") {
        add_layer(*pic, folder_end_name)->kind = layer_kind_folder_end;
      } else if (n[0] == '[') {
        add_layer(*pic, n.substr(1))->kind = layer_kind_open_folder;
      } else {
        add_layer(*pic, n);
      }
    }
    pic->rebuild_layer_tree();
    pic->current_layer = pic->get_layer(0);
    return pic;
  }

  static std::string order(Pic& pic) {
    std::string out;
    for (int i = 0; i < pic.get_layer_count(); i++) {
      Layer* l = pic.get_layer(i);
      out += l->is_folder_end() ? "]" : l->is_folder() ? "[" + l->name : l->name;
      if (i + 1 < pic.get_layer_count()) out += " ";
    }
    return out;
  }
};

TEST_F(LayerStructTest, MovingLayersClampsAndKeepsOneRecordForARun) {
  auto pic = build({"a", "b", "c", "d"});
  Layer* a = pic->get_layer(0);
  c_layer_edit& edit = pic->layer_edit;
  edit.move_layer(a, 0);
  EXPECT_EQ(pic->undo_stack.size(), 1);
  edit.move_layer(a, 99);
  EXPECT_EQ(order(*pic), "b c d a");
  edit.move_layer(a, -5);
  EXPECT_EQ(order(*pic), "a b c d");
  edit.move_layer(a, 2);
  EXPECT_EQ(order(*pic), "b c a d");
  ASSERT_EQ(pic->undo_stack.size(), 2);  // one UndoMoveLayer for the run
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoMoveLayer::record_kind);
  pic->undo();
  EXPECT_EQ(order(*pic), "a b c d");
  pic->redo();
  EXPECT_EQ(order(*pic), "b c a d");

  // move_before / move_after land directly below / above the other layer.
  Layer* d = pic->get_layer(3);
  Layer* b = pic->get_layer(0);
  a->move_before(d);
  EXPECT_EQ(order(*pic), "b c a d");
  d->move_before(b);
  EXPECT_EQ(order(*pic), "d b c a");
  d->move_after(b);
  EXPECT_EQ(order(*pic), "b d c a");
}

TEST_F(LayerStructTest, AFolderMovesWithItsRunAndBack) {
  // Folder f at 6 with three layers inside and its end at 2.
  auto pic = build({"x", "y", "]", "p", "q", "r", "[f", "s", "t", "u"});
  Layer* f = pic->get_layer(6);
  const std::string before = order(*pic);
  pic->layer_edit.move_layer(f, 4);  // inside its own run: refused
  pic->layer_edit.move_layer(f, 2);
  EXPECT_EQ(order(*pic), before);
  EXPECT_EQ(pic->undo_stack.size(), 1);

  pic->layer_edit.move_layer(f, 9);
  EXPECT_EQ(order(*pic), "x y s t u ] p q r [f");
  EXPECT_EQ(pic->index_of_layer(f), 9);
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoMoveFolder::record_kind);
  pic->undo();
  EXPECT_EQ(order(*pic), before);
  pic->redo();
  EXPECT_EQ(order(*pic), "x y s t u ] p q r [f");
  pic->undo();

  pic->layer_edit.move_layer(f, 0);  // down: the end layer lands at 0
  EXPECT_EQ(order(*pic), "] p q r [f x y s t u");
  pic->undo();
  EXPECT_EQ(order(*pic), before);

  // A lone end layer never moves: its folder would lose its end.
  Layer* end = pic->get_layer(2);
  pic->layer_edit.move_layer(end, 8);
  end->move_after(pic->get_layer(9));
  EXPECT_EQ(order(*pic), before);
}

TEST_F(LayerStructTest, DeletingLayersAndFolders) {
  auto pic = build({"a", "]", "p", "[f", "b"});
  Layer* f = pic->get_layer(3);
  Layer* p = pic->get_layer(2);
  c_layer_edit& edit = pic->layer_edit;
  EXPECT_FALSE(edit.can_delete(pic->get_layer(1)));  // an end layer alone
  EXPECT_FALSE(edit.can_delete(nullptr));
  EXPECT_TRUE(edit.can_delete(f));

  pic->set_current_layer(p);
  ASSERT_EQ(pic->current_layer, p);
  edit.delete_layer(f);
  EXPECT_EQ(order(*pic), "a b");
  // The search starts where the run's end was: the layer now there.
  EXPECT_EQ(pic->current_layer, pic->get_layer(1));
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoDelLayer2::record_kind);
  pic->undo();
  EXPECT_EQ(order(*pic), "a ] p [f b");
  EXPECT_EQ(pic->get_layer(3), f);  // the same objects come back
  EXPECT_EQ(pic->current_layer, p);
  pic->redo();
  EXPECT_EQ(order(*pic), "a b");
  pic->undo();

  Layer* b = pic->get_layer(4);
  edit.delete_layer(b);
  EXPECT_EQ(order(*pic), "a ] p [f");
  pic->undo();
  EXPECT_EQ(pic->get_layer(4), b);
  EXPECT_EQ(pic->current_layer, b);

  // A folder spanning the whole list, and the only layer, stay.
  auto whole = build({"]", "p", "[f"});
  EXPECT_FALSE(whole->layer_edit.can_delete(whole->get_layer(2)));
  EXPECT_EQ(whole->layer_edit.apply_delete(whole->get_layer(2)), nullptr);
  auto single = build({"a"});
  single->layer_edit.delete_layer(single->get_layer(0));
  EXPECT_EQ(single->get_layer_count(), 1);
}

TEST_F(LayerStructTest, DuplicatesOfLayersAndOfTheVisiblePartOfAFolder) {
  flags->ui_language_english = 1;
  auto pic = build({"base", "top"});
  Layer* base = pic->get_layer(0);
  base->opacity = 77;
  base->blend_key = blend_keys::mul;
  base->group_prev = 1;
  put_pixel(base, 70, 5, 1, 2, 3, 200);
  Layer* copy = pic->layer_edit.duplicate_layer(base);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(pic->index_of_layer(copy), 1);
  EXPECT_EQ(copy->name, "base copy");
  EXPECT_EQ(pic->current_layer, copy);
  EXPECT_EQ(copy->opacity, 77);
  EXPECT_EQ(copy->blend_key, blend_keys::mul);
  EXPECT_EQ(copy->group_prev, 1);
  unsigned char px[4];
  copy->get_pixel(px, 70, 5);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{1, 2, 3, 200}));
  pic->undo();
  EXPECT_EQ(order(*pic), "base top");
  EXPECT_EQ(pic->current_layer, base);

  // Folder f holds a hidden layer h, a hidden sub-folder g with k, and v.
  auto folders = build({"a", "]", "h", "]", "k", "[g", "v", "[f"});
  folders->get_layer(2)->visible = 0;
  folders->get_layer(5)->visible = 0;
  folders->rebuild_layer_tree();
  folders->layer_edit.duplicate_folder(folders->get_layer(7), 1);
  EXPECT_EQ(order(*folders), "a ] h ] k [g v [f ] v [f copy");
  EXPECT_EQ(folders->undo_stack.back()->kind, 36);
  folders->undo();
  EXPECT_EQ(order(*folders), "a ] h ] k [g v [f");
  folders->layer_edit.duplicate_folder(folders->get_layer(7), 0);
  EXPECT_EQ(order(*folders), "a ] h ] k [g v [f ] h ] k [g v [f copy");

  // A hidden folder has no visible part: copying it changes nothing and
  // leaves the history (and what undo would take back) as it was.
  folders->get_layer(7)->visible = 0;
  folders->rebuild_layer_tree();
  const int records = folders->undo_stack.size();
  std::vector<std::string> log;
  logging_listener listener("l", &log);
  folders->add_listener(&listener);
  folders->layer_edit.duplicate_folder(folders->get_layer(7), 1);
  folders->remove_listener(&listener);
  EXPECT_EQ(order(*folders), "a ] h ] k [g v [f ] h ] k [g v [f copy");
  EXPECT_EQ(folders->undo_stack.size(), records);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(folders->layer_edit.apply_duplicate_folder(folders->get_layer(7), 1), nullptr);
  EXPECT_NE(folders->undo(), 0);
  EXPECT_EQ(order(*folders), "a ] h ] k [g v [f");
}

TEST_F(LayerStructTest, MirroringTwiceIsTheIdentityAtOddWidths) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical);
    auto pic = build({"a"}, 100, 70);
    Layer* a = pic->get_layer(0);
    put_pixel(a, 0, 0, 10, 0, 0, 255);
    put_pixel(a, 99, 69, 20, 0, 0, 255);
    put_pixel(a, 3, 40, 30, 0, 0, 128);
    const auto before = snapshot(*pic);
    (vertical ? vreverse_layer : hreverse_layer)(pic.get(), a);
    unsigned char px[4];
    if (vertical) {
      a->get_pixel(px, 0, 69);
      EXPECT_EQ(px[0], 10);
      a->get_pixel(px, 3, 29);
      EXPECT_EQ(px[0], 30);
    } else {
      a->get_pixel(px, 99, 0);  // leftmost and rightmost canvas pixels exchange
      EXPECT_EQ(px[0], 10);
      a->get_pixel(px, 96, 40);
      EXPECT_EQ(px[0], 30);
    }
    EXPECT_NE(snapshot(*pic), before);
    pic->undo();
    EXPECT_EQ(snapshot(*pic), before);
    pic->redo();
    (vertical ? vreverse_layer : hreverse_layer)(pic.get(), a);
    EXPECT_EQ(snapshot(*pic), before);
  }
}

// The merge written out for one pixel in normal mode: both alphas through
// their layers' opacities, then straight-alpha "over".
void reference_over(const uint8_t* under, const uint8_t* over, int under_opacity, int over_opacity,
                    uint8_t* out) {
  const int a = under[3] * under_opacity / 255;  // alpha tables truncate
  const int b = over[3] * over_opacity / 255;
  if (b == 0) {
    for (int c = 0; c < 3; c++) out[c] = under[c];
    out[3] = uint8_t(a);
    return;
  }
  const int l = 255 * a + 255 * b - a * b;
  for (int c = 0; c < 3; c++)
    out[c] = uint8_t((b * (a * over[c] + (255 - a) * over[c]) + under[c] * (255 * a - a * b)) / l);
  out[3] = uint8_t((l * 257 + 255) >> 16);
}

TEST_F(LayerStructTest, MergeDownEqualsTheReferenceAndUndoIsExact) {
  auto pic = build({"low", "up", "top"}, 100, 70);
  Layer* low = pic->get_layer(0);
  Layer* up = pic->get_layer(1);
  // Pixels in both layers, only in one, and a tile only the upper layer has.
  put_pixel(low, 5, 5, 200, 100, 50, 255);
  put_pixel(up, 5, 5, 10, 20, 30, 128);
  put_pixel(low, 6, 5, 90, 90, 90, 100);
  put_pixel(up, 7, 5, 40, 50, 60, 255);
  put_pixel(up, 80, 60, 1, 2, 3, 77);
  pic->layer_edit.set_opacity(low, 200);
  pic->layer_edit.set_opacity(up, 150);
  pic->clear_undo_history();
  const auto before = snapshot(*pic);
  uint8_t expect[4][4];
  const int xs[4] = {5, 6, 7, 80}, ys[4] = {5, 5, 5, 60};
  for (int i = 0; i < 4; i++) {
    uint8_t l[4], u[4];
    low->get_pixel(l, xs[i], ys[i]);
    up->get_pixel(u, xs[i], ys[i]);
    // get_pixel gives R, G, B, A; the reference works on any channel order.
    if (l[3] == 0) l[0] = l[1] = l[2] = 0;
    reference_over(l, u, 200, 150, expect[i]);
  }

  ASSERT_TRUE(pic->layer_edit.can_merge_down(up));
  pic->layer_edit.merge_down(up);
  EXPECT_EQ(order(*pic), "low top");
  EXPECT_EQ(low->opacity, 255);
  EXPECT_EQ(pic->current_layer, low);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    uint8_t m[4];
    low->get_pixel(m, xs[i], ys[i]);
    for (int c = 0; c < 4; c++) EXPECT_NEAR(m[c], expect[i][c], c == 3 ? 0 : 1) << c;
  }
  // The opacity record, then the merge record.
  ASSERT_EQ(pic->undo_stack.size(), 3);
  EXPECT_EQ(pic->undo_stack[1]->kind, UndoLayerOpacity::record_kind);
  EXPECT_EQ(pic->undo_stack[2]->kind, UndoMergeDown::record_kind);
  pic->undo();
  EXPECT_EQ(order(*pic), "low up top");
  EXPECT_EQ(pic->get_layer(1), up);
  EXPECT_EQ(snapshot(*pic), before);
  EXPECT_EQ(low->opacity, 200);
  pic->redo();
  EXPECT_EQ(order(*pic), "low top");
  pic->undo();
  EXPECT_EQ(snapshot(*pic), before);
}

// Once the undo limit has trimmed the opacity record under a merge, undoing
// and redoing the merge must still restore the opacity without a push of its
// own: a push would empty the redo stack in the middle of the undo.
TEST_F(LayerStructTest, AMergeWhoseOpacityRecordWasTrimmedUndoesAndRedoesWithoutLosingRedo) {
  auto pic = build({"low", "up"}, 100, 70);
  Layer* low = pic->get_layer(0);
  Layer* up = pic->get_layer(1);
  put_pixel(low, 5, 5, 200, 100, 50, 255);
  put_pixel(up, 5, 5, 10, 20, 30, 128);
  pic->layer_edit.set_opacity(low, 100);
  pic->clear_undo_history();
  settings->undo_limit = 3;
  pic->layer_edit.merge_down(up);
  const auto merged = snapshot(*pic);
  for (int i = 0; i < 3; i++) edit(*pic, {0, 30 + i, 30, 4, 4, 9, 9, 9, 255});
  ASSERT_EQ(pic->undo_stack.size(), 4);  // the merge record is the oldest left
  ASSERT_EQ(pic->undo_stack[0]->kind, UndoMergeDown::record_kind);
  const auto last = snapshot(*pic);

  for (int i = 0; i < 4; i++) pic->undo();
  EXPECT_EQ(pic->undo_stack.size(), 0);
  EXPECT_EQ(pic->redo_stack.size(), 4);
  EXPECT_EQ(low->opacity, 100);
  EXPECT_EQ(order(*pic), "low up");

  EXPECT_EQ(pic->redo(), RedoMergeDown::record_kind);
  EXPECT_EQ(snapshot(*pic), merged);
  EXPECT_EQ(pic->undo_stack.size(), 1);
  EXPECT_EQ(pic->redo_stack.size(), 3);
  for (int i = 0; i < 3; i++) pic->redo();
  EXPECT_EQ(snapshot(*pic), last);
}

// The layer the listeners and the plug-ins were last told is current.
struct current_layer_ears : PicListener, c_plugin_events {
  current_layer_ears() : PicListener("ears") {}
  void current_layer_changed(Layer* layer, Layer*) override { told = layer; }
  void current_layer_changed(int new_id, int) override { plugin_told = new_id; }
  Layer* told = nullptr;
  int plugin_told = -1;
};

// Every structure edit that changes the current layer, and its undo and redo,
// end by telling which layer is current after them, also where the layer the
// edit or its undo chose is one listeners have not heard of yet, or where the
// layer current before has left the list.
TEST_F(LayerStructTest, UndoAndRedoOfEveryStructureEditTellTheLayerCurrentAfterThem) {
  struct row {
    const char* what;
    int current;  // index of the current layer before the edit
    std::function<void(Pic&)> edit;
  };
  const std::vector<row> rows = {
      {"new layer", 0, [](Pic& p) { p.set_current_layer(p.new_layer(1)); }},
      {"new folder", 5, [](Pic& p) { p.set_current_layer(new_folder(&p, 6)); }},
      {"paste as layer", 0,
       [](Pic& p) {
         ClipObject clip(&p);
         p.paste_as_layer(&clip);
       }},
      {"duplicate layer", 0, [](Pic& p) { p.layer_edit.duplicate_layer(p.get_layer(0)); }},
      {"duplicate folder", 4, [](Pic& p) { p.layer_edit.duplicate_folder(p.get_layer(4), 0); }},
      {"delete the current layer", 5, [](Pic& p) { p.layer_edit.delete_layer(p.get_layer(5)); }},
      {"delete the folder holding the current layer", 3,
       [](Pic& p) { p.layer_edit.delete_layer(p.get_layer(4)); }},
      {"merge down", 1, [](Pic& p) { p.layer_edit.merge_down(p.get_layer(1)); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    auto pic = build({"a", "c", "]", "p", "[f", "b"});
    pic->get_layer(0)->preserve_transparency = 1;
    auto* ears = static_cast<current_layer_ears*>(
        services.add<c_plugin_events>(std::make_unique<current_layer_ears>()));
    pic->add_listener(ears);
    pic->current_layer = nullptr;
    pic->set_current_layer(pic->get_layer(r.current));
    ASSERT_EQ(ears->told, pic->get_layer(r.current));
    r.edit(*pic);
    ASSERT_GT(pic->undo_stack.size(), 1);
    for (const char* step : {"edit", "undo", "redo", "undo again"}) {
      SCOPED_TRACE(step);
      if (step[0] == 'u') {
        ASSERT_NE(pic->undo(), 0);
      } else if (step[0] == 'r') {
        ASSERT_NE(pic->redo(), 0);
      }
      ASSERT_NE(pic->current_layer, nullptr);
      EXPECT_GE(pic->index_of_layer(pic->current_layer), 0);
      EXPECT_EQ(ears->told, pic->current_layer) << "told " << (ears->told ? ears->told->name : "none")
                                                << ", current " << pic->current_layer->name;
      EXPECT_EQ(ears->plugin_told, plugin_layer_id(pic->current_layer));
    }
    pic->remove_listener(ears);
    services.remove<c_plugin_events>();
  }
}

TEST_F(LayerStructTest, MergeDownIsRefusedWhereItWouldBreakTheLayers) {
  auto pic = build({"a", "]", "p", "[f", "b", "c"});
  c_layer_edit& edit = pic->layer_edit;
  EXPECT_FALSE(edit.can_merge_down(pic->get_layer(0)));  // nothing below
  EXPECT_FALSE(edit.can_merge_down(pic->get_layer(2)));  // into a folder end
  EXPECT_FALSE(edit.can_merge_down(pic->get_layer(1)));  // a folder end itself
  EXPECT_EQ(edit.apply_merge_down(pic->get_layer(2)), nullptr);
  EXPECT_EQ(edit.apply_merge_down(pic->get_layer(1)), nullptr);
  EXPECT_FALSE(edit.can_merge_down(pic->get_layer(4)));  // onto a folder
  pic->get_layer(4)->visible = 0;
  EXPECT_FALSE(edit.can_merge_down(pic->get_layer(5)));  // onto a hidden layer
  pic->get_layer(4)->visible = 1;
  EXPECT_TRUE(edit.can_merge_down(pic->get_layer(5)));
  pic->get_layer(4)->pixel_kind = pixel_kind_8bit;
  EXPECT_FALSE(edit.can_merge_down(pic->get_layer(5)));
}

}  // namespace
}  // namespace paint

// The undo stack: the limit and the sentinel, the saved marker, undo and redo
// of paint records and sets, listeners, idle packing and blend-mode names.
#include <algorithm>
#include <string>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "picture/blend_funcs.h"
#include "picture/blend_mode_names.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"
#include "raster/blend/blend_key.h"
#include "undo_fixture.h"

namespace paint {
namespace {

// A record that only counts its deletion.
class counted_record : public UndoData {
public:
  static constexpr uint8_t record_kind = 13;  // a number without a class
  explicit counted_record(int* deleted) : deleted(deleted) { kind = record_kind; }
  ~counted_record() override { ++*deleted; }
  int* deleted;
};

std::vector<int> kinds(const ptrvector<UndoData>& stack) {
  std::vector<int> out;
  for (int i = 0; i < stack.size(); i++) out.push_back(stack[i]->kind);
  return out;
}

TEST_F(UndoTest, LimitTrimsBeforeAppendingAndDropsTheSentinelFirst) {
  auto pic = new_pic(64, 64);
  int deleted = 0;
  for (int i = 0; i < 10; i++) pic->push_undo(new counted_record(&deleted));
  ASSERT_EQ(pic->undo_stack.size(), 11);  // the sentinel and ten records
  EXPECT_EQ(pic->undo_stack[0]->kind, 0);
  EXPECT_EQ(deleted, 0);

  pic->push_undo(new counted_record(&deleted));
  ASSERT_EQ(pic->undo_stack.size(), 11);
  EXPECT_NE(pic->undo_stack[0]->kind, 0);  // the sentinel went first
  EXPECT_EQ(deleted, 0);
  pic->push_undo(new counted_record(&deleted));
  EXPECT_EQ(pic->undo_stack.size(), 11);
  EXPECT_EQ(deleted, 1);

  settings->undo_limit = 5;
  pic->push_undo(new counted_record(&deleted));
  EXPECT_EQ(pic->undo_stack.size(), 6);  // limit + 1
  EXPECT_EQ(deleted, 7);
  pic->push_undo(nullptr);  // ignored
  EXPECT_EQ(pic->undo_stack.size(), 6);
  pic.reset();
  EXPECT_EQ(deleted, 13);
}

TEST_F(UndoTest, UndoingEverythingAfterTheSentinelWasTrimmedNeverCountsAsUnchanged) {
  auto pic = new_pic(64, 64);
  add_layer(*pic, "a");
  for (int i = 0; i < 12; i++) edit(*pic, {0, i, 0, 1, 1, 200, 200, 200, 255});
  EXPECT_FALSE(pic->is_unchanged());
  int steps = 0;
  while (pic->undo() != 0) steps++;
  EXPECT_EQ(steps, 11);
  EXPECT_TRUE(pic->undo_stack.empty());
  EXPECT_FALSE(pic->is_unchanged());
  EXPECT_FALSE(pic->can_undo());
  unsigned char px[4];
  pic->get_layer(0)->get_pixel(px, 0, 0);  // the first edit was trimmed, so it stays
  EXPECT_EQ(px[0], 200);
  pic->get_layer(0)->get_pixel(px, 1, 0);
  EXPECT_EQ(px[3], 0);
}

// One step of a saved-marker sequence and the flags after it.
struct marker_step {
  char action;  // e edit, s save, u undo, r redo, c clear the history
  int result;   // what undo or redo returns
  bool unchanged, can_undo, can_redo;
};

TEST_F(UndoTest, SavedMarkerSequences) {
  const std::vector<std::vector<marker_step>> sequences = {
      // A new picture counts as unchanged; an edit changes it; undo returns to
      // the sentinel.
      {{'e', 0, false, true, false}, {'u', 5, true, false, true}, {'r', 5, false, true, false}},
      // Save, undo, redo: the marker goes to the redo stack and comes back on top.
      {{'e', 0, false, true, false},
       {'e', 0, false, true, false},
       {'s', 0, true, true, false},
       {'e', 0, false, true, false},
       {'u', 5, true, true, true},
       {'u', 5, false, true, true},
       {'r', 5, true, true, true},
       {'r', 5, false, true, false},
       {'u', 5, true, true, true}},
      // Only the marker lies above the sentinel: undo moves it and returns 0.
      {{'s', 0, true, true, false}, {'u', 0, true, false, true}, {'r', 0, true, true, false}},
      // Saving keeps the redo stack; an edit after undoing past the save loses
      // the marker for good.
      {{'e', 0, false, true, false},
       {'e', 0, false, true, false},
       {'e', 0, false, true, false},
       {'u', 5, false, true, true},
       {'s', 0, true, true, true},
       {'r', 5, false, true, false},
       {'u', 5, true, true, true},
       {'u', 5, false, true, true},
       {'e', 0, false, true, false},
       {'u', 5, false, true, true},
       {'r', 5, false, true, false}},
      // Saved after a change, the picture undone to the bottom differs from
      // the file: only the marker counts then.
      {{'e', 0, false, true, false},
       {'s', 0, true, true, false},
       {'u', 5, false, false, true},
       {'r', 5, true, true, false}},
      // Saved again after a change: the first save's marker marks what the
      // file no longer holds.
      {{'e', 0, false, true, false},
       {'s', 0, true, true, false},
       {'e', 0, false, true, false},
       {'s', 0, true, true, false},
       {'u', 5, false, true, true},
       {'u', 5, false, false, true},
       {'r', 5, false, true, true},
       {'r', 5, true, true, false}},
      // Saved in the state at the bottom (an edit undone): the bottom counts
      // as saved.
      {{'e', 0, false, true, false},
       {'u', 5, true, false, true},
       {'s', 0, true, true, true},
       {'r', 5, false, true, false},
       {'u', 5, true, true, true}},
      // Clearing the history keeps unsaved changes unsaved, through later
      // edits undone, until the next save.
      {{'e', 0, false, true, false},
       {'c', 0, false, false, false},
       {'e', 0, false, true, false},
       {'u', 5, false, false, true},
       {'s', 0, true, true, true},
       {'r', 5, false, true, false},
       {'u', 5, true, true, true}},
      // Clearing the history of a saved or a new picture keeps it unchanged.
      {{'c', 0, true, false, false},
       {'e', 0, false, true, false},
       {'s', 0, true, true, false},
       {'c', 0, true, false, false},
       {'e', 0, false, true, false},
       {'u', 5, true, false, true}},
  };
  for (size_t n = 0; n < sequences.size(); n++) {
    auto pic = new_pic(64, 64);
    add_layer(*pic, "a");
    int i = 0;
    for (const marker_step& step : sequences[n]) {
      SCOPED_TRACE("sequence " + std::to_string(n) + " step " + std::to_string(i++));
      switch (step.action) {
        case 'e': edit(*pic, {0, 0, 0, 2, 2, 1, 2, 3, 255}); break;
        case 's': pic->push_saved_marker(); break;
        case 'u': EXPECT_EQ(pic->undo(), step.result); break;
        case 'r': EXPECT_EQ(pic->redo(), step.result); break;
        case 'c': pic->clear_undo_history(); break;
      }
      EXPECT_EQ(pic->is_unchanged(), step.unchanged);
      EXPECT_EQ(pic_is_saved(pic.get()), step.unchanged);
      EXPECT_EQ(is_picture_unchanged(pic.get()), step.unchanged);
      EXPECT_EQ(pic->can_undo(), step.can_undo);
      EXPECT_EQ(pic->can_redo(), step.can_redo);
    }
  }
  EXPECT_FALSE(pic_is_saved(nullptr));
}

TEST_F(UndoTest, PushingTheMarkerKeepsRedoAndOtherRecordsClearIt) {
  auto pic = new_pic(64, 64);
  add_layer(*pic, "a");
  edit(*pic, {0, 0, 0, 1, 1, 9, 9, 9, 255});
  edit(*pic, {0, 0, 0, 1, 1, 8, 8, 8, 255});
  EXPECT_EQ(pic->undo(), 5);
  pic->push_saved_marker();
  EXPECT_EQ(pic->redo_stack.size(), 1);
  edit(*pic, {0, 1, 0, 1, 1, 7, 7, 7, 255});
  EXPECT_TRUE(pic->redo_stack.empty());
}

TEST_F(UndoTest, UndoRedoRestorePixelsAndMasksByMovingBlocks) {
  auto pic = new_pic(150, 70);
  add_mask(add_layer(*pic, "a"));
  paint(*pic, {0, 0, 0, 150, 70, 10, 20, 30, 255});
  auto before = snapshot(*pic);
  const uint8_t* block = pic->get_layer(0)->get_tile(1, 0)->data;

  edit(*pic, {0, 60, 10, 30, 50, 200, 100, 50, 128});
  edit(*pic, {0, 0, 0, 70, 70, 0, 0, 0, 90, true});
  auto after = snapshot(*pic);
  ASSERT_NE(before, after);

  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), before);
  // The saved block itself came back: nothing was copied on the way.
  EXPECT_EQ(pic->get_layer(0)->get_tile(1, 0)->data, block);
  EXPECT_EQ(pic->tiles_info->at(1, 0).dirty, 1);
  EXPECT_EQ(pic->redo(), 5);
  EXPECT_EQ(pic->redo(), 5);
  EXPECT_EQ(snapshot(*pic), after);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(pic->undo(), 5);
  EXPECT_EQ(snapshot(*pic), before);
}

TEST_F(UndoTest, SetsUndoTheirMembersNewestFirstAndTheInverseRedoesThem) {
  auto pic = new_pic(64, 64);
  add_layer(*pic, "a");
  auto before = snapshot(*pic);
  // Two overlapping edits in one step: undone in the wrong order, the first
  // edit's colour would remain.
  rect_edit first{0, 0, 0, 10, 10, 50, 50, 50, 255};
  rect_edit second{0, 5, 5, 10, 10, 90, 90, 90, 255};
  auto set = std::make_unique<UndoSet>();
  auto r1 = save_tiles(*pic, first);
  paint(*pic, first);
  set->records.push_back(r1.release());
  auto r2 = save_tiles(*pic, second);
  paint(*pic, second);
  set->records.push_back(r2.release());
  pic->push_undo(set.release());
  auto after = snapshot(*pic);

  EXPECT_EQ(pic->undo(), 2);
  EXPECT_EQ(snapshot(*pic), before);
  EXPECT_EQ(pic->redo(), 2);
  EXPECT_EQ(snapshot(*pic), after);
  EXPECT_EQ(pic->undo(), 2);
  EXPECT_EQ(snapshot(*pic), before);
}

TEST_F(UndoTest, KindsWithoutAnApplierThrowAndTheRecordIsGone) {
  auto pic = new_pic(64, 64);
  int deleted = 0;
  pic->push_undo(new counted_record(&deleted));
  EXPECT_THROW(pic->undo(), kv_error);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(kinds(pic->undo_stack), std::vector<int>{0});
  EXPECT_TRUE(pic->redo_stack.empty());
  c_undo_none none;
  c_undo_saved saved;
  EXPECT_THROW(pic->apply_undo_record(&none), kv_error);
  EXPECT_THROW(pic->apply_undo_record(&saved), kv_error);
  EXPECT_THROW(saved.nop(), kv_error);
}

TEST_F(UndoTest, NothingHappensWhileAnOperationRuns) {
  auto pic = new_pic(64, 64);
  add_layer(*pic, "a");
  edit(*pic, {0, 0, 0, 1, 1, 1, 1, 1, 255});
  edit(*pic, {0, 0, 0, 1, 1, 2, 2, 2, 255});
  pic->undo();
  pic->operation_id = 2;
  EXPECT_FALSE(pic->can_undo());
  EXPECT_FALSE(pic->can_redo());
  EXPECT_EQ(pic->undo(), 0);
  EXPECT_EQ(pic->redo(), 0);
  EXPECT_EQ(pic->undo_stack.size(), 2);
  EXPECT_EQ(pic->redo_stack.size(), 1);
  pic->operation_id = 0;
  EXPECT_EQ(pic->redo(), 5);
}

TEST_F(UndoTest, ClearingTheHistoryLeavesTheSentinelUnlessSuspended) {
  auto pic = new_pic(64, 64);
  add_layer(*pic, "a");
  edit(*pic, {0, 0, 0, 1, 1, 1, 1, 1, 255});
  edit(*pic, {0, 0, 0, 1, 1, 2, 2, 2, 255});
  pic->undo();
  pic->undo_suspended = 1;
  pic->clear_undo_history();
  EXPECT_EQ(pic->undo_stack.size(), 2);
  EXPECT_EQ(pic->redo_stack.size(), 1);
  edit(*pic, {0, 0, 0, 1, 1, 3, 3, 3, 255});  // a push keeps redo while suspended
  EXPECT_EQ(pic->redo_stack.size(), 1);
  pic->undo_suspended = 0;
  pic->clear_undo_history();
  EXPECT_EQ(kinds(pic->undo_stack), std::vector<int>{0});
  EXPECT_TRUE(pic->redo_stack.empty());
  EXPECT_FALSE(pic->is_unchanged()) << "the edits are still unsaved";
}

TEST_F(UndoTest, RedoRefusesWhileASelectionFloats) {
  auto pic = new_pic(64, 64);
  add_layer(*pic, "a");
  edit(*pic, {0, 0, 0, 1, 1, 1, 1, 1, 255});
  pic->undo();
  pic->floating = reinterpret_cast<FloatObject*>(pic.get());  // only tested for null
  try {
    pic->redo();
    ADD_FAILURE() << "redo went ahead";
  } catch (const kv_error& e) {
    EXPECT_STREQ(e.what(), "logical_error");
  }
  pic->floating = nullptr;
  EXPECT_EQ(pic->redo(), 5);
}

TEST_F(UndoTest, IdlePackingPacksSavedTilesOfTheUndoStackUntilTheDeadline) {
  scoped_test_hooks hooks;
  uint32_t now = 1000;
  test_hooks().clock = [&now] { return now; };
  auto* params = services.add(std::make_unique<c_param_registry>());
  params->register_table({});
  auto pic = new_pic(128, 128);
  add_layer(*pic, "a");
  paint(*pic, {0, 0, 0, 128, 128, 10, 20, 30, 255});  // flat tiles pack well
  edit(*pic, {0, 0, 0, 128, 128, 1, 2, 3, 255});
  edit(*pic, {0, 0, 0, 128, 128, 4, 5, 6, 255});
  pic->undo();
  auto* older = undo_record_as<UndoPaintData>(pic->undo_stack[1]);
  auto* redo = undo_record_as<UndoPaintData>(pic->redo_stack[0]);
  auto before = snapshot(*pic);

  pic_compress_idle(pic.get(), now - 1);  // already past: nothing
  EXPECT_EQ(older->tiles->tile_at(0, 0)->state, tile_raw);
  params->set_param_bool(undo_compress_param, false);  // "圧縮 Undo" off
  pic_compress_idle(pic.get(), now + 100);
  EXPECT_EQ(older->tiles->tile_at(0, 0)->state, tile_raw);
  params->set_param_bool(undo_compress_param, true);
  pic_compress_idle(pic.get(), now + 100);
  for (int row = 0; row < 2; row++)
    for (int col = 0; col < 2; col++) {
      EXPECT_EQ(older->tiles->tile_at(col, row)->state, tile_packed);
      EXPECT_EQ(redo->tiles->tile_at(col, row)->state, tile_raw);  // redo is left alone
    }
  // Packed saved tiles come back as the same pixels.
  pic->undo();
  pic->redo();
  EXPECT_EQ(snapshot(*pic), before);
}

TEST_F(UndoTest, OpacityEditsOfOneLayerInARowKeepOneRecord) {
  auto pic = new_pic(64, 64);
  Layer* a = add_layer(*pic, "a");
  Layer* b = add_layer(*pic, "b");
  std::vector<std::string> log;
  logging_listener listener("l", &log);
  pic->add_listener(&listener);

  pic->layer_edit.set_opacity(a, 200);
  pic->layer_edit.set_opacity(a, 100);
  pic->layer_edit.set_opacity(a, 100);  // unchanged: nothing at all
  pic->layer_edit.set_opacity(a, 50);
  EXPECT_EQ(kinds(pic->undo_stack), (std::vector<int>{0, 17}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "l:layer_changed 2"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "l:undo_pushed"), 1);
  EXPECT_EQ(pic->undo(), 17);
  EXPECT_EQ(a->opacity, 255);
  EXPECT_EQ(pic->redo(), 17);
  EXPECT_EQ(a->opacity, 50);

  // Another layer in between makes three steps.
  pic->clear_undo_history();
  pic->layer_edit.set_opacity(a, 10);
  pic->layer_edit.set_opacity(b, 20);
  pic->layer_edit.set_opacity(a, 30);
  EXPECT_EQ(kinds(pic->undo_stack), (std::vector<int>{0, 17, 17, 17}));
  pic->undo();
  EXPECT_EQ(a->opacity, 10);
  pic->undo();
  EXPECT_EQ(b->opacity, 255);
  pic->undo();
  EXPECT_EQ(a->opacity, 50);

  // A merged edit pushes nothing, so it leaves the redo stack alone.
  pic->clear_undo_history();
  pic->layer_edit.set_opacity(a, 90);
  edit(*pic, {1, 0, 0, 4, 4, 1, 1, 1, 255});
  pic->undo();
  EXPECT_EQ(pic->redo_stack.size(), 1);
  pic->layer_edit.set_opacity(a, 80);
  EXPECT_EQ(pic->redo_stack.size(), 1);
  EXPECT_EQ(pic->undo_stack.size(), 2);
  pic->layer_edit.set_opacity(b, 80);  // not merged: pushed, redo cleared
  EXPECT_TRUE(pic->redo_stack.empty());
  pic->layer_edit.set_opacity(nullptr, 1);  // ignored
  pic->remove_listener(&listener);
}

// --- listeners ----------------------------------------------------------------

// Tells the log how many records the stack holds when it hears of a push.
class stack_watcher : public PicListener {
public:
  stack_watcher(Pic* pic, std::vector<int>* sizes) : PicListener("watcher"), pic(pic), sizes(sizes) {}
  void undo_pushed() override { sizes->push_back(pic->undo_stack.size()); }
  Pic* pic;
  std::vector<int>* sizes;
};

TEST_F(UndoTest, ListenersHearOfAPushBeforeTheTrim) {
  auto pic = new_pic(64, 64);
  std::vector<int> sizes;
  stack_watcher watcher(pic.get(), &sizes);
  pic->add_listener(&watcher);
  int deleted = 0;
  for (int i = 0; i < 12; i++) pic->push_undo(new counted_record(&deleted));
  EXPECT_EQ(sizes, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11}));
  pic->remove_listener(&watcher);
}

TEST_F(UndoTest, APushWhileSuspendedTellsNoListenerAndTrimsNothing) {
  auto pic = new_pic(64, 64);
  std::vector<int> sizes;
  stack_watcher watcher(pic.get(), &sizes);
  pic->add_listener(&watcher);
  settings->undo_limit = 3;
  int deleted = 0;
  pic->undo_suspended = 1;
  for (int i = 0; i < 6; i++) pic->push_undo(new counted_record(&deleted));
  pic->undo_suspended = 0;
  EXPECT_TRUE(sizes.empty());
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(pic->undo_stack.size(), 7);  // the sentinel and six records
  pic->push_undo(new counted_record(&deleted));  // the next push trims them
  EXPECT_EQ(sizes, std::vector<int>{7});
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(pic->undo_stack.size(), 4);
  pic->remove_listener(&watcher);
}

// Removes itself, or another listener, when it hears of a push.
class removing_listener : public logging_listener {
public:
  removing_listener(std::string name, std::vector<std::string>* log, Pic* pic)
      : logging_listener(std::move(name), log), pic(pic) {}
  void undo_pushed() override {
    logging_listener::undo_pushed();
    if (victim) pic->remove_listener(victim);
    if (newcomer) pic->add_listener(newcomer);
  }
  Pic* pic;
  PicListener* victim = nullptr;
  PicListener* newcomer = nullptr;
};

TEST_F(UndoTest, ListenersAreToldInOrderAndMayUnregisterWhileTold) {
  auto pic = new_pic(64, 64);
  std::vector<std::string> log;
  removing_listener a("a", &log, pic.get());
  logging_listener b("b", &log), c("c", &log), d("d", &log);
  pic->add_listener(&a);
  pic->add_listener(&b);
  pic->add_listener(&a);  // registered once
  pic->add_listener(&c);
  EXPECT_EQ(pic->get_listener_count(), 3);
  EXPECT_EQ(pic->get_listener(1), &b);

  a.victim = &a;  // a leaves while being told; b and c still hear of it
  a.newcomer = &d;  // d hears only of later pushes
  pic->push_saved_marker();
  EXPECT_EQ(log, (std::vector<std::string>{"a:undo_pushed", "b:undo_pushed", "c:undo_pushed"}));
  log.clear();
  pic->push_saved_marker();
  EXPECT_EQ(log, (std::vector<std::string>{"b:undo_pushed", "c:undo_pushed", "d:undo_pushed"}));

  // Removing a listener that has not been told yet spares it this round.
  removing_listener e("e", &log, pic.get());
  pic->remove_listener(&d);
  pic->add_listener(&e);
  pic->remove_listener(&b);
  pic->add_listener(&b);
  e.victim = &b;
  log.clear();
  pic->push_saved_marker();
  EXPECT_EQ(log, (std::vector<std::string>{"c:undo_pushed", "e:undo_pushed"}));
  pic->remove_listener(&a);  // not registered: nothing happens
  EXPECT_EQ(pic->get_listener_count(), 2);
}

TEST(PicListenerTest, NameAliveFlagAndEmptyDefaults) {
  PicListener plain("plain");
  EXPECT_EQ(plain.alive, 1);
  EXPECT_EQ(plain.name, "plain");
  plain.undo_pushed();
  plain.layer_changed(nullptr, 2);
  plain.message("ruler_on");
}

}  // namespace
}  // namespace paint

// Layer attribute edits with undo: merged records per attribute and layer,
// renames, the dress-up assist, and preserve transparency.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "picture/tree/kisekae_names.h"
#include "picture/layer_edit.h"
#include "raster/blend/blend_key.h"
#include "undo_fixture.h"

namespace paint {
namespace {

// Lists the record kinds from the bottom of the stack to the top. The expected lists start with 0,
// the entry that is there before an edit and that clear_undo_history leaves in place.
std::vector<int> stack_kinds(const ptrvector<UndoData>& stack) {
  std::vector<int> out;
  for (int i = 0; i < stack.size(); i++) out.push_back(stack.at(i)->kind);
  return out;
}

class LayerAttrTest : public UndoTest {
protected:
  LayerAttrTest() {
    // The unique_ptr hands the registry to services; params only borrows it and must not be
    // deleted here.
    params = services.add(std::make_unique<c_param_registry>());
    params->register_table({});
  }
  // Parameter 30630 decides whether showing a layer also switches its group and its links.
  void set_assist(bool on) { params->set_param_bool(30630, on); }
  c_param_registry* params = nullptr;
};

// One row per merged attribute: how to set it and read it back.
struct attr_case {
  const char* name;
  // kind is carried by the undo record and returned by undo() and redo(); code is the number
  // listeners get with layer_changed.
  int kind, code;
  // first has to match the value of a newly added layer, and neighbouring values have to differ,
  // or a step would change nothing and leave no record.
  int first, second, third;  // values set in a run; the layer starts elsewhere
  void (*set)(Pic&, Layer*, int);
  int (*get)(Layer*);
};

// On/off attributes have only two values, so third equals first: visible runs 1, 0, 1. Such a run
// ends where it began and must still keep its record.
const attr_case attr_cases[] = {
    {"opacity", 17, 2, 255, 200, 100,
     [](Pic& p, Layer* l, int v) { p.layer_edit.set_opacity(l, v); },
     [](Layer* l) { return int(l->opacity); }},
    {"visible", 19, 1, 1, 0, 1,
     [](Pic& p, Layer* l, int v) { p.layer_edit.set_visible(l, v); },
     [](Layer* l) { return int(l->visible); }},
    {"clipping", 20, 8, 0, 1, 0,
     [](Pic& p, Layer* l, int v) { p.layer_edit.set_group_prev(l, v); },
     [](Layer* l) { return int(l->group_prev); }},
    {"blend", 18, 4, int(blend_keys::norm), int(blend_keys::mul), int(blend_keys::scrn),
     [](Pic& p, Layer* l, int v) { p.layer_edit.set_blend_mode(l, uint32_t(v), nullptr); },
     [](Layer* l) { return int(l->blend_key); }},
};

TEST_F(LayerAttrTest, RunsOfOneAttributeOfOneLayerKeepOneRecord) {
  for (const attr_case& c : attr_cases) {
    SCOPED_TRACE(c.name);
    auto pic = new_pic(100, 70);
    Layer* a = add_layer(*pic, "a");
    Layer* b = add_layer(*pic, "b");
    pic->rebuild_layer_tree();
    std::vector<std::string> log;
    logging_listener listener("l", &log);
    pic->add_listener(&listener);

    // first is the starting value: setting it does nothing at all.
    c.set(*pic, a, c.first);
    EXPECT_TRUE(log.empty());
    c.set(*pic, a, c.second);
    // This step joins the record of the step before, which keeps the oldest value for undo and
    // takes the newest for redo. Opacity goes 255, 200, 100, so undo gives 255 and redo gives 100.
    c.set(*pic, a, c.third);
    EXPECT_EQ(stack_kinds(pic->undo_stack), (std::vector<int>{0, c.kind}));
    // Merging saves records, not notifications: listeners hear of both changes.
    EXPECT_EQ(std::count(log.begin(), log.end(), "l:layer_changed " + std::to_string(c.code)), 2);
    EXPECT_EQ(pic->undo(), c.kind);
    EXPECT_EQ(c.get(a), c.first);
    EXPECT_EQ(pic->redo(), c.kind);
    EXPECT_EQ(c.get(a), c.third);

    // A, B, A: three records, undone in turn.
    pic->clear_undo_history();
    // Layer a now stands at third. The edit of b in between keeps a's two edits apart. For opacity
    // a goes 100 to 200, b 255 to 200, a 200 to 100, and the undos give a 200, b 255, a 100.
    c.set(*pic, a, c.second);
    c.set(*pic, b, c.second);
    c.set(*pic, a, c.third);
    EXPECT_EQ(stack_kinds(pic->undo_stack), (std::vector<int>{0, c.kind, c.kind, c.kind}));
    pic->undo();
    EXPECT_EQ(c.get(a), c.second);
    pic->undo();
    EXPECT_EQ(c.get(b), c.first);
    pic->undo();
    EXPECT_EQ(c.get(a), c.third);
    // The listener is destroyed before pic, so it has to be taken off while both exist.
    pic->remove_listener(&listener);
  }
}

TEST_F(LayerAttrTest, RenamesAreNeverMergedAndPassThroughRebuildsTheTree) {
  auto pic = new_pic(64, 64);
  Layer* a = add_layer(*pic, "a");
  pic->rebuild_layer_tree();
  pic->layer_edit.set_name(a, "b");
  pic->layer_edit.set_name(a, "b");  // its own name: still a step
  // A null layer is accepted and adds no record.
  pic->layer_edit.set_name(nullptr, "x");
  EXPECT_EQ(stack_kinds(pic->undo_stack), (std::vector<int>{0, 21, 21}));
  // Takes back the step from "b" to "b", so the name stays; the next undo reaches "a".
  pic->undo();
  EXPECT_EQ(a->name, "b");
  pic->undo();
  EXPECT_EQ(a->name, "a");
  pic->redo();
  EXPECT_EQ(a->name, "b");

  // The "pass" key also sets pass_through, so one undo has to restore both fields.
  pic->layer_edit.set_blend_mode(a, blend_key("pass"), nullptr);
  EXPECT_EQ(a->pass_through, 1);
  pic->undo();
  EXPECT_EQ(a->pass_through, 0);
  EXPECT_EQ(a->blend_key, blend_keys::norm);
}

TEST_F(LayerAttrTest, PreserveTransparencyPushesNothing) {
  auto pic = new_pic(64, 64);
  Layer* a = add_layer(*pic, "a");
  std::vector<std::string> log;
  logging_listener listener("l", &log);
  pic->add_listener(&listener);
  pic->layer_edit.set_preserve_transparency(a, 1);
  // Repeating the value is silent, hence a single log entry. The stack keeps just its bottom
  // entry.
  pic->layer_edit.set_preserve_transparency(a, 1);
  EXPECT_EQ(a->preserve_transparency, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"l:layer_changed 32"}));
  EXPECT_EQ(pic->undo_stack.size(), 1);
  pic->remove_listener(&listener);
}

TEST_F(LayerAttrTest, DressUpAssistSwitchesTheGroupAndItsLinksInOneRecord) {
  for (bool assist : {true, false}) {
    SCOPED_TRACE(assist);
    set_assist(assist);
    auto pic = new_pic(64, 64);
    Layer* h = add_layer(*pic, "hat@head");
    Layer* c = add_layer(*pic, "cap@head");
    Layer* p = add_layer(*pic, "=hat");
    Layer* n = add_layer(*pic, "!hat");
    // Written straight to the fields, so these starting states leave no undo record.
    h->visible = 0;
    p->visible = 0;
    pic->rebuild_layer_tree();
    std::vector<std::string> log;
    logging_listener listener("l", &log);
    pic->add_listener(&listener);

    pic->layer_edit.set_visible(h, 1);
    const int kind = pic->undo_stack.back()->kind;
    std::vector<int> shown{h->visible, c->visible, p->visible, n->visible};
    if (assist) {
      EXPECT_EQ(kind, 41);
      auto* record = static_cast<UndoLayersVisible*>(pic->undo_stack.back());
      ASSERT_EQ(record->layers.size(), 4);
      // The links come first, then the layer itself, then the other member of group "head".
      // Showing the hat shows "=hat" and hides "!hat" and the cap.
      EXPECT_EQ(record->layers[0], p);
      EXPECT_EQ(record->layers[1], n);
      EXPECT_EQ(record->layers[2], h);
      EXPECT_EQ(record->layers[3], c);
      EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0}));
      EXPECT_EQ(std::count(log.begin(), log.end(), "l:layer_changed 1"), 4);
    } else {
      EXPECT_EQ(kind, 19);
      EXPECT_EQ(shown, (std::vector<int>{1, 1, 0, 1}));
    }
    pic->undo();
    // One undo restores the start state in both modes, though with the assist it covers four
    // layers.
    EXPECT_EQ((std::vector<int>{h->visible, c->visible, p->visible, n->visible}),
              (std::vector<int>{0, 1, 0, 1}));
    pic->redo();
    EXPECT_EQ((std::vector<int>{h->visible, c->visible, p->visible, n->visible}), shown);

    // Hiding never applies the group rule.
    pic->layer_edit.set_visible(h, 0);
    EXPECT_EQ(pic->undo_stack.back()->kind, 19);
    // The cap stays as the showing left it: hidden with the assist, visible without.
    EXPECT_EQ(c->visible, shown[1]);
    pic->remove_listener(&listener);
  }
}

TEST(KisekaeNames, SplitAtTheMarksWithoutBreakingCharacters) {
  struct row {
    const char* name;
    const char* item;
    const char* group;
    const char* random_item;
    const char* random_group;
  };
  // The item ends at "@" and the group at a space or tab, but not at "|", so "a@b|c" has group
  // "b|c". The random names split at "|" alone; with nothing after it, the random group repeats
  // the random item.
  const row rows[] = {
      {"hat@head", "hat", "head", "hat@head", ""},
      {"hat@head and more", "hat", "head", "hat@head and more", ""},
      {"hat@head\tx", "hat", "head", "hat@head\tx", ""},
      {"plain", "plain", "", "plain", ""},
      {"帽子@頭 飾り", "帽子", "頭", "帽子@頭 飾り", ""},
      {"赤|色", "赤|色", "", "赤", "色"},
      {"赤|", "赤|", "", "赤", "赤"},
      {"a@b|c", "a", "b|c", "a@b", "c"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(kisekae_item_name(r.name), r.item);
    EXPECT_EQ(kisekae_group_name(r.name), r.group);
    EXPECT_EQ(kisekae_random_item_name(r.name), r.random_item);
    EXPECT_EQ(kisekae_random_group_name(r.name), r.random_group);
  }
}

}  // namespace
}  // namespace paint

// Random sequences of edits, undos, redos, saves, history limits, idle packing
// and paging on a small picture: after every step the picture must equal a
// fresh picture on which the edits now in effect are replayed without
// history, and the stacks must answer as the undo rules say.
//
// Every kind of undoable edit belongs here: a new edit kind adds an action
// that performs the edit with history and records how to replay it.
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tool_params.h"
#include "picture/canvas_size_records.h"
#include "picture/layer_edit.h"
#include "picture/line_art.h"
#include "picture/move_records.h"
#include "picture/operation_guard.h"
#include "picture/selection_masks.h"
#include "picture/temp_files.h"
#include "raster/alpha_channel.h"
#include "raster/blend_key.h"
#include "raster/paper.h"
#include "platform/core/test_hooks.h"
#include "../support/test_util.h"
#include "undo_fixture.h"

namespace paint {
namespace {

// One undo step as the history should hold it: the kind its record has and
// how to make the same change on a picture without history.
struct net_edit {
  int kind;
  std::function<void(Pic&)> replay;
  int layer = -1;                    // merged edits: the layer's serial number
  std::shared_ptr<int> value = {};   // attribute edits: the value now in effect
  int redo_kind = -1;                // the kind its redo record has, when it differs
};

// The stacks as the rules say they must be: edit numbers, the sentinel (-1)
// and saved markers (-2), top last.
struct stack_model {
  static constexpr int sentinel = -1, marker = -2;
  std::deque<int> undo{sentinel}, redo;

  void push(int token, int limit) {
    while (int(undo.size()) > limit) undo.pop_front();
    undo.push_back(token);
    if (token != marker) redo.clear();
  }
  // The edit number to take back (or to redo), -1 when nothing happens.
  int step(std::deque<int>& from, std::deque<int>& to, bool redoing) {
    while (!from.empty() && from.back() == marker) {
      to.push_back(marker);
      from.pop_back();
    }
    if (from.empty() || from.back() == sentinel) return -1;
    const int token = from.back();
    from.pop_back();
    to.push_back(token);
    if (redoing && !from.empty() && from.back() == marker) {
      to.push_back(marker);
      from.pop_back();
    }
    return token;
  }
  bool unchanged() const { return !undo.empty() && undo.back() < 0; }
  bool can(const std::deque<int>& s) const { return !s.empty() && s.back() != sentinel; }
};

class UndoRandomTest : public UndoTest {
protected:
  UndoRandomTest() {
    config = services.add(std::make_unique<c_main_config>());
    config->set_string("temp_dir", folder.path());
    services.add(std::make_unique<c_temp_files>(get_tile_mgr(), get_sc_tile_mgr()));
    test_hooks().memory_status = [this] {
      MEMORYSTATUS st{};
      st.dwMemoryLoad = load;
      return st;
    };
    test_hooks().clock = [this] { return now; };
  }

  static constexpr int width = 150, height = 100, layers = 2;

  std::unique_ptr<Pic> blank() {
    auto pic = new_pic(width, height);
    for (int i = 0; i < layers; i++) add_layer(*pic, "layer" + std::to_string(i));
    paint(*pic, {0, 0, 0, width, height, 30, 60, 90, 255});  // a filled background
    pic->channels.push_back(new AlphaChannel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows));
    return pic;
  }

  // The snapshot with the canvas size and the channel.
  static std::vector<uint8_t> full_snapshot(Pic& pic) {
    std::vector<uint8_t> out = snapshot(pic);
    out.push_back(uint8_t(pic.width));
    out.push_back(uint8_t(pic.height));
    const ScTiles& grid = *pic.channels[0]->tiles;
    for (int y = 0; y < pic.height; y++)
      for (int x = 0; x < pic.width; x++) {
        t_tile_r<64, 1> view(grid.tile_at(x / 64, y / 64));
        out.push_back(view.data ? view.data[(y % 64) * 64 + x % 64] : 0);
      }
    return out;
  }

  // A paint operation as the brush engine runs it: the rectangle's tiles are
  // prepared, the work surface painted and merged when the operation ends.
  static void paint_operation(Pic& p, const rect_edit& e) {
    p.current_layer = p.get_layer(e.layer);
    c_operation_guard operation(&p, nullptr, 34);
    p.region_update(e.x, e.y, e.w, e.h);
    for (int y = e.y; y < std::min(e.y + e.h, int(p.height)); y++)
      for (int x = e.x; x < std::min(e.x + e.w, int(p.width)); x++) {
        be_pixel& px = p.paper->paper->at(x, y);
        px.b = uint16_t(e.b * 256), px.g = uint16_t(e.g * 256), px.r = uint16_t(e.r * 256), px.a = 255 * 256;
      }
    operation.end();
  }

  // A selection bitmap holding the rectangle at the edit's value.
  static void set_selection_rect(Pic& p, const rect_edit& e) {
    c_bitmap_shift<unsigned char>* mask = p.get_selection_mask();
    c_bitmap<unsigned char> b(mask->width, mask->height);
    b.fill_rect(0, 0, b.width, b.height, 0);
    b.fill_rect(e.x, e.y, e.w, e.h, e.a);
    p.set_selection(&b);
  }

  // Performs one of the picture's own edits on the picture and returns how to
  // replay it, or false when it made no record.
  bool picture_edit(Pic& pic, std::mt19937& rng, net_edit& out, std::string& action, stack_model& model) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    rect_edit e = random_rect(rng);
    const int layer = e.layer;
    std::function<void(Pic&)> op;
    int kind = 5, redo_kind = -1;
    switch (pick(0, 12)) {
      case 0:
        action = "paint operation";
        op = [e](Pic& p) { paint_operation(p, e); };
        break;
      case 1:
        action = "clear layer";
        op = [layer](Pic& p) { p.push_layer_paint_undo(p.get_layer(layer)); };
        break;
      case 2:
        action = "line art";
        op = [layer](Pic& p) { extract_line(&p, p.get_layer(layer)); };
        break;
      case 3:
        action = "set selection";
        kind = 7;
        op = [e](Pic& p) { set_selection_rect(p, e); };
        break;
      case 4:
      case 5: {
        if (!pic.has_selection) return false;
        const int r = pick(1, 3);
        const bool grow = pick(0, 1);
        action = grow ? "grow" : "shrink";
        kind = 7;
        op = [r, grow](Pic& p) { grow ? p.expand_selection(r) : p.contract_selection(r); };
        break;
      }
      case 6: {
        const bool add = pick(0, 1);
        action = "selection to channel";
        kind = 29;
        op = [add](Pic& p) {
          add ? p.add_selection_to_channel(p.channels[0]) : p.selection_to_channel(p.channels[0]);
        };
        break;
      }
      case 7:
        action = "channel to selection";
        kind = 7;
        op = [](Pic& p) { p.channel_to_selection(p.channels[0]); };
        break;
      case 8:
        action = "selection to mask";
        op = [layer](Pic& p) { p.selection_to_layer_mask(p.get_layer(layer)); };
        break;
      case 9:
        if (!pic.get_layer(layer)->mask) return false;
        action = "mask to selection";
        kind = 7;
        op = [layer](Pic& p) { select_layer_mask(&p, p.get_layer(layer)); };
        break;
      case 10: {
        action = "move";
        kind = UndoMoveSelect::record_kind;
        redo_kind = RedoMoveSelect::record_kind;
        const int dx = pick(-70, 70), dy = pick(-30, 30);
        op = [layer, dx, dy](Pic& p) {
          p.current_layer = p.get_layer(layer);
          p.commit_layer_op();
          p.set_object_bounds(dx, dy);
          p.commit_float();
        };
        break;
      }
      case 11: {
        const int l = pick(-15, 20), t = pick(-15, 20), r = pick(-15, 20), b = pick(-15, 20);
        const int w = pic.width + l + r, h = pic.height + t + b;
        if (w < width || h < height || w > 2 * width || h > 2 * height || (!l && !t && !r && !b)) return false;
        action = "canvas size";
        kind = UndoCanvasSize::record_kind;
        redo_kind = RedoCanvasSize::record_kind;
        op = [l, t, r, b](Pic& p) { p.add_margins(l, t, r, b); };
        break;
      }
      default: {
        // An operation that fails part way leaves no trace.
        action = "failed operation";
        const auto before = full_snapshot(pic);
        const int records = pic.undo_stack.size();
        try {
          pic.current_layer = pic.get_layer(layer);
          c_operation_guard operation(&pic, nullptr, 2);
          pic.region_update(e.x, e.y, e.w, e.h);
          pic.paper->paper->at(e.x, e.y).a = 0;
          pic.end_stroke();
          throw std::runtime_error("failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(pic.operation_id, 0);
        EXPECT_EQ(pic.undo_stack.size(), records);
        model.redo.clear();  // beginning a paint operation empties the redo stack
        EXPECT_TRUE(full_snapshot(pic) == before);
        return false;
      }
    }
    op(pic);
    out = {kind, op};
    out.redo_kind = redo_kind;
    return true;
  }

  rect_edit random_rect(std::mt19937& rng) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    rect_edit e{};
    e.layer = pick(0, layers - 1);
    e.w = pick(1, 48);
    e.h = pick(1, 48);
    e.x = pick(0, width - e.w);
    e.y = pick(0, height - e.h);
    e.r = uint8_t(pick(0, 255));
    e.g = uint8_t(pick(0, 255));
    e.b = uint8_t(pick(0, 255));
    e.a = uint8_t(pick(1, 255));
    const int target = pick(0, 7);
    e.mask = target == 0;
    e.selection = target == 1;
    return e;
  }

  // What the pixel snapshot leaves out: per layer in list order its serial
  // number, name, visibility, clipping and blend key.
  static std::vector<std::string> attributes(Pic& pic) {
    std::vector<std::string> out;
    for (int i = 0; i < pic.get_layer_count(); i++) {
      Layer* l = pic.get_layer(i);
      out.push_back(std::to_string(l->serial) + " " + l->name + " " + std::to_string(l->visible) +
                    " " + std::to_string(l->group_prev) + " " + std::to_string(l->blend_key));
    }
    return out;
  }

  static Layer* by_serial(Pic& pic, int serial) {
    for (int i = 0; i < pic.get_layer_count(); i++)
      if (pic.get_layer(i)->serial == serial) return pic.get_layer(i);
    return nullptr;
  }

  // One layer edit with history: an attribute (opacity, visibility, clipping,
  // blend mode, name), a mirror or a move. Runs of one merged attribute of
  // one layer keep one record whose replay sets the latest value.
  void layer_edit_step(Pic& pic, std::mt19937& rng, std::vector<net_edit>& edits,
                       std::vector<int>& in_effect, stack_model& model) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    using apply_fn = void (*)(Layer*, Pic&, int);
    struct attr {
      int kind;
      int lo, hi;
      int (*get)(Pic&, Layer*);
      void (*set)(Pic&, Layer*, int);  // with history
      apply_fn replay;                  // without history
    };
    static const uint32_t keys[3] = {blend_keys::norm, blend_keys::mul, blend_keys::scrn};
    static const attr attrs[] = {
        {17, 0, 255, [](Pic&, Layer* l) { return int(l->opacity); },
         [](Pic& p, Layer* l, int v) { p.layer_edit.set_opacity(l, v); },
         [](Layer* l, Pic&, int v) { l->opacity = uint8_t(v); }},
        {19, 0, 1, [](Pic&, Layer* l) { return int(l->visible); },
         [](Pic& p, Layer* l, int v) { p.layer_edit.set_visible(l, v); },
         [](Layer* l, Pic&, int v) { l->visible = uint8_t(v); }},
        {20, 0, 1, [](Pic&, Layer* l) { return int(l->group_prev); },
         [](Pic& p, Layer* l, int v) { p.layer_edit.set_group_prev(l, v); },
         [](Layer* l, Pic&, int v) { l->group_prev = uint8_t(v); }},
        {18, 0, 2,
         [](Pic&, Layer* l) { return l->blend_key == keys[1] ? 1 : l->blend_key == keys[2] ? 2 : 0; },
         [](Pic& p, Layer* l, int v) { p.layer_edit.set_blend_mode(l, keys[v], nullptr); },
         [](Layer* l, Pic&, int v) { l->blend_key = keys[v]; }},
        {27, 0, layers - 1, [](Pic& p, Layer* l) { return p.index_of_layer(l); },
         [](Pic& p, Layer* l, int v) { p.layer_edit.move_layer(l, v); },
         [](Layer* l, Pic& p, int v) {
           p.layers->layers.remove(l);
           p.layers->layers.insert(v, l);
         }},
    };
    Layer* layer = pic.get_layer(pick(0, layers - 1));
    const int serial = layer->serial;
    const int which = pick(0, 7);
    if (which == 5) {  // a rename: never merged
      const std::string name = "n" + std::to_string(pick(0, 3));
      pic.layer_edit.set_name(layer, name);
      edits.push_back({21, [serial, name](Pic& p) { by_serial(p, serial)->name = name; }});
    } else if (which >= 6) {  // a mirror: never merged
      const bool vertical = which == 7;
      (vertical ? vreverse_layer : hreverse_layer)(&pic, layer);
      edits.push_back({vertical ? 40 : 39, [serial, vertical](Pic& p) {
                         std::unique_ptr<UndoData> r(
                             (vertical ? apply_vflip : apply_hflip)(&p, by_serial(p, serial)));
                       }});
    } else {
      const attr& a = attrs[which];
      const int value = pick(0, 3) == 0 ? a.get(pic, layer) : pick(a.lo, a.hi);
      const bool changes = value != a.get(pic, layer);
      a.set(pic, layer, value);
      const int top = model.undo.empty() ? -1 : model.undo.back();
      if (!changes) return;  // nothing happens
      if (top >= 0 && edits[top].kind == a.kind && edits[top].layer == serial) {
        *edits[top].value = value;  // merged into the record on top
        return;
      }
      auto shared = std::make_shared<int>(value);
      apply_fn replay = a.replay;
      edits.push_back({a.kind,
                       [serial, shared, replay](Pic& p) { replay(by_serial(p, serial), p, *shared); },
                       serial, shared});
    }
    model.push(int(edits.size()) - 1, settings->undo_limit);
    in_effect.push_back(int(edits.size()) - 1);
  }

  void run(uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto pic = blank();
    std::vector<net_edit> edits;  // every edit made, by number
    std::vector<int> in_effect;    // numbers of the edits the picture shows, oldest first
    stack_model model;
    settings->undo_limit = 10;

    for (int step = 0; step < steps; step++) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
      const int roll = pick(0, 99);
      std::string action;
      net_edit picture_made;
      if (roll < 35 && pick(0, 1) == 0) {
        if (picture_edit(*pic, rng, picture_made, action, model)) {
          edits.push_back(picture_made);
          model.push(int(edits.size()) - 1, settings->undo_limit);
          in_effect.push_back(int(edits.size()) - 1);
        }
      } else if (roll < 35) {
        action = "edit";
        rect_edit e = random_rect(rng);
        edit(*pic, e);
        edits.push_back({e.selection ? 7 : 5, [e](Pic& p) { paint(p, e); }});
        model.push(int(edits.size()) - 1, settings->undo_limit);
        in_effect.push_back(int(edits.size()) - 1);
      } else if (roll < 43) {
        action = "set";
        auto set = std::make_unique<UndoSet>();
        std::vector<rect_edit> members;
        for (int i = pick(1, 3); i > 0; i--) {
          rect_edit e = random_rect(rng);
          std::unique_ptr<UndoData> record;
          if (e.selection)
            record = save_selection(*pic, e);
          else
            record = save_tiles(*pic, e);
          paint(*pic, e);
          set->records.push_back(record.release());
          members.push_back(e);
        }
        pic->push_undo(set.release());
        edits.push_back({2, [members](Pic& p) {
                           for (const rect_edit& e : members) paint(p, e);
                         }});
        model.push(int(edits.size()) - 1, settings->undo_limit);
        in_effect.push_back(int(edits.size()) - 1);
      } else if (roll < 50) {
        action = "layer";
        layer_edit_step(*pic, rng, edits, in_effect, model);
      } else if (roll < 70) {
        action = "undo";
        const int token = model.step(model.undo, model.redo, false);
        const int expected = token < 0 ? 0 : edits[token].kind;
        ASSERT_EQ(pic->undo(), expected);
        if (token >= 0) {
          ASSERT_EQ(in_effect.back(), token);
          in_effect.pop_back();
        }
      } else if (roll < 88) {
        action = "redo";
        const int token = model.step(model.redo, model.undo, true);
        const int expected = token < 0 ? 0 : edits[token].redo_kind >= 0 ? edits[token].redo_kind : edits[token].kind;
        ASSERT_EQ(pic->redo(), expected);
        if (token >= 0) in_effect.push_back(token);
      } else if (roll < 92) {
        action = "save";
        pic->push_saved_marker();
        model.push(stack_model::marker, settings->undo_limit);
      } else if (roll < 95) {
        action = "page out";
        load = uint32_t(pick(75, 95));
        int budget = 45;
        bool done = true;
        get_temp_files()->idle_page_out(budget, done);
      } else if (roll < 98) {
        action = "pack";
        pic_compress_idle(pic.get(), now + 10);
      } else {
        action = "limit";
        settings->undo_limit = pick(5, 12);
      }
      SCOPED_TRACE(action);
      ASSERT_EQ(pic->is_unchanged(), model.unchanged());
      ASSERT_EQ(pic->can_undo(), model.can(model.undo));
      ASSERT_EQ(pic->can_redo(), model.can(model.redo));
      ASSERT_EQ(pic->undo_stack.size(), int(model.undo.size()));
      ASSERT_EQ(pic->redo_stack.size(), int(model.redo.size()));

      auto replayed = blank();
      for (int n : in_effect) edits[n].replay(*replayed);
      ASSERT_TRUE(full_snapshot(*pic) == full_snapshot(*replayed));
      ASSERT_EQ(attributes(*pic), attributes(*replayed));
    }
  }

  kvtest::temp_dir folder;
  scoped_test_hooks hooks;
  c_main_config* config = nullptr;
  uint32_t load = 90;
  uint32_t now = 1000;
};

TEST_F(UndoRandomTest, TheHistoryAlwaysMatchesAReplayOfTheEditsInEffect) {
  for (uint32_t seed : {1u, 2u, 3u}) run(seed, 300);
}

}  // namespace
}  // namespace paint

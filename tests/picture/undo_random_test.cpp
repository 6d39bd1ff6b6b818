// Random sequences of edits, undos, redos, saves, history limits, idle packing
// and paging on a small picture: after every step the picture must equal a
// fresh picture on which the edits now in effect are replayed without
// history, and the stacks must answer as the undo rules say. The small undo
// limit keeps trimming records, among them those that own layers, strokes and
// stroke geometry (the address-sanitised tree runs this too).
//
// Every kind of undoable edit belongs here: a new edit kind adds an action
// that performs the edit with history and records how to replay it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/settings/tool_params.h"
#include "picture/undo/canvas_size_records.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/undo/channel_records.h"
#include "picture/layer_edit.h"
#include "picture/undo/layer_struct_records.h"
#include "picture/tree/layer_tree.h"
#include "picture/edits/line_art.h"
#include "picture/undo/move_records.h"
#include "picture/undo/new_layer_records.h"
#include "picture/edits/operation_guard.h"
#include "picture/vector/pen_points.h"
#include "picture/selection/selection_masks.h"
#include "picture/undo/temp_files.h"
#include "picture/vec_object.h"
#include "picture/undo/vec_records.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/blend/blend_key.h"
#include "raster/surface/paper.h"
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
  int again_kind = -1;               // the kind its undo record has once redone, when it differs
};

// Draws a vector stroke the way the brush engine does on a vector layer, with
// a rectangle for a brush: the stroke's first point is the corner, its second
// the size, and its colour the paint (the blue value also names the stroke in
// these tests). One paint operation on the current layer; before it ends the
// layer's raster becomes the stroke's vector object and the paint record
// keeps the recorded stroke.
class rect_stroke_engine : public CBrushEngine, public c_cbrush_engine_source {
public:
  CBrushEngine* engine() override { return this; }

  void replay_vec_stroke(CPicture* picture, void* object, c_pen_points* stroke) override {
    Pic& p = *static_cast<Pic*>(picture);
    Layer* layer = p.current_layer;
    const int x = int(stroke->points[0]->x), y = int(stroke->points[0]->y);
    const int w = int(stroke->points[1]->x), h = int(stroke->points[1]->y);
    c_operation_guard operation(&p, object, 2);
    p.region_update(x, y, w, h);
    for (int yy = y; yy < y + h; yy++)
      for (int xx = x; xx < x + w; xx++) {
        be_pixel& px = p.paper->paper->at(xx, yy);
        px.b = uint16_t(stroke->color[0] * 256), px.g = uint16_t(stroke->color[1] * 256);
        px.r = uint16_t(stroke->color[2] * 256), px.a = 255 * 256;
      }
    p.end_stroke();
    auto recorded = std::make_unique<c_pen_points>();
    set_geometry(*recorded, x, y, w, h);
    std::copy(stroke->color, stroke->color + 3, recorded->color);
    recorded->object = layer->new_vec_object();
    c_pen_points* kept = recorded.release();
    layer->pen_strokes.push_back(kept);
    p.pending_paint->stroke = kept;
    operation.end();
  }

  // The strokes here have no path, so nothing paints one.
  c_vec_object* replay_vec_stroke2(CPicture*, void*, c_pen_points*) override { return nullptr; }

  static void set_geometry(c_pen_points& stroke, int x, int y, int w, int h) {
    stroke.points.push_back(new c_pen_point(x, y, 1, 0));
    stroke.points.push_back(new c_pen_point(w, h, 1, 0));
    stroke.update_bounds();
  }
};

// The stacks as the rules say they must be: edit numbers, the sentinel (-1)
// and the saved marker (-2), top last. The sentinel counts as unchanged until
// a save in another state.
struct stack_model {
  static constexpr int sentinel = -1, marker = -2;
  std::deque<int> undo{sentinel}, redo;
  bool sentinel_unchanged = true;

  void push(int token, int limit) {
    if (token == marker) {
      std::erase(undo, marker);
      std::erase(redo, marker);
      if (!undo.empty() && undo.front() == sentinel) sentinel_unchanged = undo.back() == sentinel;
    }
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
  bool unchanged() const {
    return !undo.empty() && (undo.back() == marker || (undo.back() == sentinel && sentinel_unchanged));
  }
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
    engine = static_cast<rect_stroke_engine*>(
        services.add<c_cbrush_engine_source>(std::make_unique<rect_stroke_engine>()));
  }

  static constexpr int width = 150, height = 100, layers = 2;

  // Two raster layers, the first with an empty mask, under a vector layer,
  // and a channel.
  std::unique_ptr<Pic> blank() {
    auto pic = new_pic(width, height);
    for (int i = 0; i < layers; i++) add_layer(*pic, "layer" + std::to_string(i));
    add_mask(pic->get_layer(0));
    add_layer(*pic, "vector")->vector_layer = 1;
    pic->rebuild_layer_tree();
    paint(*pic, {0, 0, 0, width, height, 30, 60, 90, 255});  // a filled background
    pic->channels.push_back(new AlphaChannel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows));
    return pic;
  }

  // The snapshot with the canvas size and the channel, into a kept buffer.
  static void full_snapshot(Pic& pic, std::vector<uint8_t>& out) {
    snapshot_into(pic, out);
    out.push_back(uint8_t(pic.width));
    out.push_back(uint8_t(pic.height));
    const size_t base = out.size();
    out.resize(base + size_t(pic.width) * size_t(pic.height), 0);
    const ScTiles& grid = *pic.channels[0]->tiles;
    for (int row = 0; row < pic.tile_rows; row++)
      for (int col = 0; col < pic.tile_cols; col++) {
        t_tile_r<64, 1> view(grid.tile_at(col, row));
        if (!view.data) continue;
        const int w = std::min(64, pic.width - col * 64), h = std::min(64, pic.height - row * 64);
        for (int y = 0; y < h; y++)
          std::memcpy(out.data() + base + size_t(row * 64 + y) * size_t(pic.width) + size_t(col) * 64,
                      view.data + y * 64, size_t(w));
      }
  }

  bool same_pictures(Pic& a, Pic& b) {
    full_snapshot(a, snapshot_a);
    full_snapshot(b, snapshot_b);
    return snapshot_a == snapshot_b;
  }

  // A paint operation as the brush engine runs it: the rectangle's tiles are
  // prepared, the work surface painted and merged when the operation ends.
  static void paint_operation(Pic& p, const rect_edit& e) {
    p.set_current_layer(p.get_layer(e.layer));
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
    rect_edit e = random_rect(rng, pic);
    const int layer = e.layer;
    if (layer < 0) return false;
    std::function<void(Pic&)> op;
    int kind = 5, redo_kind = -1;
    switch (pick(0, 17)) {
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
        // The layer keeps the mask this makes when the edit is taken back.
        if (!pic.get_layer(layer)->mask) mask_made_for = pic.get_layer(layer)->serial;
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
          p.set_current_layer(p.get_layer(layer));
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
      case 12:
        action = "select all";
        kind = 7;
        op = [](Pic& p) { p.select_all(); };
        break;
      case 13: {
        const bool add = pick(0, 1);
        action = add ? "add layer to selection" : "select from layer";
        kind = 7;
        op = [layer, add](Pic& p) { p.select_from_layer(p.get_layer(layer), add); };
        break;
      }
      case 14:
        action = "subtract layer from selection";
        kind = 7;
        op = [layer](Pic& p) { p.subtract_layer_from_selection(p.get_layer(layer)); };
        break;
      case 15:
        action = "deselect";
        kind = 7;
        op = [](Pic& p) { p.deselect(); };
        break;
      case 16:
        action = "invert selection";
        kind = UndoSelectReverse::record_kind;
        op = [](Pic& p) { p.invert_selection(); };
        break;
      default: {
        // An operation that fails part way leaves no trace.
        action = "failed operation";
        std::vector<uint8_t> before, after;
        full_snapshot(pic, before);
        const int records = pic.undo_stack.size();
        try {
          pic.set_current_layer(pic.get_layer(layer));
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
        full_snapshot(pic, after);
        EXPECT_TRUE(after == before);
        return false;
      }
    }
    op(pic);
    out = {kind, op};
    out.redo_kind = redo_kind;
    return true;
  }

  // Indexes of the layers pixel edits may take: plain layers that are not
  // vector layers (whose raster holds a stroke only on its way into an object).
  static std::vector<int> raster_layers(Pic& pic) {
    std::vector<int> out;
    for (int i = 0; i < pic.get_layer_count(); i++) {
      Layer* l = pic.get_layer(i);
      if (!l->is_folder() && !l->is_folder_end() && !l->vector_layer) out.push_back(i);
    }
    return out;
  }

  // A rectangle edit of a raster layer; without one, of the selection (layer -1).
  rect_edit random_rect(std::mt19937& rng, Pic& pic) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    rect_edit e{};
    const std::vector<int> candidates = raster_layers(pic);
    e.layer = candidates.empty() ? -1 : candidates[size_t(pick(0, int(candidates.size()) - 1))];
    e.w = pick(1, 48);
    e.h = pick(1, 48);
    e.x = pick(0, width - e.w);
    e.y = pick(0, height - e.h);
    e.r = uint8_t(pick(0, 255));
    e.g = uint8_t(pick(0, 255));
    e.b = uint8_t(pick(0, 255));
    e.a = uint8_t(pick(1, 255));
    const int target = pick(0, 7);
    e.mask = target == 0 && e.layer >= 0 && pic.get_layer(e.layer)->mask;
    e.selection = target == 1 || e.layer < 0;
    return e;
  }

  // What the pixel snapshot leaves out: per layer in list order its serial
  // number, name, kind, visibility, clipping, blend key and pass-through flag,
  // and whether it is a vector layer; then its strokes (see strokes).
  static std::vector<std::string> attributes(Pic& pic) {
    std::vector<std::string> out;
    for (int i = 0; i < pic.get_layer_count(); i++) {
      Layer* l = pic.get_layer(i);
      out.push_back(std::to_string(l->serial) + " " + l->name + " " + std::to_string(l->kind) + " " +
                    std::to_string(l->visible) + " " + std::to_string(l->group_prev) + " " +
                    std::to_string(l->blend_key) + " " + std::to_string(l->pass_through) + " " +
                    std::to_string(l->vector_layer) + strokes(pic, l));
    }
    return out;
  }

  // A layer's strokes, each named by its blue value, with its corner and size
  // and a checksum of the object it is drawn as over the canvas; sorted,
  // since undoing a take-off draws the stroke again on top of the others.
  // Then the number of objects, which must be one per stroke.
  static std::string strokes(Pic& pic, Layer* layer) {
    std::vector<std::string> items;
    for (int i = 0; i < layer->pen_strokes.size(); i++) {
      const c_pen_points* s = layer->pen_strokes[i];
      std::string item = std::to_string(s->color[0]);
      for (int k = 0; k < s->points.size(); k++)
        item += " " + std::to_string(int(s->points[k]->x)) + "," + std::to_string(int(s->points[k]->y));
      uint64_t sum = 0;
      if (s->object)
        for (int y = 0; y < pic.height; y++)
          for (int x = 0; x < pic.width; x++) {
            unsigned char px[4];
            vec_object_pixel(px, *s->object, x, y);
            uint32_t v;
            std::memcpy(&v, px, 4);
            sum = sum * 1000003 + v;
          }
      items.push_back(item + (s->object ? " object " + std::to_string(sum) : " no object"));
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& item : items) out += " [" + item + "]";
    return out + " objects " + std::to_string(layer->image->objects.size());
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
         // A folder's "pass" counts as a fourth value: leaving it is a change.
         [](Pic&, Layer* l) { return int(std::find(keys, keys + 3, l->blend_key) - keys); },
         [](Pic& p, Layer* l, int v) { p.layer_edit.set_blend_mode(l, keys[v], nullptr); },
         [](Layer* l, Pic&, int v) {
           l->blend_key = keys[v];
           l->pass_through = 0;
         }},
        {27, 0, -1, [](Pic& p, Layer* l) { return p.index_of_layer(l); },
         [](Pic& p, Layer* l, int v) { p.layer_edit.move_layer(l, v); },
         [](Layer* l, Pic& p, int v) {
           p.layers->layers.remove(l);
           p.layers->layers.insert(v, l);
         }},
    };
    Layer* layer = pic.get_layer(pick(0, pic.get_layer_count() - 1));
    const int serial = layer->serial;
    int which = pick(0, 7);
    // Folders and their ends move as runs (structure_edit).
    if (which == 4 && (layer->is_folder() || layer->is_folder_end())) which = 5;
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
      const int hi = a.hi < 0 ? pic.get_layer_count() - 1 : a.hi;  // -1: the last index
      const int value = pick(0, 3) == 0 ? a.get(pic, layer) : pick(a.lo, hi);
      const bool changes = value != a.get(pic, layer);
      if (value <= hi) a.set(pic, layer, value);
      const int top = model.undo.empty() ? -1 : model.undo.back();
      if (!changes) return;  // nothing happens
      if (top >= 0 && edits[top].kind == a.kind && edits[top].layer == serial) {
        *edits[top].value = value;  // merged into the record on top
        replay_stale = true;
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

  static std::vector<Layer*> layer_list(Pic& pic) {
    std::vector<Layer*> out;
    for (int i = 0; i < pic.get_layer_count(); i++) out.push_back(pic.get_layer(i));
    return out;
  }

  // Serial numbers of the layers in the list (bottom up) that were not in `before`.
  static std::vector<int> added_serials(Pic& pic, const std::vector<Layer*>& before) {
    std::vector<int> out;
    for (Layer* l : layer_list(pic))
      if (std::find(before.begin(), before.end(), l) == before.end()) out.push_back(l->serial);
    return out;
  }

  // Replays a change that adds layers and gives them the serial numbers their
  // originals have, in list order.
  static void replay_adding(Pic& p, const std::vector<int>& serials, const std::function<void(Pic&)>& change) {
    p.rebuild_layer_tree();
    const std::vector<Layer*> before = layer_list(p);
    change(p);
    size_t k = 0;
    for (Layer* l : layer_list(p))
      if (std::find(before.begin(), before.end(), l) == before.end()) l->serial = serials.at(k++);
    EXPECT_EQ(k, serials.size());
  }

  // Replays a change through an apply operation, dropping the record it returns.
  static void replay_apply(Pic& p, const std::function<UndoData*(Pic&)>& apply) {
    p.rebuild_layer_tree();
    std::unique_ptr<UndoData> record(apply(p));
  }

  static c_pen_points* stroke_named(Layer* layer, int name) {
    for (int i = 0; i < layer->pen_strokes.size(); i++)
      if (layer->pen_strokes[i]->color[0] == name) return layer->pen_strokes[i];
    return nullptr;
  }

  // One structure edit with history: a new layer (sometimes a vector layer)
  // or folder, a deletion, a duplicate of a layer or folder, merging down,
  // moving a folder (into and out of other folders), or a vector stroke put
  // on a vector layer, taken off, or given new geometry. False when the
  // picture offers no such edit. These are the records that own layers,
  // strokes and stroke geometry while they are in a stack.
  bool structure_edit(Pic& pic, std::mt19937& rng, net_edit& out, std::string& action,
                      std::vector<net_edit>& edits, std::vector<int>& in_effect, stack_model& model) {
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int count = pic.get_layer_count();
    const std::vector<Layer*> before = layer_list(pic);
    auto with = [&](std::vector<Layer*> list, auto keep) {
      list.erase(std::remove_if(list.begin(), list.end(), [&](Layer* l) { return !keep(l); }), list.end());
      return list;
    };
    auto any_of = [&](const std::vector<Layer*>& list) { return list[size_t(pick(0, int(list.size()) - 1))]; };
    auto plain = [](Layer* l) { return !l->is_folder() && !l->is_folder_end(); };
    const std::vector<Layer*> vector_layers = with(before, [&](Layer* l) { return plain(l) && l->vector_layer; });

    switch (pick(0, 11)) {
      case 0: {
        const int at = pick(0, count);
        const int vector = pick(0, 2) == 0;
        action = vector ? "new vector layer" : "new layer";
        pic.new_layer(at)->vector_layer = uint8_t(vector);
        const auto serials = added_serials(pic, before);
        out = {UndoNewLayer::record_kind, [=](Pic& p) {
                 replay_adding(p, serials, [=](Pic& q) { q.new_layer_plain(at)->vector_layer = uint8_t(vector); });
               }};
        out.redo_kind = UndoDelLayer::record_kind;
        return true;
      }
      case 1: {
        const int at = pick(0, count);
        action = "new folder";
        new_folder(&pic, at);
        const auto serials = added_serials(pic, before);
        out = {UndoNewLayer2::record_kind,
               [=](Pic& p) { replay_adding(p, serials, [=](Pic& q) { new_folder(&q, at); }); }};
        out.redo_kind = UndoDelLayer2::record_kind;
        return true;
      }
      case 2: {
        const auto candidates = with(before, [&](Layer* l) { return pic.layer_edit.can_delete(l); });
        if (candidates.empty()) return false;
        Layer* victim = any_of(candidates);
        const int serial = victim->serial;
        const bool run = victim->is_folder();
        action = run ? "delete folder" : "delete layer";
        pic.layer_edit.delete_layer(victim);
        out = {run ? UndoDelLayer2::record_kind : UndoDelLayer::record_kind, [serial](Pic& p) {
                 replay_apply(p, [serial](Pic& q) { return q.layer_edit.apply_delete(by_serial(q, serial)); });
               }};
        out.redo_kind = run ? UndoNewLayer2::record_kind : UndoNewLayer::record_kind;
        return true;
      }
      case 3:
      case 4: {
        const auto candidates = with(before, [&](Layer* l) { return !l->is_folder_end(); });
        Layer* source = any_of(candidates);
        const int serial = source->serial;
        if (source->is_folder()) {
          const int visible_only = pick(0, 1);
          action = visible_only ? "duplicate visible part of folder" : "duplicate folder";
          pic.layer_edit.duplicate_folder(source, visible_only);
          const auto serials = added_serials(pic, before);
          if (serials.empty()) return false;  // a hidden folder's visible part: nothing
          out = {UndoNewLayer2::record_kind, [=](Pic& p) {
                   replay_adding(p, serials, [=](Pic& q) {
                     std::unique_ptr<UndoData> r(q.layer_edit.apply_duplicate_folder(by_serial(q, serial), visible_only));
                   });
                 }};
          out.redo_kind = UndoDelLayer2::record_kind;
        } else {
          action = "duplicate layer";
          pic.layer_edit.duplicate_layer(source);
          const auto serials = added_serials(pic, before);
          out = {UndoDuplicateLayer::record_kind, [=](Pic& p) {
                   replay_adding(p, serials, [=](Pic& q) {
                     std::unique_ptr<UndoData> r(q.layer_edit.apply_duplicate(by_serial(q, serial)));
                   });
                 }};
          out.redo_kind = UndoDelLayer::record_kind;
          out.again_kind = UndoNewLayer::record_kind;
        }
        return true;
      }
      case 5:
      case 6: {
        // Vector layers keep an empty raster; nothing merges into or out of one.
        const auto candidates = with(before, [&](Layer* l) {
          const int i = pic.index_of_layer(l);
          return pic.layer_edit.can_merge_down(l) && !l->vector_layer && !pic.get_layer(i - 1)->vector_layer;
        });
        if (candidates.empty()) return false;
        Layer* upper = any_of(candidates);
        const int serial = upper->serial;
        action = "merge down";
        // The lower layer's opacity goes into its pixels and becomes 255, with
        // an opacity record of its own under the merge's, unless one of that
        // layer is on top already. Undoing the merge restores the opacity
        // through it, so the record replays only values set while it is on top.
        const int ui = pic.index_of_layer(upper);
        Layer* lower = pic.get_layer(ui - 1);
        const int lower_serial = lower->serial;
        const bool clip = upper->group_prev && (ui - 1 == 0 || !lower->group_prev);
        const int top = model.undo.empty() ? -1 : model.undo.back();
        const bool on_top = top >= 0 && edits[top].kind == UndoLayerOpacity::record_kind &&
                            edits[top].layer == lower_serial;
        const bool opacity_record = !clip && lower->opacity != 255 && !on_top;
        pic.layer_edit.merge_down(upper);
        if (opacity_record) {
          auto value = std::make_shared<int>(-1);
          edits.push_back({UndoLayerOpacity::record_kind,
                           [lower_serial, value](Pic& p) {
                             if (*value >= 0) by_serial(p, lower_serial)->opacity = uint8_t(*value);
                           },
                           lower_serial, value});
          model.push(int(edits.size()) - 1, settings->undo_limit);
          in_effect.push_back(int(edits.size()) - 1);
        }
        out = {UndoMergeDown::record_kind, [serial](Pic& p) {
                 replay_apply(p, [serial](Pic& q) { return q.layer_edit.apply_merge_down(by_serial(q, serial)); });
               }};
        out.redo_kind = RedoMergeDown::record_kind;
        return true;
      }
      case 7: {
        const auto folders = with(before, [](Layer* l) { return l->is_folder(); });
        if (folders.empty()) return false;
        Layer* folder = any_of(folders);
        const int h = pic.index_of_layer(folder), e = pic.index_of_layer(find_folder_end(&pic, folder));
        const int to = pick(0, count - 1);
        if (to >= e && to <= h) return false;  // into its own run
        const int serial = folder->serial;
        action = "move folder";
        pic.layer_edit.move_layer(folder, to);
        out = {UndoMoveFolder::record_kind, [serial, to](Pic& p) {
                 replay_apply(p, [serial, to](Pic& q) { return q.layer_edit.apply_move_folder(by_serial(q, serial), to); });
               }};
        return true;
      }
      case 8:
      case 9: {
        if (vector_layers.empty()) return false;
        Layer* layer = any_of(vector_layers);
        const int serial = layer->serial;
        const int name = ++stroke_names;
        const int w = pick(1, 40), h = pick(1, 40), x = pick(0, width - w), y = pick(0, height - h);
        const uint16_t g = uint16_t(pick(0, 255)), r = uint16_t(pick(0, 255));
        action = "put stroke " + std::to_string(name);
        auto draw = [=](Pic& p) {
          p.set_current_layer(by_serial(p, serial));
          c_pen_points stroke;
          rect_stroke_engine::set_geometry(stroke, x, y, w, h);
          stroke.color[0] = uint16_t(name), stroke.color[1] = g, stroke.color[2] = r;
          get_cbrush_engine()->replay_vec_stroke(&p, nullptr, &stroke);
        };
        draw(pic);
        out = {UndoPaintData::record_kind, draw};
        out.redo_kind = c_redo_vec_brush::record_kind;
        out.again_kind = c_undo_vec_brush::record_kind;
        return true;
      }
      case 10: {
        const auto with_strokes = with(vector_layers, [](Layer* l) { return l->pen_strokes.size() > 0; });
        if (with_strokes.empty()) return false;
        Layer* layer = any_of(with_strokes);
        c_pen_points* stroke = layer->pen_strokes[pick(0, layer->pen_strokes.size() - 1)];
        const int serial = layer->serial, name = stroke->color[0];
        action = "take stroke " + std::to_string(name) + " off";
        pic.redo_vec_brush(layer, stroke);
        out = {c_redo_vec_brush::record_kind, [serial, name](Pic& p) {
                 Layer* l = by_serial(p, serial);
                 std::unique_ptr<UndoData> r(take_vec_stroke_off(&p, l, stroke_named(l, name)));
               }};
        out.redo_kind = c_undo_vec_brush::record_kind;
        return true;
      }
      default: {
        const auto with_strokes = with(vector_layers, [](Layer* l) { return l->pen_strokes.size() > 0; });
        if (with_strokes.empty()) return false;
        Layer* layer = any_of(with_strokes);
        c_pen_points* stroke = layer->pen_strokes[pick(0, layer->pen_strokes.size() - 1)];
        const int serial = layer->serial, name = stroke->color[0];
        const int w = pick(1, 40), h = pick(1, 40), x = pick(0, width - w), y = pick(0, height - h);
        action = "new geometry for stroke " + std::to_string(name);
        auto holder = std::make_unique<c_pen_points>();
        rect_stroke_engine::set_geometry(*holder, x, y, w, h);
        pic.transform_vec_brush(engine, layer, nullptr, stroke, holder.release());
        out = {c_undo_vec_brush_transform::record_kind, [=](Pic& p) {
                 Layer* l = by_serial(p, serial);
                 auto other = std::make_unique<c_pen_points>();
                 rect_stroke_engine::set_geometry(*other, x, y, w, h);
                 std::unique_ptr<UndoData> r(exchange_vec_stroke_geometry(&p, get_cbrush_engine(), l, nullptr,
                                                                          stroke_named(l, name), other.release()));
               }};
        return true;
      }
    }
  }

  void run(uint32_t seed, int steps) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto pic = blank();
    std::vector<net_edit> edits;  // every edit made, by number
    std::vector<int> in_effect;    // numbers of the edits the picture shows, oldest first
    // Numbers of the changes no undo takes back, each done where it stands
    // among the edits: a mask the picture gave a layer, which stays when the
    // edit that made it is undone (its tiles go back, not its absence).
    std::vector<int> lasting;
    std::vector<int> replay_order;  // in_effect and lasting merged, oldest first
    stack_model model;
    settings->undo_limit = 10;
    std::unique_ptr<Pic> replayed;   // a blank picture with replayed_edits replayed
    std::vector<int> replayed_edits;
    replay_stale = false;

    for (int step = 0; step < steps; step++) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
      const int roll = pick(0, 99);
      std::string action;
      net_edit picture_made;
      if (roll < 35 && pick(0, 1) == 0) {
        mask_made_for = -1;
        if (picture_edit(*pic, rng, picture_made, action, model)) {
          if (mask_made_for >= 0) {
            edits.push_back({-1, [serial = mask_made_for](Pic& p) {
                               if (Layer* l = by_serial(p, serial)) add_mask(l);
                             }});
            lasting.push_back(int(edits.size()) - 1);
          }
          edits.push_back(picture_made);
          model.push(int(edits.size()) - 1, settings->undo_limit);
          in_effect.push_back(int(edits.size()) - 1);
        }
      } else if (roll < 35) {
        action = "edit";
        rect_edit e = random_rect(rng, *pic);
        edit(*pic, e);
        edits.push_back({e.selection ? 7 : 5, [e](Pic& p) { paint(p, e); }});
        model.push(int(edits.size()) - 1, settings->undo_limit);
        in_effect.push_back(int(edits.size()) - 1);
      } else if (roll < 43) {
        action = "set";
        auto set = std::make_unique<UndoSet>();
        std::vector<rect_edit> members;
        for (int i = pick(1, 3); i > 0; i--) {
          rect_edit e = random_rect(rng, *pic);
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
      } else if (roll < 63) {
        if (structure_edit(*pic, rng, picture_made, action, edits, in_effect, model)) {
          edits.push_back(picture_made);
          model.push(int(edits.size()) - 1, settings->undo_limit);
          in_effect.push_back(int(edits.size()) - 1);
        }
      } else if (roll < 77) {
        action = "undo";
        const int token = model.step(model.undo, model.redo, false);
        const int expected = token < 0 ? 0 : edits[token].kind;
        ASSERT_EQ(pic->undo(), expected);
        if (token >= 0) {
          ASSERT_EQ(in_effect.back(), token);
          in_effect.pop_back();
        }
      } else if (roll < 90) {
        action = "redo";
        const int token = model.step(model.redo, model.undo, true);
        const int expected = token < 0 ? 0 : edits[token].redo_kind >= 0 ? edits[token].redo_kind : edits[token].kind;
        ASSERT_EQ(pic->redo(), expected);
        if (token >= 0) {
          in_effect.push_back(token);
          if (edits[token].again_kind >= 0) edits[token].kind = edits[token].again_kind;
        }
      } else if (roll < 93) {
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

      // The replay is kept between steps and made again from a blank picture
      // only when an edit it holds was taken back or changed by a merge.
      replay_order.clear();
      std::merge(in_effect.begin(), in_effect.end(), lasting.begin(), lasting.end(), std::back_inserter(replay_order));
      const bool extends = replayed_edits.size() <= replay_order.size() &&
                           std::equal(replayed_edits.begin(), replayed_edits.end(), replay_order.begin());
      if (!replayed || !extends || replay_stale) {
        replayed = blank();
        replayed_edits.clear();
        replay_stale = false;
      }
      for (size_t k = replayed_edits.size(); k < replay_order.size(); k++) {
        edits[replay_order[k]].replay(*replayed);
        replayed_edits.push_back(replay_order[k]);
      }
      ASSERT_TRUE(same_pictures(*pic, *replayed));
      ASSERT_EQ(attributes(*pic), attributes(*replayed));
    }
  }

  kvtest::temp_dir folder;
  scoped_test_hooks hooks;
  rect_stroke_engine* engine = nullptr;
  int stroke_names = 0;
  bool replay_stale = false;  // a merge changed an edit the replay holds
  int mask_made_for = -1;     // the serial number of a layer a picture edit gave a mask
  std::vector<uint8_t> snapshot_a, snapshot_b;
  c_main_config* config = nullptr;
  uint32_t load = 90;
  uint32_t now = 1000;
};

// A whole number from the environment, or fallback when the variable is
// unset or not a number of at least 1.
uint32_t env_count(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  return *end == 0 && v >= 1 && v <= UINT32_MAX ? uint32_t(v) : fallback;
}

#ifdef KV_UNDO_RANDOM_LONG
// The long sweep (labelled long, make test-long): seeds 1 to 300 of 400 steps.
constexpr uint32_t default_steps = 400;
#else
constexpr uint32_t default_steps = 250;
#endif

// The steps of every run: default_steps, or KV_UNDO_RANDOM_STEPS.
int steps_wanted() {
  return int(std::min<uint32_t>(env_count("KV_UNDO_RANDOM_STEPS", default_steps), 1u << 20));
}

// The seeds CI runs, a test each: a seed takes a few seconds in the
// address-checked tree, where each test must stay within ten.
class UndoRandomSeedTest : public UndoRandomTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(UndoRandomSeedTest, TheHistoryAlwaysMatchesAReplayOfTheEditsInEffect) { run(GetParam(), steps_wanted()); }

#ifdef KV_UNDO_RANDOM_LONG
INSTANTIATE_TEST_SUITE_P(LongSweep, UndoRandomSeedTest, ::testing::Range(1u, 301u));
#else
// 1 to 5, and seeds that once failed: 133 and 153 grew the canvas over what a
// cut taken back had left past its edge, 231 moved a layer over the rows a
// cut left there.
INSTANTIATE_TEST_SUITE_P(Seeds, UndoRandomSeedTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 133u, 153u, 231u));
#endif

// Longer runs on demand, skipped unless asked for: KV_UNDO_RANDOM_SEEDS seeds
// from KV_UNDO_RANDOM_FIRST_SEED (1), each of KV_UNDO_RANDOM_STEPS steps, e.g.
//   KV_UNDO_RANDOM_SEEDS=100 KV_UNDO_RANDOM_STEPS=1000 undo_test --gtest_filter='*SeedsFromTheEnvironment'
TEST_F(UndoRandomTest, SeedsFromTheEnvironment) {
  if (!std::getenv("KV_UNDO_RANDOM_SEEDS") && !std::getenv("KV_UNDO_RANDOM_FIRST_SEED"))
    GTEST_SKIP() << "set KV_UNDO_RANDOM_SEEDS or KV_UNDO_RANDOM_FIRST_SEED";
  const uint32_t first = env_count("KV_UNDO_RANDOM_FIRST_SEED", 1), seeds = env_count("KV_UNDO_RANDOM_SEEDS", 1);
  const int steps = steps_wanted();
  // Every seed runs, so that a failure names all the seeds that fail.
  for (uint32_t k = 0; k < seeds; k++) run(first + k, steps);
}

}  // namespace
}  // namespace paint

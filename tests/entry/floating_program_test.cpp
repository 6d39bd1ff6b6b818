// A moved selection (the move tool's floating pixels) in the running program:
// every command of the Layer, Edit, Image and Select menus, and the layer
// commands the keys run, meets it dropped into its layer first, as the same
// command does after the user dropped it; moving its layer in the list and
// clipping it keep it floating with the layer; Merge Down and Duplicate Layer
// keep the moved pixels; the auto-save holds them while the user's picture still
// floats; a script's duplicate of the picture holds them; the eyedropper from
// the layer picks them where they show; and redo is not offered while a
// folder's selection floats. A file written while a folder's selection floats
// has a merged image that is the composition of its layers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../sgui/modal_driver.h"
#include "../support/foreign_dib.h"
#include "../support/moved_selection.h"
#include "../support/program_keys.h"
#include "../support/psd_merged_image.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "base/dib/dib.h"
#include "base/settings/param_registry.h"
#include "brush/ports/color_mgr.h"
#include "commands/execute_command.h"
#include "picture/compose/pic_compose.h"
#include "picture/image_object.h"
#include "panels/layer_panel.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/clipboard.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/ui_mgr.h"
#include "sgui/widgets/spline_ctrl.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;
using kvtest::alpha_at;
using kvtest::clipboard_dib;
using kvtest::layer_bytes;
using kvtest::lifted;
using kvtest::make_moved_selection;
using kvtest::moved_selection;
using kvtest::moved_selection_options;

constexpr int moved_y = moved_selection::stroke_y + moved_selection::drop;

class FloatingProgramTest : public kvtest::program_test {};

// --- the walk through the menus --------------------------------------------------

// What the picture holds after a command: each layer's name and pixels (a
// folder's own tiles only cache its look and are left out), and, for the
// commands that fill it, what other programs get from the clipboard.
struct outcome {
  std::vector<uint8_t> shown;  // the picture's composite right after the command
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> pixels;
  std::vector<uint8_t> clipboard;
  std::string saved;  // the file the command wrote
  bool operator==(const outcome&) const = default;
};

void empty_clipboard() {
  c_clipboard cb;
  if (cb.open(nullptr)) EmptyClipboard();
}

// A 2 x 1 32-bit DIB on the clipboard, as another program puts one there.
void put_foreign_dib() {
  kvtest::put_foreign_dib(kvtest::dib_block(40, 2, 1, 32, 0, 0, {0, 0, 255, 255, 0, 255, 0, 255}));
}

// Answers a tone curve dialog with one channel's curve turned upside down.
std::function<void(TForm*)> invert_curve(int channel) {
  return [channel](TForm* f) {
    TComboBox* list = kvtest::nth_control<TComboBox>(f, 0);
    list->SetItemIndex(channel);
    list->OnChange(list);
    TSplineCtrl* editor = kvtest::nth_control<TSplineCtrl>(f, 0);
    editor->SetCurveText("0 4096 4096 0");
    editor->Changed();
    f->ModalResult = mrOk;
  };
}

void press_ok(TForm* f) { f->ModalResult = mrOk; }

struct walk_row {
  const char* name;
  int id;
  moved_selection_options set_up = {};
  std::function<void(TForm*)> dialog = press_ok;  // answers what the command shows
  std::function<void()> before = [] {};           // readies what the command takes
  std::function<void()> after = [] {};            // puts a setting it flipped back
  bool clipboard = false;
};

constexpr moved_selection_options on_folder{lifted::folder};

class walk {
public:
  explicit walk(const kvtest::temp_dir& dir) : dir_(dir) {}

  // The command run on a moved selection, and run after the user dropped
  // the selection (choosing a tool drops it), give one outcome.
  void check(const walk_row& row) {
    SCOPED_TRACE(row.name);
    const outcome floating = run(row, false);
    const outcome dropped = run(row, true);
    EXPECT_TRUE(floating == dropped) << row.name << ": the command missed the moved pixels";
    EXPECT_FALSE(dropped.pixels.empty());
  }

private:
  outcome run(const walk_row& row, bool drop_first) {
    outcome out;
    moved_selection m = make_moved_selection(row.set_up);
    if (!m.pic || !m.pic->floating) return out;
    if (drop_first) {
      execute_command(cmd::tool_rect_select);
      EXPECT_EQ(m.pic->floating, nullptr);
    }
    empty_clipboard();
    row.before();
    const std::string png = dir_.file("layer" + std::to_string(++saves_) + ".png");
    test_hooks().file_dialog = [&png](const file_dialog_call& call, std::string& name, int& index) {
      if (!call.save || call.default_ext != "png") return false;
      name = png;
      index = 1;
      return true;
    };
    auto app_idle = Application->OnIdle;
    {
      kvtest::modal_driver answer(row.dialog);
      execute_command(row.id);
    }
    Application->OnIdle = app_idle;
    test_hooks().file_dialog = [](const file_dialog_call&, std::string&, int&) { return false; };
    row.after();
    if (Pic* p = get_active_pic()) {
      recompose_all(p, 0xFF);
      const c_dib24* flat = p->flat_image;
      out.shown.assign(flat->bits, flat->bits + size_t(flat->stride) * size_t(flat->height));
      if (p->floating) execute_command(cmd::tool_rect_select);
    }
    if (row.clipboard) out.clipboard = clipboard_dib();
    if (std::filesystem::exists(png)) out.saved = kvtest::read_file(png);
    Pic* p = get_active_pic();
    for (int i = 0; p && i < p->get_layer_count(); ++i) {
      Layer* layer = p->get_layer(i);
      out.names.push_back(layer->name);
      if (layer->kind == layer_kind_layer) out.pixels.push_back(layer_bytes(p, layer));
    }
    close_active_view();
    kvtest::pump();
    return out;
  }

  const kvtest::temp_dir& dir_;
  int saves_ = 0;
};

void toggle(int id) { execute_command(id); }

TEST_F(FloatingProgramTest, EveryLayerStructureCommandMeetsTheMovedPixelsInTheirLayer) {
  const walk_row rows[] = {
      {"new layer", cmd::layer_new},
      {"new vector layer", cmd::layer_new_vector},
      {"new 1-bit layer", cmd::layer_new_1bit},
      {"new 8-bit layer", cmd::layer_new_8bit},
      {"new folder", cmd::layer_new_folder},
      {"duplicate layer", cmd::layer_duplicate},
      {"duplicate folder", cmd::layer_duplicate_folder, on_folder},
      {"duplicate folder, visible layers", cmd::layer_duplicate_folder_visible, on_folder},
      {"delete layer", cmd::layer_delete},
      {"delete folder", cmd::layer_delete, on_folder},
      {"merge down", cmd::layer_merge_down},
      {"dry", cmd::layer_dry},
      {"move up", cmd::layer_move_up},
      {"move down", cmd::layer_move_down},
      {"layer above", cmd::layer_select_above},
      {"layer below", cmd::layer_select_below},
      {"group with below", cmd::layer_group_with_below},
      {"load vector layer", cmd::layer_load_vector},
  };
  run([&] {
    walk w(dir);
    for (const walk_row& row : rows) w.check(row);
  });
}

TEST_F(FloatingProgramTest, EveryLayerPixelMaskAndFileCommandMeetsTheMovedPixelsInTheirLayer) {
  const moved_selection_options one_bit{lifted::layer, cmd::layer_new_1bit};
  const moved_selection_options masked{lifted::layer, cmd::layer_new, true};
  const moved_selection_options masked_folder{lifted::folder, cmd::layer_new, true};
  const walk_row rows[] = {
      {"change layer colour", cmd::layer_change_color, one_bit, press_ok,
       [] { execute_command(cmd::option_toggle_color_index); },
       [] { execute_command(cmd::option_toggle_color_index); }},
      {"paint the layer mask", cmd::layer_paint_mask, {}, press_ok, [] {}, [] { toggle(cmd::layer_paint_mask); }},
      {"selection to mask", cmd::layer_selection_to_mask},
      {"add selection to mask", cmd::layer_add_selection_to_mask, masked},
      {"subtract selection from mask", cmd::layer_subtract_selection_from_mask, masked},
      {"mask to selection", cmd::layer_mask_to_selection, masked_folder},
      {"add mask to selection", cmd::layer_add_mask_to_selection, masked_folder},
      {"subtract mask from selection", cmd::layer_subtract_mask_from_selection, masked_folder},
      {"save layer", cmd::layer_save},
      {"extract line", cmd::layer_extract_line},
      {"mirror left-right", cmd::layer_hreverse},
      {"mirror top-bottom", cmd::layer_vreverse},
      {"show the current layer only", cmd::layer_show_current_only},
      {"clear layer", cmd::layer_clear},
      {"clear folder", cmd::layer_clear, on_folder},
  };
  run([&] {
    walk w(dir);
    for (const walk_row& row : rows) w.check(row);
  });
}

TEST_F(FloatingProgramTest, EveryEditImageAndSelectCommandMeetsTheMovedPixelsInTheirLayer) {
  const walk_row rows[] = {
      {"undo", cmd::edit_undo},
      {"cut", cmd::edit_cut, {}, press_ok, [] {}, [] {}, true},
      {"copy", cmd::edit_copy, {}, press_ok, [] {}, [] {}, true},
      {"copy with alpha", cmd::edit_copy_with_alpha, {}, press_ok, [] {}, [] {}, true},
      {"paste", cmd::edit_paste, {}, press_ok, put_foreign_dib},
      {"paste with alpha", cmd::edit_paste_with_alpha, {}, press_ok, put_foreign_dib},
      {"erase", cmd::edit_erase},
      {"fill", cmd::edit_fill},
      {"canvas size", cmd::image_canvas_size},
      {"trim to the selection", cmd::image_trim_to_selection},
      {"tone curve", cmd::image_tone_curve, {}, invert_curve(0)},
      {"tone curve HSV", cmd::image_tone_curve_hsv, {}, invert_curve(2)},
      {"select all", cmd::select_all, on_folder},
      {"deselect", cmd::select_deselect, on_folder},
      {"invert the selection of a folder", cmd::select_invert, on_folder},
      {"invert the selection of a layer", cmd::select_invert},
      {"expand the selection", cmd::select_modify_expand, on_folder},
      {"contract the selection", cmd::select_modify_contract, on_folder},
      {"expand by 1 pixel", cmd::select_modify_expand_1px, on_folder},
      {"contract by 1 pixel", cmd::select_modify_contract_1px, on_folder},
      {"show the selection", cmd::select_show, on_folder, press_ok, [] {}, [] { toggle(cmd::select_show); }},
  };
  run([&] {
    walk w(dir);
    for (const walk_row& row : rows) w.check(row);
  });
}

// --- the moved pixels kept -------------------------------------------------------

// Whether the layer shows the stroke's ink at (x, y): opaque and dark.
bool ink_at(Layer* layer, int x, int y) {
  unsigned char p[4] = {};
  layer->get_pixel(p, x, y);
  return p[3] > 128 && p[0] < 128;
}

// A moved selection, then Layer > move down and move up (the folder it was
// lifted from, or its layer), 0x8520 (clip to the layer below) and 0x8521
// (its end), and the same from the layer panel's road, each a step on the
// last: the selection floats on over the same layer through every one, as
// the layer moves or is clipped; dropped at the end, its pixels are where
// it was moved to, in its layer.
TEST_F(FloatingProgramTest, LayerOrderAndClippingKeepASelectionFloatingWithItsLayer) {
  run([&] {
    for (lifted what : {lifted::layer, lifted::folder}) {
      SCOPED_TRACE(what == lifted::layer ? "a layer" : "a folder");
      moved_selection m = make_moved_selection({what});
      ASSERT_TRUE(m.pic && m.pic->floating);
      Layer* moved = what == lifted::layer ? m.layer : m.folder;
      ASSERT_EQ(m.pic->get_current_layer(), moved);
      ASSERT_EQ(m.pic->floating->layer, moved);
      const int top = m.pic->index_of_layer(moved);
      struct step {
        const char* name;
        std::function<void()> run;
        std::function<bool()> done;
      };
      const step steps[] = {
          {"move down", [] { execute_command(cmd::layer_move_down); },
           [&] { return m.pic->index_of_layer(moved) < top; }},
          {"move up", [] { execute_command(cmd::layer_move_up); },
           [&] { return m.pic->index_of_layer(moved) == top; }},
          {"clip to the layer below", [] { execute_command(cmd::layer_group_with_below); },
           [&] { return moved->group_prev == 1; }},
          {"end the clipping", [] { execute_command(cmd::layer_ungroup); },
           [&] { return moved->group_prev == 0; }},
          {"the panel's clipping box", [&] { apply_layer_group_prev(m.pic, true); },
           [&] { return moved->group_prev == 1; }},
          {"dragged below the bottom layer", [&] { moved->move_before(m.pic->get_layer(0)); },
           [&] { return m.pic->index_of_layer(moved) < top; }},
      };
      for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        s.run();
        kvtest::pump();
        EXPECT_TRUE(s.done()) << "the command ran";
        ASSERT_NE(m.pic->floating, nullptr) << "still floating";
        EXPECT_EQ(m.pic->floating->layer, moved);
      }
      execute_command(cmd::tool_rect_select);
      EXPECT_EQ(m.pic->floating, nullptr) << "dropped by the tool";
      EXPECT_GT(alpha_at(m.layer, 200, moved_y), 200) << "where the selection was moved to";
      EXPECT_EQ(alpha_at(m.layer, 200, moved_selection::stroke_y), 0) << "not where it was lifted";
      EXPECT_GT(alpha_at(m.layer, 400, moved_selection::stroke_y), 200) << "the part left in place";
      close_active_view();
      kvtest::pump();
    }
  });
}

// The report's way: a moved selection, then Merge Down (Ctrl+E) and a save,
// or Duplicate Layer. The layer below and the file, or the copy, hold the
// moved pixels, and nothing is left where they were lifted from.
TEST_F(FloatingProgramTest, MergeDownAndDuplicateLayerKeepTheMovedPixels) {
  const std::string path = dir.file("merged.psd");
  test_hooks().file_dialog = [path](const file_dialog_call&, std::string& name, int& index) {
    name = path;
    index = 1;  // psd
    return true;
  };
  constexpr int y0 = moved_selection::stroke_y;
  run([&] {
    moved_selection m = make_moved_selection();
    ASSERT_NE(m.pic, nullptr);
    Layer* below = m.pic->get_layer(0);
    execute_command(cmd::layer_merge_down);
    ASSERT_EQ(m.pic->get_layer_count(), 1);
    EXPECT_TRUE(ink_at(below, 200, moved_y));
    EXPECT_FALSE(ink_at(below, 200, y0));
    EXPECT_TRUE(ink_at(below, 400, y0)) << "the unmoved half";
    execute_command(cmd::file_save_as);
    close_active_view();
    kvtest::pump();
    execute_command(cmd::file_open);
    Pic* back = get_active_pic();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(ink_at(back->get_layer(0), 200, moved_y)) << "the file holds them";
    EXPECT_FALSE(ink_at(back->get_layer(0), 200, y0));
    close_active_view();
    kvtest::pump();

    m = make_moved_selection();
    execute_command(cmd::layer_duplicate);
    Layer* copy = m.pic->get_current_layer();
    ASSERT_NE(copy, m.layer);
    EXPECT_TRUE(ink_at(copy, 200, moved_y));
    EXPECT_FALSE(ink_at(copy, 200, y0)) << "no hole's edge: the lifted part is gone";
    EXPECT_TRUE(ink_at(copy, 400, y0));
  });
}

// The auto-save every minute: 70 seconds after the move the file holds what
// the user sees, the moved pixels where they were moved to, while the user's
// picture still floats with its history as it was.
TEST_F(FloatingProgramTest, TheAutoSaveHoldsTheMovedPixelsWhileThePictureStillFloats) {
  std::uint32_t now = 5000000;
  test_hooks().clock = [&now] { return now; };
  constexpr int y0 = moved_selection::stroke_y;
  const std::string file = dir.file("auto_save/auto_save.psd");
  test_hooks().file_dialog = [file](const file_dialog_call&, std::string& name, int&) {
    name = file;
    return true;
  };
  run([&] {
    get_param_registry()->set_param_double(30610, 1);  // every minute
    moved_selection m = make_moved_selection();
    ASSERT_NE(m.pic, nullptr);
    kvtest::idle();
    ASSERT_FALSE(std::filesystem::exists(file)) << "not a minute yet";
    const FloatObject* floating = m.pic->floating;
    const int records = m.pic->undo_stack.size();
    const std::vector<uint8_t> layer_before = layer_bytes(m.pic, m.layer);
    now += 70000;
    kvtest::idle();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(m.pic->floating, floating) << "the picture still floats";
    EXPECT_EQ(m.pic->undo_stack.size(), records);
    EXPECT_EQ(layer_bytes(m.pic, m.layer), layer_before);

    execute_command(cmd::file_open);
    Pic* back = get_active_pic();
    ASSERT_NE(back, m.pic);
    ASSERT_EQ(back->get_layer_count(), 2);
    EXPECT_TRUE(ink_at(back->get_layer(1), 200, moved_y)) << "the moved pixels";
    EXPECT_FALSE(ink_at(back->get_layer(1), 200, y0));
    EXPECT_TRUE(ink_at(back->get_layer(1), 400, y0));
  });
  test_hooks().clock = nullptr;
}

// --- the merged image of a folder moved ----------------------------------------

// A folder holding a layer of blue ink and above it a multiply layer of red
// paint, made as a user makes them; the ink's left half selected and moved
// with the folder current, 200 pixels down onto the red paint, which lies
// outside the selection and stays. Moved as one, the folder shows the ink
// over the red; dropped, each layer moves on its own and the red multiplies
// the ink.
struct moved_folder {
  Pic* pic = nullptr;
  Layer *folder = nullptr, *ink = nullptr, *red = nullptr;
};

constexpr int ink_y = 200, red_y = 400;

// One stroke along y from x = 100 to x = 500 on a new layer.
Layer* stroke_layer(Pic* pic, Rgb colour, int size, int y) {
  execute_command(cmd::layer_new);
  Layer* layer = pic->get_current_layer();
  set_select_color(colour);
  execute_command(cmd::tool_brush);
  if (c_brush* brush = get_current_brush()) brush->set_size(size, true);
  kvtest::canvas_drag({100, double(y)}, {500, double(y)}, 16);
  EXPECT_GT(alpha_at(layer, 300, y), 200) << "the stroke was painted";
  return layer;
}

moved_folder make_moved_folder() {
  moved_folder m;
  execute_command(cmd::file_new_with_last_size);
  m.pic = get_active_pic();
  if (!m.pic) {
    ADD_FAILURE() << "no new picture";
    return m;
  }
  execute_command(cmd::view_fit_to_window);
  kvtest::idle();
  m.ink = stroke_layer(m.pic, Rgb(40, 90, 200), 40, ink_y);
  m.red = stroke_layer(m.pic, Rgb(230, 60, 60), 80, red_y);
  m.pic->layer_edit.set_blend_mode(m.red, blend_key("mul "), nullptr);
  // A folder in the normal blend above them, both moved up into it.
  execute_command(cmd::layer_new_folder);
  m.folder = m.pic->get_current_layer();
  m.pic->layer_edit.set_blend_mode(m.folder, blend_keys::norm, nullptr);
  for (Layer* layer : {m.red, m.ink}) {
    while (m.pic->get_current_layer() != layer && m.pic->index_of_layer(m.pic->get_current_layer()) > 0)
      execute_command(cmd::layer_select_below);
    execute_command(cmd::layer_move_up);
    EXPECT_EQ(layer->parent, m.folder);
  }
  EXPECT_LT(m.pic->index_of_layer(m.ink), m.pic->index_of_layer(m.red)) << "the ink under the red";
  while (m.pic->get_current_layer() != m.folder && m.pic->index_of_layer(m.pic->get_current_layer()) + 1 < m.pic->get_layer_count())
    execute_command(cmd::layer_select_above);
  EXPECT_EQ(m.pic->get_current_layer(), m.folder);
  execute_command(cmd::tool_rect_select);
  kvtest::canvas_drag({60, 160}, {300, 240});
  EXPECT_TRUE(m.pic->has_selection);
  kvtest::idle();
  execute_command(cmd::tool_move);
  kvtest::canvas_drag({200, double(ink_y)}, {200, double(red_y)});
  EXPECT_NE(m.pic->floating, nullptr) << "the folder's selection floats";
  kvtest::idle();
  return m;
}

// Straight-alpha R, G, B, A.
using rgba = std::array<int, 4>;

int div255(int x) { return (x * 257 + 255) >> 16; }

// The blend of a source channel s over a destination channel d: normal or
// multiply, the two modes of the picture.
int blended(uint32_t key, int d, int s) { return key == blend_key("mul ") ? div255(d * s) : s; }

rgba layer_rgba(Pic* pic, Layer* layer, int x, int y);

// The layers whose parent is `parent` (null for the top level), bottom first,
// as the picture's layer list holds them; folder ends left out.
std::vector<Layer*> children_of(Pic* pic, Layer* parent) {
  std::vector<Layer*> out;
  for (int i = 0; i < pic->get_layer_count(); i++)
    if (Layer* l = pic->get_layer(i); l->parent == parent && l->kind != layer_kind_folder_end) out.push_back(l);
  return out;
}

// A folder's look: its visible children, bottom first, composed over clear
// pixels with both alphas (a under, b over): l = 255 a + 255 b − a b, colour =
// ⌊(b (a B(d, s) + (255 − a) s) + d (255 a − a b)) / l⌋, alpha = div255(l).
rgba folder_rgba(Pic* pic, Layer* folder, int x, int y) {
  rgba d{0, 0, 0, 0};
  for (Layer* child : children_of(pic, folder)) {
    if (!child->visible) continue;
    const rgba s = layer_rgba(pic, child, x, y);
    const int a = d[3], b = div255(s[3] * child->opacity);
    if (b == 0) continue;
    const int l = 255 * a + 255 * b - a * b;
    for (int c = 0; c < 3; c++)
      d[c] = (b * (a * blended(child->blend_key, d[c], s[c]) + (255 - a) * s[c]) + d[c] * (255 * a - a * b)) / l;
    d[3] = div255(l);
  }
  return d;
}

rgba layer_rgba(Pic* pic, Layer* layer, int x, int y) {
  if (layer->is_folder()) return folder_rgba(pic, layer, x, y);
  unsigned char p[4];  // R, G, B, A
  layer->get_pixel(p, x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The picture's pixel composed from its layers over white, each visible one
// painted with its alpha α: d = div255(α B(d, s) + d (255 − α)).
std::array<int, 3> composed_rgb(Pic* pic, int x, int y) {
  std::array<int, 3> d{255, 255, 255};
  for (Layer* layer : children_of(pic, nullptr)) {
    if (!layer->visible) continue;
    const rgba s = layer_rgba(pic, layer, x, y);
    const int alpha = div255(s[3] * layer->opacity);
    for (int c = 0; c < 3; c++) d[c] = div255(alpha * blended(layer->blend_key, d[c], s[c]) + d[c] * (255 - alpha));
  }
  return d;
}

// Written while a folder's selection floats, by the auto-save and by Save As
// (which drops it first), the file's merged image is what its layers compose
// to (composed here from the layers the program reads back from the file),
// also where the moved ink lands on the red it multiplies with.
TEST_F(FloatingProgramTest, AFileWrittenWhileAFoldersSelectionFloatsMergesToItsLayers) {
  std::uint32_t now = 5000000;
  test_hooks().clock = [&now] { return now; };
  std::string target;
  test_hooks().file_dialog = [&target](const file_dialog_call&, std::string& name, int& index) {
    name = target;
    index = 1;  // psd
    return true;
  };
  run([&] {
    get_param_registry()->set_param_double(30610, 1);  // every minute
    const struct {
      const char* name;
      std::function<void()> write;
    } rows[] = {
        {"auto-save", [&] {
           target = dir.file("auto_save/auto_save.psd");
           now += 70000;
           kvtest::idle();
         }},
        {"save as", [&] {
           target = dir.file("moved.psd");
           execute_command(cmd::file_save_as);
         }},
    };
    for (const auto& row : rows) {
      SCOPED_TRACE(row.name);
      moved_folder m = make_moved_folder();
      ASSERT_NE(m.pic, nullptr);
      ASSERT_NE(m.pic->floating, nullptr);
      row.write();
      ASSERT_TRUE(std::filesystem::exists(target));
      const kvtest::psd_merged_image merged = kvtest::read_psd_merged_image(kvtest::read_file(target));
      // Red, green and blue; the grey edition's grey alone.
      const int channels = pixel_bytes == 4 ? 3 : 1;
      ASSERT_EQ(merged.channels.size(), size_t(channels));
      ASSERT_EQ(merged.width, m.pic->width);
      ASSERT_EQ(merged.height, m.pic->height);
      const int layers = m.pic->get_layer_count(), ink = m.pic->index_of_layer(m.ink);
      // Closed first: a picture open under the file's name would be shown
      // again instead of the file being read.
      close_active_view();
      kvtest::pump();

      execute_command(cmd::file_open);
      Pic* back = get_active_pic();
      ASSERT_NE(back, nullptr);
      ASSERT_EQ(back->get_layer_count(), layers);
      // The layers hold the drop: the ink where it was moved to, under the red.
      Layer* back_ink = back->get_layer(ink);
      EXPECT_GT(alpha_at(back_ink, 200, red_y), 200) << "the moved ink";
      EXPECT_EQ(alpha_at(back_ink, 200, ink_y), 0);
      int wrong = 0, first_x = -1, first_y = -1;
      for (int y = 0; y < merged.height; y++)
        for (int x = 0; x < merged.width; x++) {
          const std::array<int, 3> want = composed_rgb(back, x, y);
          for (int c = 0; c < channels; c++)
            if (std::abs(merged.at(c, x, y) - want[size_t(c)]) > 2) {
              if (wrong++ == 0) first_x = x, first_y = y;
              break;
            }
        }
      EXPECT_EQ(wrong, 0) << "pixels the merged image shows otherwise, the first at " << first_x << ", " << first_y;
      // Where the ink landed on the red, the red multiplies it: the last
      // channel (blue, or grey) is far darker than the ink's own.
      const int last = channels - 1;
      const std::array<int, 3> landed = composed_rgb(back, 200, red_y);
      EXPECT_LT(landed[size_t(last)], layer_rgba(back, back_ink, 200, red_y)[size_t(last)] * 3 / 4)
          << "the ink multiplied by the red";
      EXPECT_NEAR(merged.at(last, 200, red_y), landed[size_t(last)], 2);
      close_active_view();
      kvtest::pump();
    }
  });
  test_hooks().clock = nullptr;
}


// --- the eyedropper and redo -----------------------------------------------------

// The key tapped with the modifiers held, each pressed and let go around it
// as a hand does.
void chord(int key, Qt::KeyboardModifiers mods, const QString& text) {
  Qt::KeyboardModifiers held;
  const std::pair<Qt::KeyboardModifier, int> order[] = {{Qt::ControlModifier, Qt::Key_Control},
                                                        {Qt::ShiftModifier, Qt::Key_Shift}};
  for (const auto& [mod, k] : order)
    if (mods & mod) kvtest::send_key(QEvent::KeyPress, k, held |= mod);
  kvtest::send_key(QEvent::KeyPress, key, mods, text);
  kvtest::send_key(QEvent::KeyRelease, key, mods, text);
  for (const auto& [mod, k] : order)
    if (mods & mod) kvtest::send_key(QEvent::KeyRelease, k, held &= ~Qt::KeyboardModifiers(mod));
}
void redo_key() { chord(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(26))); }

// The window point of the active canvas view at a canvas point.
QPoint window_point(double x, double y) {
  const c_dpoint w = kvtest::active_canvas_view()->canvas_to_view(x, y);
  return QPoint(int(w.x + 0.5), int(w.y + 0.5));
}

// The eyedropper from the current layer, every way the user reaches it, at
// the moved pixels of a layer's and of a folder's selection: Ctrl+@ and the
// command for the other colour pick at the pointer, the right button where
// it is pressed when the eyedropper's source is the layer. Each picks the
// colour the drop leaves there, and the selection keeps floating.
TEST_F(FloatingProgramTest, TheEyedropperFromTheLayerPicksTheMovedPixelsWhereTheyShow) {
  const Rgb red(255, 0, 0);
  struct way {
    const char* name;
    std::function<void(QPoint)> pick;  // at a window point of the canvas
    Rgb (*picked)();
  };
  const way ways[] = {
      {"Ctrl+@",
       [](QPoint) { chord(Qt::Key_At, Qt::ControlModifier, QString(QChar(0))); },
       get_select_color},
      {"the other colour's command", [](QPoint) { execute_command(cmd::option_spuit_back_layer); }, get_back_color},
      {"the right button",
       [](QPoint w) {
         const int source = spuit_source;
         spuit_source = 2;  // the tool options' "layer"
         HWND h = kvtest::active_canvas_handle();
         kvtest::mouse(h, QEvent::MouseButtonPress, w.x(), w.y(), Qt::RightButton, Qt::RightButton);
         kvtest::pump();
         kvtest::mouse(h, QEvent::MouseButtonRelease, w.x(), w.y(), Qt::RightButton, Qt::NoButton);
         kvtest::pump();
         spuit_source = source;
       },
       get_select_color},
  };
  run([&] {
    for (const lifted what : {lifted::layer, lifted::folder}) {
      SCOPED_TRACE(what == lifted::layer ? "a layer's selection" : "a folder's selection");
      set_select_color(Rgb(0, 0, 0));  // the stroke's ink
      moved_selection m = make_moved_selection({what});
      ASSERT_NE(m.pic, nullptr);
      const FloatObject* floating = m.pic->floating;
      const QPoint at = window_point(200, moved_y);
      test_hooks().cursor_pos = [at] {
        POINT p{at.x(), at.y()};
        ClientToScreen(kvtest::active_canvas_handle(), &p);
        return p;
      };
      std::vector<std::vector<int>> picks;
      for (const way& w : ways) {
        set_select_color(red);
        set_back_color(red);
        w.pick(at);
        const Rgb c = w.picked();
        picks.push_back({c.r, c.g, c.b});
      }
      test_hooks().cursor_pos = nullptr;
      EXPECT_EQ(m.pic->floating, floating) << "the selection still floats";
      // What the drop leaves there.
      execute_command(cmd::tool_rect_select);
      unsigned char ink[4] = {};
      m.layer->get_pixel(ink, 200, moved_y);
      ASSERT_GT(ink[3], 200);
      for (size_t i = 0; i < picks.size(); ++i)
        EXPECT_EQ(picks[i], (std::vector<int>{ink[0], ink[1], ink[2]})) << ways[i].name << " picked the moved pixels";
      close_active_view();
      kvtest::pump();
    }
  });
}

// Redo (Ctrl+Shift+Z) while a folder's selection floats, its records still
// on the redo stack (a folder's lift pushes none): it is not offered, so the
// key does nothing and no error box comes; the selection keeps floating.
TEST_F(FloatingProgramTest, RedoIsNotOfferedWhileAFoldersSelectionFloats) {
  run([&] {
    moved_selection m = make_moved_selection({lifted::folder});
    ASSERT_NE(m.pic, nullptr);
    // Undo drops the selection and takes the move back, and the key redoes
    // it; undone again, the move tool lifts the folder's selection anew.
    execute_command(cmd::edit_undo);
    ASSERT_EQ(m.pic->floating, nullptr);
    const size_t undone = m.pic->undo_stack.size();
    redo_key();
    ASSERT_EQ(m.pic->undo_stack.size(), undone + 1) << "the key redoes";
    execute_command(cmd::edit_undo);
    ASSERT_TRUE(is_command_enabled(cmd::edit_redo));
    kvtest::canvas_drag({200, 200}, {200, 300});
    ASSERT_NE(m.pic->floating, nullptr);
    ASSERT_FALSE(m.pic->redo_stack.empty());
    const FloatObject* floating = m.pic->floating;
    const size_t undo = m.pic->undo_stack.size(), redo = m.pic->redo_stack.size();

    EXPECT_FALSE(is_command_enabled(cmd::edit_redo));
    redo_key();
    EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
    EXPECT_EQ(m.pic->floating, floating);
    EXPECT_EQ(m.pic->undo_stack.size(), undo);
    EXPECT_EQ(m.pic->redo_stack.size(), redo);
  });
}

// A script's duplicate of the picture (kv_cmd(519), the file command 0x8207)
// holds the moved pixels.
TEST_F(FloatingProgramTest, AScriptsDuplicateOfThePictureHoldsTheMovedPixels) {
  std::filesystem::create_directories(dir.file("script/menu"));
  kvtest::write_file(dir.file("script/menu/list.txt"), "dup.kas dup #duplicate\n");
  kvtest::write_file(dir.file("script/menu/dup.kas"), "void dup() {\n  kv_cmd(519);\n}\n");
  constexpr int y0 = moved_selection::stroke_y;
  run([&] {
    moved_selection m = make_moved_selection();
    ASSERT_NE(m.pic, nullptr);
    execute_command(cmd::script_first);  // the Script menu's first item
    Pic* copy = get_active_pic();
    ASSERT_NE(copy, m.pic);
    ASSERT_EQ(copy->get_layer_count(), 2);
    EXPECT_TRUE(ink_at(copy->get_layer(1), 200, moved_y)) << "the moved pixels";
    EXPECT_FALSE(ink_at(copy->get_layer(1), 200, y0));
    EXPECT_TRUE(ink_at(copy->get_layer(1), 400, y0));
  });
}

}  // namespace

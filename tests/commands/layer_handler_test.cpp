// The layer handler and the layer routines it shares with the command
// objects: neighbour searches over folders, moving, clipping, constant-colour
// layers, vector layers, the mask commands, drying and mask painting.
#include "app/services/color_mgr.h"
#include "app/documents/vector_layer.h"
#include "brush/engine/brush_engine.h"
#include "brush/types/bt_sketch.h"
#include "commands/execute_command.h"
#include "commands/handlers/layer_routines.h"
#include "../picture/picture_fixture.h"
#include "handler_fixture.h"
#include "picture/layer_image.h"
#include "picture/layer_mask.h"
#include "picture/ports/mode_flags.h"
#include "picture/tree/layer_tree.h"
#include "picture/ports/plugin_notify.h"
#include "raster/blend/blend_key.h"
#include "raster/tiles/tile_view.h"

namespace paint {
// The picture tests' pixel writer.
struct layer_pixels : PictureTest {
  using PictureTest::put_pixel;
};
}  // namespace paint

namespace kvtest {
namespace {

// The member is static, so this is a plain function pointer and the tests can call it without a
// PictureTest object.
constexpr auto put_pixel = &layer_pixels::put_pixel;

// Index 0 is the bottom layer, so the lists compared below read from bottom to top.
std::vector<std::string> names(Pic* p) {
  std::vector<std::string> out;
  for (int i = 0; i < p->get_layer_count(); i++) out.push_back(p->get_layer(i)->name);
  return out;
}

class LayerHandler : public HandlerTest {
protected:
  // Bottom to top: a, the closed folder C with "in c", b, the open folder O
  // with "in o", top.
  Pic* open_tree() {
    Pic* p = open_picture(64, 64);
    p->get_layer(0)->name = "a";
    // A folder is a run in the flat list: its end marker lies lowest, then its contents, and the
    // folder layer itself on top. Pushing in another order would give a different tree.
    push_layer(p, "end c", layer_kind_folder_end);
    push_layer(p, "in c");
    push_layer(p, "C", layer_kind_closed_folder);
    push_layer(p, "b");
    push_layer(p, "end o", layer_kind_folder_end);
    push_layer(p, "in o");
    push_layer(p, "O", layer_kind_open_folder);
    push_layer(p, "top");
    // The tree is derived from the flat list, so it is rebuilt once all the layers are in place.
    p->rebuild_layer_tree();
    return p;
  }
  // Returns the lowest layer with that name, or null; the names in open_tree are unique.
  Layer* named(Pic* p, const std::string& name) {
    for (int i = 0; i < p->get_layer_count(); i++)
      if (p->get_layer(i)->name == name) return p->get_layer(i);
    return nullptr;
  }
};

TEST_F(LayerHandler, SelectingNeighboursPassesClosedFoldersAndFolderEnds) {
  Pic* p = open_tree();
  struct row {
    const char *from, *below, *above;  // "" none
  };
  // Going down from O enters the open folder, and going down from "in o" skips its end marker to
  // reach b. Going down from C jumps over "in c" and "end c" to a, since a closed folder hides its
  // contents.
  const row rows[] = {
      {"top", "O", ""},  {"O", "in o", "top"}, {"in o", "b", "O"},
      {"b", "C", "in o"}, {"C", "a", "b"},      {"a", "", "C"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.from);
    p->set_current_layer(named(p, r.from));
    ASSERT_EQ(p->current_layer->name, r.from);
    EXPECT_EQ(is_command_enabled(0x8550), *r.below != 0);
    EXPECT_EQ(is_command_enabled(0x8551), *r.above != 0);
    // Runs even where the command is disabled: at the end of the list the selection must stay
    // where it was.
    execute_command(0x8550);
    EXPECT_EQ(p->current_layer->name, *r.below ? r.below : r.from);
    // The command above may have moved the selection, so the start is set again before trying the
    // other direction.
    p->set_current_layer(named(p, r.from));
    execute_command(0x8551);
    EXPECT_EQ(p->current_layer->name, *r.above ? r.above : r.from);
  }
  // A missing picture or layer gives no neighbour instead of a failure.
  EXPECT_EQ(find_listed_layer_below(nullptr, nullptr), nullptr);
  EXPECT_EQ(find_selectable_layer_above(p, nullptr), nullptr);
}

TEST_F(LayerHandler, MovingDownPassesAClosedFolderInOneStepAndTakesAnOpenFolderWhole) {
  Pic* p = open_tree();
  // b sits directly above C. One step carries it past C, "in c" and "end c" together, from index 4
  // to index 1; stopping sooner would put it inside the folder.
  p->set_current_layer(named(p, "b"));
  execute_command(0x8554);
  EXPECT_EQ(names(p), (std::vector<std::string>{"a", "b", "end c", "in c", "C", "end o", "in o", "O", "top"}));

  // Three entries move as one block past another block of three: O goes from index 7 to 4, and the
  // closed folder ends up at 5 to 7 with its order kept.
  p->set_current_layer(named(p, "O"));
  execute_command(0x8554);
  // The open folder goes with its contents, and past the closed one.
  EXPECT_EQ(names(p), (std::vector<std::string>{"a", "b", "end o", "in o", "O", "end c", "in c", "C", "top"}));

  // At the ends of the list.
  p->set_current_layer(named(p, "top"));
  EXPECT_FALSE(is_command_enabled(0x8553));
  EXPECT_TRUE(is_command_enabled(0x8554));
  p->set_current_layer(named(p, "a"));
  EXPECT_FALSE(is_command_enabled(0x8554));
  EXPECT_TRUE(is_command_enabled(0x8553));
  // Only b lies directly above a, so one step up swaps the two.
  execute_command(0x8553);
  EXPECT_EQ(p->get_layer(1)->name, "a");
}

TEST_F(LayerHandler, ClipOnAndOffAreNeverBothOffered) {
  Pic* p = open_picture();
  push_layer(p, "upper");
  p->rebuild_layer_tree();
  p->set_current_layer(p->get_layer(1));
  // Each round runs the command on offer and expects the flag to flip, so three rounds go through
  // both commands whichever state the layer starts in.
  for (int round = 0; round < 3; round++) {
    const bool clipped = p->current_layer->group_prev;
    EXPECT_NE(is_command_enabled(0x8520), is_command_enabled(0x8521));
    EXPECT_EQ(is_command_enabled(0x8521), clipped);
    execute_command(clipped ? 0x8521 : 0x8520);
    EXPECT_NE(bool(p->current_layer->group_prev), clipped);
  }
  // While the mouse is down neither is offered, the one case where the two agree.
  canvas->down = true;
  EXPECT_FALSE(is_command_enabled(0x8520) || is_command_enabled(0x8521));
}

TEST_F(LayerHandler, ConstantColourLayersTakeTheCurrentColour) {
  Pic* p = open_picture();
  ColorMgr* colors = get_app_color_mgr();
  ASSERT_NE(colors, nullptr);
  colors->set_select_color(Rgb(10, 20, 30));
  EXPECT_FALSE(is_command_enabled(0x8516));  // a full-colour layer
  struct row {
    int id;
    uint8_t kind;
  };
  for (const row& r : {row{0x8513, pixel_kind_1bit}, row{0x8514, pixel_kind_8bit}}) {
    // The new layer goes directly above this one and becomes current, so the second round stacks
    // its 8-bit layer on the 1-bit one.
    Layer* below = p->current_layer;
    execute_command(r.id);
    Layer* made = p->current_layer;
    ASSERT_NE(made, below);
    EXPECT_EQ(p->index_of_layer(made), p->index_of_layer(below) + 1);
    EXPECT_EQ(made->pixel_kind, r.kind);
    EXPECT_EQ(made->kind_color[0], 10);
    EXPECT_EQ(made->kind_color[2], 30);
    // The tiles must be of the layer's pixel kind as well; setting the field on the layer alone
    // would leave full-colour storage beneath it.
    EXPECT_EQ(made->image->tiles->tile_at(0, 0)->kind, r.kind);
    EXPECT_TRUE(is_command_enabled(0x8516));
  }
  colors->set_select_color(Rgb(200, 100, 50));
  // Acts on the 8-bit layer made last, which was created with 10, 20, 30, and replaces all three
  // channels.
  execute_command(0x8516);
  EXPECT_EQ(p->current_layer->kind_color[0], 200);
  EXPECT_EQ(p->current_layer->kind_color[1], 100);
  EXPECT_EQ(p->current_layer->kind_color[2], 50);
}

TEST_F(LayerHandler, VectorLayerCommandsFollowTheEdition) {
  Pic* p = open_picture();
  EXPECT_FALSE(is_command_enabled(0x8541));
  execute_command(0x8505);
  EXPECT_EQ(p->current_layer->vector_layer, 1);
  EXPECT_EQ(p->current_layer->vector_stroke_layer, 0);
  // A vector layer alone is not enough for 0x8541; it becomes available only on the stroke layer
  // that 0x8507 makes, which sets both flags.
  EXPECT_FALSE(is_command_enabled(0x8541));
  execute_command(0x8507);
  EXPECT_EQ(p->current_layer->vector_layer, 1);
  EXPECT_EQ(p->current_layer->vector_stroke_layer, 1);
  EXPECT_EQ(p->get_layer_count(), 3);
  EXPECT_TRUE(is_command_enabled(0x8541));
  canvas->down = true;
  EXPECT_TRUE(is_command_enabled(0x8541));  // no mouse test
  EXPECT_FALSE(is_command_enabled(0x8507));
  canvas->down = false;
  // Turning the edition's switch off disables both creating commands, and new_vector_layer refuses
  // by itself too, so a caller that skips the enabled check gets null and must expect it.
  ui->vector_layers = false;
  EXPECT_FALSE(is_command_enabled(0x8505));
  EXPECT_FALSE(is_command_enabled(0x8507));
  EXPECT_EQ(new_vector_layer(p, nullptr), nullptr);
}

TEST_F(LayerHandler, MaskCommandsNeedAMaskOrASelection) {
  Pic* p = open_picture(64, 64);
  // Whether each command is enabled in four states of the layer: neither mask nor selection,
  // selection only, mask only, and both.
  struct row {
    int id;
    bool plain, selected, masked, both;
  };
  const row rows[] = {
      {0x8571, false, false, true, true}, {0x8572, false, true, false, true},
      {0x8573, false, false, true, true}, {0x8574, false, false, false, true},
      {0x8575, false, false, false, true}, {0x8576, false, true, false, true},
      {0x8577, true, true, true, true},    {0x8578, false, false, false, false},
  };
  // Takes a pointer to one of the bool columns, so the same table serves all four states.
  auto check = [&](bool row::*column, const char* state) {
    for (const row& r : rows) EXPECT_EQ(is_command_enabled(r.id), r.*column) << std::hex << r.id << " " << state;
  };
  check(&row::plain, "plain");
  p->select_all();
  check(&row::selected, "selected");
  // The selection survives this command, which is why the state with both is checked before the
  // one with a mask only.
  execute_command(0x8572);  // the selection becomes the mask
  ASSERT_NE(p->current_layer->mask, nullptr);
  check(&row::both, "both");
  p->deselect();
  check(&row::masked, "masked");
  // The selection was dropped just above, so the one found afterwards can come only from the mask.
  execute_command(0x8571);  // and back
  EXPECT_TRUE(p->has_selection);
}

TEST_F(LayerHandler, ShowCurrentOnlySwitchesAndTheTransparencyLockIdIsInert) {
  Pic* p = open_picture();
  execute_command(0x8538);
  EXPECT_TRUE(p->show_current_only);
  execute_command(0x8538);
  EXPECT_FALSE(p->show_current_only);
  // 0x853C is offered but changes nothing: no undo record is added and the layer's lock flag stays
  // 0.
  const int records = p->undo_stack.size();
  EXPECT_TRUE(is_command_enabled(0x853C));
  execute_command(0x853C);
  EXPECT_EQ(p->undo_stack.size(), records);
  EXPECT_EQ(p->current_layer->preserve_transparency, 0);
}

// Drying merges the paint down and leaves an empty layer like the old one,
// carrying multiply but no other mode.
TEST_F(LayerHandler, DryingLeavesAnEmptyLayerWithTheSameSettings) {
  struct row {
    uint32_t blend, left;
    bool darkens;  // red over white
  };
  // Red multiplied onto white at opacity 128 pulls green down to about 127, below the limit of
  // 200. Screen leaves white as it is, so green stays at 255.
  for (const row& r : {row{blend_keys::mul, blend_keys::mul, true}, row{blend_keys::scrn, blend_keys::norm, false}}) {
    Pic* p = open_picture(64, 64);
    // The wet layer is clipped to this one, so an opaque pixel is needed here for the paint to
    // show at that spot.
    put_pixel(p->get_layer(0), 5, 6, 255, 255, 255, 255);
    Layer* upper = push_layer(p, "wet");
    upper->blend_key = r.blend;
    upper->opacity = 128;
    upper->group_prev = 1;
    p->rebuild_layer_tree();
    p->set_current_layer(upper);
    put_pixel(upper, 5, 6, 255, 0, 0, 255);
    ASSERT_TRUE(is_command_enabled(0x8552));
    execute_command(0x8552);

    // The count stays at two because the merged layer is replaced by the fresh one at the same
    // index.
    ASSERT_EQ(p->get_layer_count(), 2);
    Layer* fresh = p->current_layer;
    EXPECT_EQ(p->index_of_layer(fresh), 1);
    EXPECT_EQ(fresh->name, "wet");
    EXPECT_EQ(fresh->blend_key, r.left);
    EXPECT_EQ(fresh->opacity, 128);
    EXPECT_EQ(fresh->group_prev, 1);
    unsigned char px[4];
    fresh->get_pixel(px, 5, 6);
    EXPECT_EQ(px[3], 0);
    p->get_layer(0)->get_pixel(px, 5, 6);
    EXPECT_EQ(px[1] < 200, r.darkens) << "the paint went into the layer below: " << int(px[1]);
    // Ends the round without an open or active view, so the next round's picture starts alone.
    app->close_view(app->active_view);
    app->set_active_view(nullptr);
  }
}

// The sketch brush remembers samples until their layer's paint is gone.
TEST_F(LayerHandler, ClearingALayerIsOnePaintRecordAndTheSketchBrushForgetsItsPoints) {
  Pic* p = open_picture(64, 64);
  put_pixel(p->current_layer, 3, 3, 0, 0, 0, 255);
  BrushEngine* engine = get_brush_engine();
  c_bt_ST sketch;
  // One sample lies on the painted pixel and one elsewhere; clearing the layer must drop both.
  sketch.points->add(3, 3, 1);
  sketch.points->add(10, 4, 1);
  c_brush_type* before = engine->current_type;
  // The engine is shared and now points at a local brush. The old type goes back straight after
  // the command, before any check, so no pointer to the local brush is left behind.
  engine->current_type = &sketch;
  const int records = p->undo_stack.size();
  execute_command(0x850A);
  engine->current_type = before;

  EXPECT_EQ(p->undo_stack.size(), records + 1);
  EXPECT_EQ(sketch.points->points.size(), 0);
  unsigned char px[4];
  p->current_layer->get_pixel(px, 3, 3);
  EXPECT_EQ(px[3], 0);
  // A single undo restores the pixel, which shows that the one record holds the whole clear.
  p->undo();
  p->current_layer->get_pixel(px, 3, 3);
  EXPECT_EQ(px[3], 255);
}

// Notes the kind of each state change in a vector it does not own, so the test can still read the
// vector after handing the object to the services.
struct state_log : c_plugin_events {
  std::vector<int>* heard;
  explicit state_log(std::vector<int>* h) : heard(h) {}
  void state_changed(int kind) override { heard->push_back(kind); }
};

TEST_F(LayerHandler, MaskPaintingReachesTheEngineThePictureAndThePlugInsWithoutAPicture) {
  std::vector<int> heard;
  services.add<c_plugin_events>(std::make_unique<state_log>(&heard));
  ASSERT_EQ(get_active_pic(), nullptr);
  EXPECT_TRUE(is_command_enabled(0x8570));
  execute_command(0x8570);
  // Switching on and switching off both report kind 4, so a listener learns that the mode changed
  // but not which way.
  EXPECT_EQ(heard, std::vector<int>{4});
  EXPECT_TRUE(layer_mask_paint_mode());
  EXPECT_TRUE(get_brush_engine()->layer_mask_paint);
  EXPECT_TRUE(is_command_checked(0x8570));
  execute_command(0x8570);
  EXPECT_EQ(heard, (std::vector<int>{4, 4}));
  EXPECT_FALSE(get_brush_engine()->layer_mask_paint);
  canvas->down = true;
  EXPECT_FALSE(is_command_enabled(0x8570));
  // The services belong to the fixture and outlive this test's vector, so the listener that points
  // at it is removed first.
  services.remove<c_plugin_events>();
}

}  // namespace
}  // namespace kvtest

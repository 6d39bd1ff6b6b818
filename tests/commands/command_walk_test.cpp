// A seeded random walk of commands over every group on a small picture with
// layers, folders, a vector layer, a mask, a channel and a selection: each id
// runs when it is offered (dialogs cancelled through the test hooks); nothing
// may crash, the picture must stay whole after every step, and undoing
// everything and redoing it again must come back to the same pixels.
#include <cstring>
#include <random>

#include "../picture/undo_fixture.h"
#include "../sgui/modal_driver.h"
#include "commands/execute_command.h"
#include "handler_fixture.h"
#include "picture/tree/layer_tree.h"
#include "raster/tiles/alpha_channel.h"

namespace paint {
// The picture tests' snapshot of every layer's pixels, masks and the selection.
struct walk_snapshot : UndoTest {
  using UndoTest::snapshot;
};
}  // namespace paint

namespace kvtest {
namespace {

// The ids the handlers and command objects name, and a few neighbours.
const int named_ids[] = {
    0x8201, 0x8202, 0x8203, 0x8204, 0x8206, 0x8207, 0x8208, 0x8210, 0x8211, 0x8212, 0x8213, 0x8214, 0x8220, 0x8240,
    0x8301, 0x8302, 0x8301, 0x8302, 0x830A, 0x8311, 0x8312, 0x8313, 0x8314, 0x8316, 0x8317, 0x8318, 0x8319, 0x8320,
    0x8324, 0x8325, 0x8326, 0x8401, 0x8402, 0x8403, 0x8404, 0x8501, 0x8502, 0x8503, 0x8504, 0x8505, 0x8507, 0x850A,
    0x8510, 0x8511, 0x8512, 0x8513, 0x8514, 0x8516, 0x8517, 0x8518, 0x8520, 0x8521, 0x8537, 0x8538, 0x8539, 0x853C,
    0x8541, 0x8550, 0x8551, 0x8552, 0x8553, 0x8554, 0x8570, 0x8571, 0x8572, 0x8573, 0x8574, 0x8575, 0x8576, 0x8577,
    0x8601, 0x8602, 0x8603, 0x8610, 0x8611, 0x8613, 0x8614, 0x8615, 0x8616, 0x8617, 0x8619, 0x8620, 0x8621, 0x8630,
    0x8631, 0x8701, 0x8702, 0x8703, 0x8704, 0x8901, 0x8902, 0x8B12, 0x8B20, 0x8C01, 0x8C02, 0x8C20, 0x8C40, 0x8C51,
    0x8CA1, 0x8CA3, 0x8CA6, 0x8D01, 0x8D06, 0x8D33, 0x8D43, 0x8D70, 0x8D80, 0x8D90, 0x8D93, 0x8E10, 0x8E15, 0x8E16,
    0x9002, 0x9011, 0x9012, 0x9021, 0x9023, 0x9031, 0x9040, 0x9050, 0x9051, 0x9052, 0x9060, 0x9061, 0x9062, 0x9064,
    0x9071, 0x9083, 0x9085, 0x9090, 0x9091, 0x9092, 0x9093, 0x90A0, 0x90B4, 0x90C0, 0x90CA, 0x90D0, 0x90E0, 0x90E4,
    0x90EC, 0x9100, 0x9200, 0xA000,
};
// Groups for ids drawn at random.
const int groups[] = {0x8200, 0x8300, 0x8400, 0x8500, 0x8600, 0x8700, 0x8900, 0x8B00,
                      0x8C00, 0x8D00, 0x8E00, 0x9000, 0x9100, 0x9B00};

// Ids left out: each makes a second picture or view, or frees the history
// the final undo and redo walk through.
bool left_out(int id) { return id == 0x8205 || id == 0x8B01 || id == 0x8B03 || id == 0x8303; }

// What must hold after every command: a current layer in the list, every
// folder closed by its end, the current channel among the channels.
void expect_whole(Pic* p, int step, int id) {
  SCOPED_TRACE(testing::Message() << "step " << step << " id " << std::hex << id);
  ASSERT_EQ(get_active_pic(), p);
  ASSERT_GE(p->get_layer_count(), 1);
  ASSERT_GE(p->index_of_layer(p->current_layer), 0);
  for (int i = 0; i < p->get_layer_count(); i++)
    if (p->get_layer(i)->is_folder()) { ASSERT_NE(find_folder_end(p, p->get_layer(i)), nullptr) << i; }
  if (p->current_channel) { ASSERT_GE(p->channels.index_of(p->current_channel), 0); }
  ASSERT_GT(p->width, 0);
  ASSERT_GT(p->height, 0);
}

using CommandWalk = HandlerTest;

TEST_F(CommandWalk, RandomCommandsKeepThePictureWholeAndUndoable) {
  modal_driver cancel([](TForm* f) { f->ModalResult = mrCancel; });
  Pic* p = open_picture(64, 48);
  p->get_layer(0)->name = "base";
  push_layer(p, "end f", layer_kind_folder_end);
  push_layer(p, "in f");
  push_layer(p, "F", layer_kind_open_folder);
  push_layer(p, "end g", layer_kind_folder_end);
  push_layer(p, "in g");
  push_layer(p, "G", layer_kind_closed_folder);
  Layer* vec = push_layer(p, "vec");
  vec->vector_layer = vec->vector_stroke_layer = 1;
  Layer* top = push_layer(p, "top");
  p->rebuild_layer_tree();
  p->set_current_layer(top);
  select_rect(p, 4, 4, 20, 12, 200);
  p->selection_to_layer_mask(top);
  p->new_channel();
  p->selection_to_channel(p->current_channel);
  select_rect(p, 30, 10, 16, 16);
  execute_command(0x830A);  // paint something to move around

  std::mt19937 random(47);
  int ran = 0;
  for (int step = 0; step < 3000; step++) {
    int id;
    if (random() % 2)
      id = named_ids[random() % std::size(named_ids)];
    else
      id = groups[random() % std::size(groups)] + int(random() % 0xFF);
    if (left_out(id)) continue;
    canvas->down = random() % 8 == 0;
    if (is_command_enabled(id)) {
      const size_t boxes = test_hooks().message_box_log.size();
      execute_command(id);
      EXPECT_EQ(test_hooks().message_box_log.size(), boxes) << "step " << step << " id " << std::hex << id;
      ran++;
    }
    expect_whole(p, step, id);
    if (HasFatalFailure()) return;
  }
  canvas->down = false;
  EXPECT_GT(ran, 1000);

  const std::vector<uint8_t> end = walk_snapshot::snapshot(*p);
  const int width = p->width, height = p->height, layers = p->get_layer_count();
  int undone = 0;
  while (p->can_undo() && p->undo()) undone++;
  expect_whole(p, -1, 0);
  while (p->can_redo() && p->redo()) undone--;
  EXPECT_EQ(undone, 0);
  EXPECT_EQ(p->width, width);
  EXPECT_EQ(p->height, height);
  EXPECT_EQ(p->get_layer_count(), layers);
  EXPECT_TRUE(walk_snapshot::snapshot(*p) == end);
}

}  // namespace
}  // namespace kvtest

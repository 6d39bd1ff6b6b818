// The file, edit, image, selection and path handlers: what each id needs
// before it is offered, and what it asks of the picture or the windows.
#include <cstring>

#include "commands/execute_command.h"
#include "commands/group_handlers.h"
#include "commands/handlers/channel_target.h"
#include "handler_fixture.h"
#include "picture/vector/pic_path.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/tiles/alpha_channel.h"
#include "view/pic_view.h"

namespace kvtest {
namespace {

// Copies the mask row by row and takes just the picture's width from each, so whatever a row holds
// beyond that cannot disturb a comparison. The result has width times height bytes.
std::vector<uint8_t> selection_of(Pic* p) {
  std::vector<uint8_t> out;
  c_bitmap_shift<unsigned char>* s = p->get_selection_mask();
  for (int y = 0; y < p->height; y++) out.insert(out.end(), s->row(y), s->row(y) + p->width);
  return out;
}

using DocumentHandlers = HandlerTest;

TEST_F(DocumentHandlers, FileCommandsAndTheButton) {
  struct row {
    int id;
    bool without_picture, button_up, button_down;
  };
  // The columns are the answers with no picture, then with one while the mouse button is up or
  // held on the canvas. 0x825F is offered and 0x8260 is not, which pins the end of that run of
  // ids.
  const row rows[] = {
      {0x8207, false, true, true},   // duplicate: no mouse test
      {0x8208, false, true, false},  // close view
      {0x8210, true, true, false},   // recent files
      {0x8211, true, true, true},    // preferences
      {0x8214, false, true, true},   // save from the Help menu
      {0x8240, true, true, true},    {0x825F, true, true, true},
      {0x8215, false, false, false}, {0x8260, false, false, false},
  };
  // Has to come before open_picture, as the first column is about having none.
  for (const row& r : rows) EXPECT_EQ(is_command_enabled(r.id), r.without_picture) << std::hex << r.id;
  open_picture();
  for (bool down : {false, true}) {
    canvas->down = down;
    for (const row& r : rows)
      EXPECT_EQ(is_command_enabled(r.id), down ? r.button_down : r.button_up) << std::hex << r.id << " " << down;
  }

  // Held button: duplicate, preferences and save still run.
  execute_command(0x8207);
  execute_command(0x8211);
  // The button is still held, so execute_command refuses this by itself: the log below has no
  // "close view" until the button is released.
  execute_command(0x8208);
  EXPECT_EQ(ui->log, (std::vector<std::string>{"duplicate 96x80", "options"}));
  execute_command(0x8214);  // an unnamed picture asks where to save it
  ASSERT_EQ(test_hooks().file_dialog_log.size(), 1u);
  EXPECT_TRUE(test_hooks().file_dialog_log[0].save);
  canvas->down = false;
  execute_command(0x8208);
  EXPECT_EQ(ui->log.back(), "close view");
}

TEST_F(DocumentHandlers, PageCommandsStopAtTheFirstAndLastPage) {
  struct row {
    bool notebook;
    int page;
    bool next, prev;
  };
  // Pages run from 0 to 999. Page 0 offers only the next one and 999 only the previous one, while
  // page -1, or a picture that is no notebook, offers neither whatever the number is.
  for (const row& r : {row{false, 5, false, false}, row{true, -1, false, false}, row{true, 0, true, false},
                       row{true, 500, true, true}, row{true, 999, false, true}}) {
    ui->notebook = r.notebook;
    ui->page = r.page;
    EXPECT_EQ(is_command_enabled(0x8212), r.next) << r.notebook << " " << r.page;
    EXPECT_EQ(is_command_enabled(0x8213), r.prev) << r.notebook << " " << r.page;
  }
  // The last row left the notebook on page 999, and the next two commands depend on that.
  execute_command(0x8212);
  EXPECT_TRUE(ui->log.empty());  // page 999: refused
  execute_command(0x8213);
  EXPECT_EQ(ui->log, std::vector<std::string>{"prev page"});
}

TEST_F(DocumentHandlers, FreeingUndoMemoryNeedsMoreThanTheFirstRecordOrARedo) {
  Pic* p = open_picture();
  // A newly opened picture already has one record, so a plain test for an empty stack would offer
  // the command too early.
  ASSERT_EQ(p->undo_stack.size(), 1);
  EXPECT_FALSE(is_command_enabled(0x8303));
  execute_command(0x8501);  // a new layer: one record more
  EXPECT_TRUE(is_command_enabled(0x8303));
  p->undo();
  // The stack is back to the one record of the start, so the offer on the next line can only come
  // from the redo.
  EXPECT_EQ(p->undo_stack.size(), 1);
  EXPECT_TRUE(is_command_enabled(0x8303));  // the redo counts
  canvas->down = true;
  EXPECT_FALSE(is_command_enabled(0x8303));
  canvas->down = false;
  execute_command(0x8303);
  EXPECT_FALSE(p->can_redo());
  EXPECT_FALSE(is_command_enabled(0x8303));
}

TEST_F(DocumentHandlers, NudgesMoveOneScreenPixelAndAtLeastOneCanvasPixel) {
  EXPECT_FALSE(is_command_enabled(0x8316));
  open_picture();
  PicView* v = get_active_pic_view();
  ASSERT_NE(v, nullptr);
  struct row {
    double zoom;
    int step;
  };
  // The step is one screen pixel in canvas pixels, 1 / zoom as a whole number: 0.25 gives 4 and
  // 0.3 gives 3, from 3.33. At zoom 4 it would be a quarter of a pixel, and is held to 1.
  for (const row& r : {row{4.0, 1}, row{1.0, 1}, row{0.5, 2}, row{0.3, 3}, row{0.25, 4}}) {
    v->scale = r.zoom;
    ui->log.clear();
    // The ids go up, down, left and right, and a negative y is up, in the same order as the
    // expected log.
    for (int id : {0x8316, 0x8317, 0x8318, 0x8319}) execute_command(id);
    const std::string s = std::to_string(r.step);
    EXPECT_EQ(ui->log, (std::vector<std::string>{"move 0 -" + s, "move 0 " + s, "move -" + s + " 0", "move " + s + " 0"}))
        << r.zoom;
  }
}

TEST_F(DocumentHandlers, TransformItemsAndImageCommandsFollowTheLayerAndSelection) {
  Pic* p = open_picture(100, 60);
  struct row {
    int id;
    bool plain, selected, hidden_layer, grey;
  };
  // The states build on each other: no selection, a selection, the selection with the layer
  // hidden, then the selection with the layer shown again in the grey edition. The grey column
  // therefore differs from the selected one by the edition alone, and just 0x8403 changes.
  const row rows[] = {
      {0x8320, false, true, false, true}, {0x8323, false, true, false, true},
      {0x8324, true, true, false, true},  {0x8401, true, true, true, true},
      {0x8402, true, true, false, true},  {0x8403, true, true, false, false},
      {0x8404, false, true, true, true},  {0x8405, false, false, false, false},
  };
  for (const row& r : rows) EXPECT_EQ(is_command_enabled(r.id), r.plain) << std::hex << r.id;
  select_rect(p, 10, 5, 30, 20);
  for (const row& r : rows) EXPECT_EQ(is_command_enabled(r.id), r.selected) << std::hex << r.id;
  p->current_layer->visible = 0;
  for (const row& r : rows) EXPECT_EQ(is_command_enabled(r.id), r.hidden_layer) << std::hex << r.id;
  // Shown again first, or the hidden layer would refuse commands that the grey row expects.
  p->current_layer->visible = 1;
  ui->grey = true;
  for (const row& r : rows) EXPECT_EQ(is_command_enabled(r.id), r.grey) << std::hex << r.id;

  // The picture takes the size of the selection, 100 x 60 becoming 30 x 20.
  execute_command(0x8404);
  EXPECT_EQ(p->width, 30);
  EXPECT_EQ(p->height, 20);
}

TEST_F(DocumentHandlers, ChannelCommandsNeedACurrentChannelButNewDoesNot) {
  Pic* p = open_picture(64, 64);
  select_rect(p, 0, 0, 16, 8);
  // A selection exists at this point, so the refusals come from the missing channel.
  for (int id : {0x8614, 0x8615, 0x8617, 0x8618, 0x8619, 0x8620, 0x8621, 0x861A, 0x861F, 0x8612})
    EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
  EXPECT_TRUE(is_command_enabled(0x8616));
  execute_command(0x8616);
  ASSERT_NE(p->current_channel, nullptr);
  for (int id : {0x8614, 0x8615, 0x8617, 0x8620, 0x8621}) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;

  // Taken before the selection is stored and dropped, to prove that the way through the channel
  // and back keeps each pixel.
  const std::vector<uint8_t> stored = selection_of(p);
  execute_command(0x8615);  // selection → channel
  p->deselect();
  // The channel is still current, but these two need a selection as well.
  for (int id : {0x8615, 0x8621}) EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
  execute_command(0x8614);  // channel → selection
  EXPECT_EQ(selection_of(p), stored);

  execute_command(0x8617);
  EXPECT_EQ(p->current_channel, nullptr);
  EXPECT_EQ(p->channels.size(), 0);
}

// A channel row sets the target and runs 0x8619 at once; a key binding may
// run it after the channel is gone, or with another picture active.
TEST_F(DocumentHandlers, TheChannelTargetIsOnlyUsedWhileItsChannelIsInTheActivePicture) {
  Pic* p = open_picture(64, 64);
  AlphaChannel* a = p->new_channel();
  // A new channel becomes the current one. Clearing that makes sure 0x8619 works from the target
  // and not from the current channel.
  p->set_current_channel(nullptr);
  select_rect(p, 0, 0, 8, 8);
  p->selection_to_channel(a);
  p->deselect();

  set_channel_command_target(a);
  EXPECT_TRUE(is_command_enabled(0x8619));
  execute_command(0x8619);
  EXPECT_TRUE(p->has_selection);
  // The last pixel of the 8 x 8 square, fully selected.
  EXPECT_EQ(p->get_selection_mask()->row(7)[7], 255);
  EXPECT_EQ(p->current_channel, nullptr);  // loaded, not made current

  // Another picture active: the target is not its channel.
  open_picture(32, 32);
  EXPECT_FALSE(is_command_enabled(0x8619));

  // Deleted, and its undo record dropped, so the channel is freed.
  set_channel_command_target(a);
  app->set_active_view(app->views[0]);
  ASSERT_EQ(get_active_pic(), p);
  p->delete_channel(a);
  // Deleting alone keeps the channel in its undo record. Once the history is cleared the target
  // points at freed memory, so the test for it must work without reading through the pointer.
  p->clear_undo_history();
  p->deselect();
  EXPECT_FALSE(is_command_enabled(0x8619));
  // The handler has to check the target again for itself, since this call does not go through
  // is_command_enabled.
  execute_select_command(0x8619);  // straight in, past the enabled test
  EXPECT_FALSE(p->has_selection);
  // A new channel can be given the address of the freed one. If the old target were still
  // remembered, it would then match a channel that nobody chose.
  AlphaChannel* b = p->new_channel();
  EXPECT_FALSE(is_command_enabled(0x8619)) << "forgotten once seen gone";
  (void)b;
}

TEST_F(DocumentHandlers, PathCommandsNeedACurrentPath) {
  Pic* p = open_picture();
  for (int id : {0x8702, 0x8703, 0x8704, 0x8705}) EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
  execute_command(0x8701);
  ASSERT_EQ(p->get_path_count(), 1);
  EXPECT_EQ(p->get_path(0)->name, "");
  p->set_current_path(p->get_path(0));
  for (int id : {0x8701, 0x8702, 0x8703, 0x8704}) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
  // Three commands run but two lines are logged: one of them does its work without asking the
  // windows for anything.
  for (int id : {0x8702, 0x8703, 0x8704}) execute_command(id);
  EXPECT_EQ(ui->log, (std::vector<std::string>{"stroke path", "fill path"}));
  canvas->down = true;
  EXPECT_FALSE(is_command_enabled(0x8701));
}

}  // namespace
}  // namespace kvtest

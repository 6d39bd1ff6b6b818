// A key binding held in the running program while the user works the layers
// with the mouse: what it gives back on release is what the user left, never
// a layer made meanwhile where a freed one was. The binary allocates through
// the tests' block reuse (tests/support/block_reuse.h), so that a freed
// layer's address is taken by the next layer every time.
#include <gtest/gtest.h>

#include <QEvent>

#include "../platform/gui/gui_test_util.h"
#include "../support/block_reuse.h"
#include "../support/program_test.h"
#include "app/app_access.h"
#include "app/keys/key_presets.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/pic.h"

namespace {

using namespace paint;
using kvtest::pump;

class KeyBindingProgramTest : public kvtest::program_test {};

void key_l(QEvent::Type type) {
  kvtest::key(kvtest::active_canvas_handle(), type, Qt::Key_L, Qt::NoModifier, "l");
  pump();
}

// L names the layer "ink" for as long as it is held. Meanwhile the user picks
// the first layer in the layer panel, deletes it, frees the undo memory (the
// layer with it), makes a new layer, which the allocator places where the
// first one was, and picks the ink layer again. The first layer is gone: the
// release leaves the ink layer current, and not the new layer in its place.
TEST_F(KeyBindingProgramTest, AHeldLayerBindingGivesBackNoLayerMadeWhereTheFreedOneWas) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    Layer* first = pic->get_current_layer();
    execute_command(cmd::layer_new);
    Layer* ink = pic->get_current_layer();
    ASSERT_NE(ink, first);
    ink->name = "ink";
    pic->set_current_layer(first);
    c_key_cmd2& binding = get_key_presets()->at(key_table_plain, 'L');
    binding.enabled = binding.temporary = binding.apply_layer = true;
    binding.layer_name = "ink";

    key_l(QEvent::KeyPress);
    ASSERT_EQ(pic->get_current_layer(), ink);
    kvtest::reuse_block reuse(first, sizeof(Layer));
    pic->set_current_layer(first);
    execute_command(cmd::layer_delete);
    execute_command(cmd::edit_clear_undo);
    execute_command(cmd::layer_new);
    Layer* made = pic->get_current_layer();
    ASSERT_TRUE(reuse.handed_out() && made == first) << "the new layer lives where the first one was";
    pic->set_current_layer(ink);
    key_l(QEvent::KeyRelease);
    EXPECT_EQ(pic->get_current_layer(), ink);
  });
}

}  // namespace

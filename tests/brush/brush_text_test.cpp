/*
 * Checks that choosing a text splits it into lines and, with a current brush, sets that brush's
 * params[22] to 4, or to 1 for an empty text.
 */
#include <gtest/gtest.h>

#include "brush/record/brush_mgr.h"
#include "brush/record/brush_text.h"
#include "brush_test_util.h"

namespace paint {
namespace {

TEST(BrushText, ChosenTextSetsLinesAndBrushType) {
  choose_brush_text("あいう\r\nxy\n\nz");  // before a manager exists: only the lines
  ASSERT_NE(get_brush_text_lines(), nullptr);
  // Both \r\n and \n end a line, and the blank line between xy and z is kept.
  EXPECT_EQ(*get_brush_text_lines(), (std::vector<std::string>{"あいう", "xy", "", "z"}));

  // Declared before the manager, so the folder is removed only after the manager is destroyed.
  test::temp_program_folder folder("text");
  c_brush_mgr mgr;
  mgr.load_all();  // the manager's tool brushes, slot 0 current
  c_brush* cur = mgr.current_brush();
  ASSERT_NE(cur, nullptr);
  choose_brush_text("文字");
  EXPECT_EQ(cur->params[22].value_i32, 4);
  choose_brush_text("");
  EXPECT_EQ(cur->params[22].value_i32, 1);
  // An empty text leaves no lines, not one empty line.
  EXPECT_TRUE(get_brush_text_lines()->empty());

  set_brush_text_lines({"a", "b"});
  EXPECT_EQ(get_brush_text_lines()->size(), 2u);
  set_brush_text_font({"Sans", true, false});
  EXPECT_EQ(get_brush_text_font().face, "Sans");
  EXPECT_TRUE(get_brush_text_font().bold);
  EXPECT_FALSE(get_brush_text_font().italic);
}

}  // namespace
}  // namespace paint

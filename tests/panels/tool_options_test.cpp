// The tool option objects: their panels, whoever frees them first, and the
// brush options' mode.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "panels/tool_option_objects.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

TEST(ToolOptionObjects, PanelGoesWithTheObjectOrWithTheWindowShowingIt) {
  Application->Initialize();
  // Shown in a window that is freed first: the object knows, and must not
  // free it again.
  auto brush = std::make_unique<TCBrushTool1Object>();
  auto* host = new TForm(nullptr);
  brush->GetPanel()->SetParent(host);
  EXPECT_TRUE(brush->panel_alive());
  delete host;
  EXPECT_FALSE(brush->panel_alive());
  brush.reset();

  // Still parented when the object goes: the panel leaves its parent.
  auto lasso = std::make_unique<TLassoToolObject>();
  TForm window(nullptr);
  lasso->GetPanel()->SetParent(&window);
  EXPECT_EQ(window.ControlCount(), 1);
  lasso.reset();
  EXPECT_EQ(window.ControlCount(), 0);
}

TEST(ToolOptionObjects, BrushOptionsTakeTheToolStatesShapeMode) {
  TCBrushTool1Object brush;
  c_tool_data tool_data;
  tool_data.brush_shape_mode = 6;
  set_tool_object_mode(&brush, &tool_data);
  EXPECT_EQ(brush.Mode(), 6);
  set_tool_object_mode(&brush, nullptr);
  set_tool_object_mode(nullptr, &tool_data);
  EXPECT_EQ(brush.Mode(), 6);
}

TEST(ToolOptionObjects, TheToolStateShowsEachToolsPanel) {
  Application->Initialize();
  c_tool_data tool_data;
  tool_data.create_option_objects(make_tool_option_object);
  EXPECT_EQ(tool_data.key_bindings.size(), 27u);
  tool_data.set_brush_shape_mode(5);
  auto* brush = dynamic_cast<TCBrushTool1Object*>(tool_data.brush_options.get());
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->Mode(), 5);
  tool_data.brush_shape_mode = 3;  // set behind the options' back
  for (int tool : {2, 3, 5, 6}) EXPECT_EQ(tool_data.get_option_panel(tool), brush->GetPanel()) << tool;
  EXPECT_EQ(brush->Mode(), 3);
  struct row {
    int tool;
    c_tool_option_object* options;
  } rows[] = {
      {7, tool_data.magic_wand_options.get()}, {8, tool_data.bucket_options.get()},
      {11, tool_data.spuit_options.get()},     {13, tool_data.lasso_options.get()},
      {15, tool_data.shape_options.get()},     {16, tool_data.vector_options.get()},
      {17, tool_data.gradation_options.get()}, {33, tool_data.empty_option_panel.get()},
      {1, tool_data.empty_option_panel.get()}, {1002, tool_data.empty_option_panel.get()},
  };
  for (const row& r : rows) {
    ASSERT_NE(r.options, nullptr) << r.tool;
    EXPECT_EQ(tool_data.get_option_panel(r.tool), r.options->GetPanel()) << r.tool;
  }
  // Nine distinct panels.
  std::set<TPanel*> panels;
  for (const row& r : rows) panels.insert(r.options->GetPanel());
  panels.insert(brush->GetPanel());
  EXPECT_EQ(panels.size(), 9u);
}

}  // namespace

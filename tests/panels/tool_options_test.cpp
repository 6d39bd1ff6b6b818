// The tool option objects: their panels, whoever frees them first, and the
// brush options' mode.
#include <gtest/gtest.h>

#include <memory>

#include "panels/tool_option_objects.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

TEST(ToolOptionObjects, PanelGoesWithTheObjectOrWithTheWindowShowingIt) {
  Application->Initialize();
  // Shown in a window that is freed first: the object must not free it again.
  auto brush = std::make_unique<TCBrushTool1Object>();
  auto* host = new TForm(nullptr);
  brush->GetPanel()->SetParent(host);
  delete host;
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

}  // namespace

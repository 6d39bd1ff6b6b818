// A tool's option panel as the tool state holds it. The panels subsystem makes
// the eight option objects (brush, magic wand, bucket, lasso, shape, vector,
// eyedropper, gradation); the tool state owns them and shows the panel of the
// selected tool in the tool-option window, after bringing it up to date.
// Filled in the program by TToolOptionObject and TToolObject
// (panels/tool_option_objects.h), which the entry's start-up hooks make.
#pragma once

class TPanel;

namespace paint {

class c_tool_option_object {
public:
  virtual ~c_tool_option_object() = default;
  // The VCL panel the tool-option window shows.
  virtual TPanel* GetPanel() = 0;
  // Shows the tool state's current mode (or eyedropper source) on the panel.
  virtual void UpdateFromTool() {}
  // The brush options' mode setter: presses the shape button of the mode.
  virtual void SetMode(int /*mode*/) {}
};

}  // namespace paint

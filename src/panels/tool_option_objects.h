// The option objects of the tools, one per tool with options: each owns the
// VCL panel the tool-option window shows while its tool is selected. They are
// made with no owner; the tool state owns them.
//
// So far each is an empty panel and its UpdateFromTool does nothing; the brush
// options keep the mode they were given. The option controls come with the
// tool-option panels.
#pragma once

#include <memory>

#include "platform/gui/vcl/classes.h"
#include "tools/tool_data.h"
#include "tools/tool_options.h"

namespace paint {

class TToolOptionObject : public c_tool_option_object {
public:
  TToolOptionObject();
  ~TToolOptionObject() override;
  TPanel* GetPanel() override { return panel_; }

private:
  TPanel* panel_;
  // A parent frees its children: the panel may go with the window showing it.
  TObjectGuard panel_alive_;
};

// The brush-like tools (2, 3, 5, 6): the brush shape buttons.
class TCBrushTool1Object : public TToolOptionObject {
public:
  // Presses the shape button of the mode (1 freehand … 9).
  void SetMode(int mode) override { mode_ = mode; }
  int Mode() const { return mode_; }

private:
  int mode_ = 1;
};

class TCMagicWandToolObject : public TToolOptionObject {};
class TBucketToolObject : public TToolOptionObject {};
class TLassoToolObject : public TToolOptionObject {};
class TShapeToolObject : public TToolOptionObject {};
class TVectorToolObject : public TToolOptionObject {};
class TSpuitToolObject : public TToolOptionObject {};
class TGradationToolObject : public TToolOptionObject {};

// The option object of a kind; the empty kind is a bare panel. The application
// passes this to c_tool_data::create_option_objects.
std::unique_ptr<c_tool_option_object> make_tool_option_object(tool_option_kind kind);

}  // namespace paint

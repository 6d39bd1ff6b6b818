// The option objects of the tools with settings: each turns its builder's
// controls into the option panel the tool-option window shows while its tool
// is selected. The tool state makes the eight once (and an empty panel for
// the tools without options), keeps them for the whole run and brings one up
// to date before showing its panel.
//
// Most controls are bound to tool parameters and write them on every change.
// Mode buttons of one object form a radio group (group index 2) whose Tag is
// the mode; a click sets the tool state's mode, which presses the matching
// button again. The four pattern choices are texts of the main settings
// ("n" + 10304, 10604, 10209, 10108; "なし" when missing).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panels/builders/tool_object_bases.h"
#include "tools/tool_data.h"
#include "tools/ports/tool_options.h"

class TSpeedButton;

namespace paint {

// The empty panel of the tools without options.
class TToolOptionObject : public TPanelObjectBase, public c_tool_option_object {
public:
  TToolOptionObject() : TPanelObjectBase(200, 40) {}
  TPanel* GetPanel() override { return panel; }
};

// What the option objects share: the panel as the tool state sees it and the
// mode buttons.
template <class Base>
class TToolObject : public Base, public c_tool_option_object {
public:
  TPanel* GetPanel() override { return this->panel; }
  // Both spellings of the mode setter reach the same override.
  void SetMode(char mode) override { SetMode(int(mode)); }
  void SetMode(int) override {}

  // The buttons in the order added; the panel owns them.
  std::vector<TSpeedButton*> mode_buttons;

protected:
  // Radio group 2, the hint shown, Tag = mode, the glyph from the program's
  // bitmap of that name (none for an empty name); a click runs the handler
  // with the button.
  void AddModeButton(TSpeedButton* button, int mode, const char* hint, const char* resource,
                     void (c_tool_data::*setter)(int));
  // Presses the button whose Tag is the mode; the group releases the rest.
  void PressMode(int mode);
};

class TCBrushTool1Object : public TToolObject<TCBrushTool1ObjectBase> {
public:
  TCBrushTool1Object();
  using TToolObject::SetMode;
  // Presses the shape button of the mode (1 freehand … 8); no other button is
  // touched.
  void SetMode(int mode) override;
  // The mode of the button that is down; 0 when none is.
  int Mode() const;
};

class TLassoToolObject : public TToolObject<TLassoToolObjectBase> {
public:
  TLassoToolObject();
  void UpdateFromTool() override;
};

class TShapeToolObject : public TToolObject<TShapeToolObjectBase> {
public:
  TShapeToolObject();
  void UpdateFromTool() override;
};

class TGradationToolObject : public TToolObject<TGradationToolObjectBase> {
public:
  TGradationToolObject();
  void UpdateFromTool() override;
};

class TSpuitToolObject : public TToolObject<TSpuitToolObjectBase> {
public:
  TSpuitToolObject();
  void UpdateFromTool() override;
};

class TBucketToolObject : public TToolObject<TBucketToolObjectBase> {
public:
  TBucketToolObject();
};

class TCMagicWandToolObject : public TToolObject<TCMagicWandToolObjectBase> {
public:
  TCMagicWandToolObject();
};

class TVectorToolObject : public TToolObject<TVectorToolObjectBase> {
public:
  TVectorToolObject();
  void UpdateFromTool() override;
};

// The option object of a kind; the empty kind is a bare panel. The application
// passes this to c_tool_data::create_option_objects.
std::unique_ptr<c_tool_option_object> make_tool_option_object(tool_option_kind kind);

}  // namespace paint

// Buttons that switch a tool's sub-mode in the tool state. Each is down
// exactly while the tool state's mode equals its own; it acts on release.
// Without a tool state they do nothing and stay up.
#pragma once

#include "panels/controls/speed_button.h"

namespace paint {

class c_tool_data;

class TKVToolModeButton : public TKVSpeedButton {
public:
  TKVToolModeButton(TComponent* owner, int mode) : TKVSpeedButton(owner), mode(mode) {}

  int mode;

  // The tool state's mode this button shows, and setting it.
  virtual int CurrentMode(const c_tool_data& t) const = 0;
  virtual void SetMode(c_tool_data& t) = 0;

  void Execute() override;
  void IdleUpdate() override;
};

class TBrushModeButton : public TKVToolModeButton {
public:
  using TKVToolModeButton::TKVToolModeButton;
  int CurrentMode(const c_tool_data& t) const override;
  void SetMode(c_tool_data& t) override;
};

class TLassoModeButton : public TKVToolModeButton {
public:
  using TKVToolModeButton::TKVToolModeButton;
  int CurrentMode(const c_tool_data& t) const override;
  void SetMode(c_tool_data& t) override;
};

class TShapeModeButton : public TKVToolModeButton {
public:
  using TKVToolModeButton::TKVToolModeButton;
  int CurrentMode(const c_tool_data& t) const override;
  void SetMode(c_tool_data& t) override;
};

class TGradModeButton : public TKVToolModeButton {
public:
  using TKVToolModeButton::TKVToolModeButton;
  int CurrentMode(const c_tool_data& t) const override;
  void SetMode(c_tool_data& t) override;
};

}  // namespace paint

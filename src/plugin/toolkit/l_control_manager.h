// Routes the mouse input of every plug-in window to its controls: the left
// button by hit test with capture of the pressed control, hover enter and
// leave, the wheel up the parent chain, and drag and drop between controls.
// The right and middle buttons go through the window's root. The window's
// root is found through the host record of each event.
#pragma once

#include <any>
#include <memory>

#include "plugin/toolkit/l_control.h"
#include "plugin_host/plugin_interface.h"

namespace kvplus {

class LRootControl;

class LControlManager {
public:
  // Becomes the library's control manager.
  LControlManager();
  virtual ~LControlManager();
  LControlManager(const LControlManager&) = delete;
  LControlManager& operator=(const LControlManager&) = delete;

  // The press goes to the enabled control under it, which becomes the
  // pressed control; a press on a disabled control changes nothing.
  virtual void left_button_down(const widget_mouse_event* e);
  // Ends a drag with a drop on the target under the pointer, or gives the
  // release to the pressed control; either way nothing stays pressed.
  virtual void left_button_up(const widget_mouse_event* e);
  virtual void right_button_down(const widget_mouse_event* e);
  virtual void right_button_up(const widget_mouse_event* e);
  virtual void middle_button_down(const widget_mouse_event* e);
  virtual void middle_button_up(const widget_mouse_event* e);
  // Drag enter/leave/over during a drag, else to the pressed control, else
  // hover changes and the hovered control's move (in root coordinates).
  virtual void mouse_move(const widget_mouse_event* e);
  // From the control under the pointer up through its enabled ancestors
  // until one takes it: each gets the record with handled set, and a control
  // that declines clears it (LControl's default does).
  virtual void mouse_wheel(const widget_wheel_event* e);
  virtual void reserved_input() {}
  // The hover control is told it lost the pointer.
  virtual void kill_focus();

  // Starts a drag from source; routing follows the drag until the release.
  void begin_drag(std::shared_ptr<LControl> source, std::any payload);
  // Starts dragging a layer (an HLayer payload) on the library's control
  // manager; nothing without one.
  static void begin_drag(int layer, std::shared_ptr<LControl> source);
  bool dragging() const { return drag_payload.has_value(); }
  void set_hover(std::shared_ptr<LControl> control);

  unsigned char left_down = 0, middle_down = 0, right_down = 0;
  std::shared_ptr<LControl> hover;
  std::shared_ptr<LControl> drag_source;
  std::any drag_payload;
  std::shared_ptr<LControl> drop_target;
  std::shared_ptr<LControl> pressed;

private:
  LDragEvent drag_at(LControl& receiver, float root_x, float root_y) const;
};

// The library's control manager, or null.
LControlManager* get_control_manager();
// The root control of a host window's record, or null.
LRootControl* root_of(const widget_host_record* record);

}  // namespace kvplus

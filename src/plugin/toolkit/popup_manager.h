// Popup windows for menus and lists. Their roots are made on demand through
// the host (which creates a window whose root comes back with panel index −2)
// and reused forever; one popup is open at a time.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "plugin/toolkit/l_control.h"

namespace kvplus {

class LRootControl;

class PopupManager {
public:
  // Becomes the library's popup manager. host_context: the value the host
  // wants back when asked for a popup window.
  explicit PopupManager(void* host_context = nullptr);
  virtual ~PopupManager();
  PopupManager(const PopupManager&) = delete;
  PopupManager& operator=(const PopupManager&) = delete;

  // Closes the open popup, takes a free root (asking the host for a window
  // when none is free), docks the content to fill it, and asks the host to
  // show it at screen (x, y), moved inside the monitor nearest that point.
  void show_popup(std::shared_ptr<LControl> content, float x, float y, float w, float h);
  // Detaches every open popup's content and returns its root to the pool.
  void close_all();

  void* host_context;
  std::vector<std::pair<std::shared_ptr<LRootControl>, std::shared_ptr<LControl>>> open_popups;
  std::vector<std::shared_ptr<LRootControl>> free_roots;
};

// The library's popup manager, or null.
PopupManager* get_popup_manager();
// show_popup on the library's popup manager; nothing without one.
void show_popup(std::shared_ptr<LControl> content, float x, float y, float w, float h);
// Closes popups as a control inside one does: the host hides its popup
// windows (when it gave a way), then close_all.
void hide_popups();

}  // namespace kvplus

/*
 * Shows popup content on pooled window roots. show_popup first closes what is open, which returns
 * that root to free_roots, so the next popup can reuse its window; the host is asked for a new one
 * only when the pool is empty.
 */
#include "plugin/toolkit/popup_manager.h"

#include <algorithm>

#include "platform/gui/screen.h"
#include "plugin/host_functions.h"
#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

namespace {
PopupManager* g_popup_manager = nullptr;
}

PopupManager* get_popup_manager() { return g_popup_manager; }

PopupManager::PopupManager(void* host_context) : host_context(host_context) { g_popup_manager = this; }

PopupManager::~PopupManager() {
  if (g_popup_manager == this) g_popup_manager = nullptr;
}

void PopupManager::show_popup(std::shared_ptr<LControl> content, float x, float y, float w, float h) {
  close_all();
  if (free_roots.empty()) {
    // The host makes a window whose root (panel index −2) joins the pool.
    plugin_interface* block = get_block();
    if (block && block->host_create_popup_form) block->host_create_popup_form(host_context);
  }
  // The pool is tested again because the host may not have delivered a root; the content is then
  // not shown.
  if (free_roots.empty()) return;
  std::shared_ptr<LRootControl> root = free_roots.back();
  free_roots.pop_back();
  content->dock = 5;
  root->insert_child(root->child_count(), content);
  open_popups.emplace_back(root, content);

  MONITORINFO info{};
  // GetMonitorInfoA fails unless cbSize is set; on failure x and y stay as asked.
  info.cbSize = sizeof info;
  HMONITOR monitor = MonitorFromPoint(POINT{LONG(x), LONG(y)}, MONITOR_DEFAULTTONEAREST);
  if (monitor && GetMonitorInfoA(monitor, &info)) {
    const float mx = float(info.rcMonitor.left), my = float(info.rcMonitor.top);
    const float mw = float(info.rcMonitor.right - info.rcMonitor.left);
    const float mh = float(info.rcMonitor.bottom - info.rcMonitor.top);
    // On a monitor from 0 to 1920, a popup 300 wide asked for at 1800 moves to 1620. The max comes
    // last, so one wider than the monitor starts at its left edge.
    x = std::max(mx, std::min(x, mx + mw - w));
    y = std::max(my, std::min(y, my + mh - h));
  }
  if (root->record && root->record->host_show_popup) root->record->host_show_popup(root->record, x, y, w, h);
  root->update_layout();
}

void PopupManager::close_all() {
  // The list is moved out first, so a nested call finds it empty and no root is pooled twice.
  const auto open = std::move(open_popups);
  open_popups.clear();
  for (const auto& [root, content] : open) {
    content->set_parent(nullptr);
    free_roots.push_back(root);
  }
}

void show_popup(std::shared_ptr<LControl> content, float x, float y, float w, float h) {
  if (g_popup_manager) g_popup_manager->show_popup(std::move(content), x, y, w, h);
}

void hide_popups() {
  plugin_interface* block = get_block();
  if (block && block->host_hide_popups) block->host_hide_popups();
  // close_all only detaches contents and does not hide windows, hence the host call before it.
  if (g_popup_manager) g_popup_manager->close_all();
}

}  // namespace kvplus

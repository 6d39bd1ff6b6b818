#include "sgui/placement.h"

#include "base/config_file.h"
#include "platform/gui/vcl/controls.h"

namespace sgui {

void load_placement(const paint::c_config_file& store, TControl* window, const std::string& prefix,
                    const char* left, const char* top, const char* width, const char* height) {
  int l = store.get_int(prefix + left, window->Left());
  int t = store.get_int(prefix + top, window->Top());
  int w = store.get_int(prefix + width, window->Width());
  int h = store.get_int(prefix + height, window->Height());
  window->SetBounds(l, t, w, h);
}

void save_placement(paint::c_config_file& store, TControl* window, const std::string& prefix, const char* left,
                    const char* top, const char* width, const char* height) {
  store.set_int(prefix + left, window->Left());
  store.set_int(prefix + top, window->Top());
  store.set_int(prefix + width, window->Width());
  store.set_int(prefix + height, window->Height());
}

}  // namespace sgui

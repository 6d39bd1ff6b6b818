// The scoped guard around every modal dialog and message box: it tells the
// application when a modal dialog starts and ends (nothing without one).
#pragma once

namespace paint {

class c_modal_topmost {
public:
  // Calls the application's modal hook with false.
  c_modal_topmost();
  // Calls it with true.
  virtual ~c_modal_topmost();
  c_modal_topmost(const c_modal_topmost&) = delete;
  c_modal_topmost& operator=(const c_modal_topmost&) = delete;
};

}  // namespace paint

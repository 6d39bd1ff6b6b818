// The key that keeps a lasso outline open: the application stores the key
// whose shortcut selected the lasso tool; while it is held the outline stays
// open, and its release finishes it.
#pragma once

namespace paint {

extern int lasso_finish_key;  // a virtual-key code; 0 none

// The finish key is set and down.
bool is_lasso_finish_key_down();

}  // namespace paint

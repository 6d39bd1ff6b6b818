/*
 * Polls the stored key; GetKeyState returns a negative value while it is down.
 */
#include "tools/lasso_key.h"

#include "platform/core/key_state.h"

namespace paint {

int lasso_finish_key = 0;

bool is_lasso_finish_key_down() { return lasso_finish_key != 0 && GetKeyState(lasso_finish_key) < 0; }

}  // namespace paint

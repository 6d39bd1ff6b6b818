#include "tools/key_state.h"

namespace paint {

c_key_state key_state;

}  // namespace paint

#include "script/script_host.h"

namespace paint {

void resume_script() {}

}  // namespace paint

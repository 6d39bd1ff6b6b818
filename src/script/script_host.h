// What the rest of the program asks of the script host.
#pragma once

namespace paint {

// Continues the script that waits for a click on a canvas view. Does nothing
// while there is no script engine.
void resume_script();

}  // namespace paint

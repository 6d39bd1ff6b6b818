// Deletion of controls that may still be inside one of their own events: a
// panel control hidden from its own click, the page of a closed tab. The
// control is taken off its parent by the caller and deleted at the end of a
// later idle step, never at once while an application runs.
#pragma once

class TControl;

namespace paint {

// Hands the control to the UI manager's deletion list. Without a UI manager it
// goes in a posted message that deletes it when it runs (or at once, without
// an application to post to).
void delete_control_later(TControl* control);

}  // namespace paint

// The alpha channel a channel row asks to load as the selection (command
// cmd::select_target_channel_to_selection) without making it current. The row
// sets it and runs the command at once, but a key binding, a plug-in or a
// script may run the command much later: by then the channel may be deleted or
// its picture closed, so the target is only ever used through the active
// picture's channel list.
#pragma once

namespace paint {

class AlphaChannel;
class Pic;

void set_channel_command_target(AlphaChannel* channel);
// The target when it is one of the picture's channels now; otherwise the
// target is forgotten and the answer is null (also for a null picture).
AlphaChannel* live_channel_command_target(Pic* picture);

}  // namespace paint

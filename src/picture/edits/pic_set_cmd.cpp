/*
 * Ties a picture's command to a scope, so early returns and exceptions also reset it.
 */
#include "picture/edits/pic_set_cmd.h"

#include "picture/pic.h"

namespace paint {

c_pic_set_cmd::c_pic_set_cmd(Pic* picture, int command_id) : command_id_(command_id), picture_(picture) {
  if (picture_ && command_id_) picture_->set_command(command_id_, nullptr);
}

c_pic_set_cmd::~c_pic_set_cmd() {
  // The earlier id isn't kept, so an inner scope's end resets the outer one's too.
  if (picture_ && command_id_) picture_->set_command(0, nullptr);
}

}  // namespace paint

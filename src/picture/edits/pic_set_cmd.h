// Marks the command an operation on a picture belongs to for as long as the
// scope lasts (the drawing recorder and the window title read it).
#pragma once

namespace paint {

class Pic;

class c_pic_set_cmd {
public:
  // With a picture and a command id other than 0, makes the id the picture's
  // current command.
  c_pic_set_cmd(Pic* picture, int command_id);
  // Under the same condition, sets the current command back to 0.
  virtual ~c_pic_set_cmd();
  c_pic_set_cmd(const c_pic_set_cmd&) = delete;
  c_pic_set_cmd& operator=(const c_pic_set_cmd&) = delete;

private:
  int command_id_;
  Pic* picture_;
};

}  // namespace paint

// A control that can take typed keys while the user enters a value: the
// application's key router hands it every key until it stops receiving them.
// The application holds it through this interface because the controls that
// implement it sit above the application.
// Filled in the program by s_slider (panels/brush/s_slider.h).
#pragma once

namespace paint {

class c_key_input_receiver {
public:
  virtual ~c_key_input_receiver() = default;
  // A virtual-key code.
  virtual void KeyInput(int key) = 0;
};

}  // namespace paint

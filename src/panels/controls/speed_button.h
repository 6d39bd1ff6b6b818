// An 18 x 18 icon button that runs a numbered command.
//
// The icon comes from the program's icon folder: the top-left pixel is its
// key colour, which becomes the button face; a second, faded copy is shown
// while the button is disabled. A press is "pressed" while the pointer stays
// over the button (its top pixel row counts as outside); the command runs on
// the release over the button, or at the press when run_on_press is set.
// Each idle step the button enables itself from its command's enabled state.
#pragma once

#include <memory>
#include <string>

#include "base/dib/dib.h"
#include "base/math/color.h"
#include "sgui/graphic_control2.h"

namespace paint {

// normal: key pixels take the face colour, others stay; disabled: key pixels
// take the face colour, others fade per channel to (grey + face) / 2 with
// grey = (r + g + b) / 3. False (both untouched) when the image has no pixels.
bool make_icon_bitmaps(const c_dib24& image, Rgb face, c_dib24& normal, c_dib24& disabled);

class TKVSpeedButton : public sgui::TGraphicControl2 {
public:
  explicit TKVSpeedButton(TComponent* owner);
  ~TKVSpeedButton() override;

  bool down = false;     // drawn pressed whatever the mouse does
  bool pressed = false;  // the left button went down here and the pointer is over it
  int command = 0;       // 0: none
  std::unique_ptr<c_dib24> normal_bitmap;
  std::unique_ptr<c_dib24> disabled_bitmap;
  Rgb key_color;  // the button face
  bool run_on_press = false;

  // Program folder + "/icon/" + name. A missing or unreadable file keeps the
  // bitmaps the button has.
  void LoadIcon(const std::string& name);
  // Runs the command when there is one.
  virtual void Execute();

  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void IdleUpdate() override;
};

// The panels' own icon buttons: "small/" or "normal/" + name from the icon
// folder (a missing file leaves the button without an icon), placed at
// (a, b) when vertical, else at (b, a), 18 or 25 pixels square.
void set_small_tool_icon(TKVSpeedButton* button, const std::string& name, int a, int b, bool vertical);
void set_normal_tool_icon(TKVSpeedButton* button, const std::string& name, int a, int b, bool vertical);

}  // namespace paint

// The scroll bar and the scroll box. A scroll box holds a bar each way and a
// body; every child-list operation on the box goes to the body, which stacks
// its children and scrolls them by the box's offsets.
#pragma once

#include <memory>

#include "plugin/toolkit/l_button.h"
#include "plugin/toolkit/l_layouts.h"

namespace kvplus {

class LScrollBox;

class LScrollBar : public LControl {
public:
  // An arrow or page area: repeats every 100 ms while held, at once on the press.
  class Button : public LButton {
  public:
    explicit Button(LScrollBar* bar) : bar(bar) {}
    LScrollBar* bar;
  };
  class Thumb : public LControl {
  public:
    explicit Thumb(LScrollBar* bar) : bar(bar) {}
    void left_button_down(LMouseEvent* e) override;
    void left_button_up(LMouseEvent* e) override { follow(e); }
    void mouse_move(LMouseEvent* e) override {
      if (e->left_down) follow(e);
    }
    void draw(LGraphics* g) override;

    LScrollBar* bar;
    float press_x = 0, press_y = 0;  // the pointer in the bar's coordinates at the press
    float press_position = 0;

  private:
    void follow(LMouseEvent* e);
  };

  LScrollBar(bool vertical, LScrollBox* owner);
  // Places the arrows at the ends, the thumb by position and view over
  // content, and the page areas between; thumb and pages hide when the view
  // is larger than the content.
  void layout(LLayoutContext* c) override;
  // The owner's offset becomes p (clamped there), or, without an owner, the
  // position itself.
  void move_to(float p);
  // Room along the bar that the thumb's start moves over.
  float track();

  Thumb* thumb = nullptr;
  Button* line_forward = nullptr;
  Button* line_back = nullptr;
  Button* page_forward = nullptr;
  Button* page_back = nullptr;
  unsigned char vertical = 0;
  float content_length = 200;
  float position = 0;
  float view_length = 100;
  LScrollBox* owner = nullptr;

private:
  float length() const { return vertical ? height : width; }
  // Places a part by its start and size along the bar.
  void place(LControl& part, float start, float size);
};

class LScrollBox : public LControl {
public:
  class Body : public LItemContainer {
  public:
    explicit Body(LScrollBox* owner);
    // The body keeps its size: the pair is its content size.
    void set_size_and_redraw(float width, float height) override;
    float layout_width() override { return content_width; }
    float layout_height() override { return content_height; }
    // Clears the whole subtree even while a layout runs.
    void update_layout() override;
    // Stacks the children inside the insets and takes 40 more below the last.
    void layout(LLayoutContext* c) override;
    float inset_left() override { return 3; }
    float inset_top() override { return 3; }
    float inset_bottom() override { return 40; }

    float content_width = 0, content_height = 0;
    LScrollBox* owner;
  };

  LScrollBox();
  // The offset moves by the delta; the wheel counts as taken.
  void mouse_wheel(LWheelEvent* w) override;
  void layout(LLayoutContext* c) override;
  std::shared_ptr<LControl> get_content() override { return body; }
  // Clamps the offsets to the content, scrolls the body and updates the bars.
  void apply_scroll();

  unsigned char vertical_only = 0;
  std::shared_ptr<Body> body;
  LScrollBar* vertical_bar = nullptr;
  LScrollBar* horizontal_bar = nullptr;
  float content_width = 0, content_height = 0;
  float offset_x = 0, offset_y = 0;
};

}  // namespace kvplus

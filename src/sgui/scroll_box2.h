// A class-library scroll box that paints no background of its own: its
// children cover it. The brush, texture and channel lists derive from it.
#pragma once

#include "platform/gui/vcl/stdctrls.h"

namespace sgui {

class TScrollBox2 : public TScrollBox {
public:
  explicit TScrollBox2(TComponent* owner);

protected:
  void PaintWindow(HDC dc) override;
};

}  // namespace sgui

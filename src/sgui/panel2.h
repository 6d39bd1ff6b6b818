// A class-library panel with both bevels off; it adds nothing else.
#pragma once

#include "platform/gui/vcl/stdctrls.h"

namespace sgui {

class TPanel2 : public TPanel {
public:
  explicit TPanel2(TComponent* owner);
};

}  // namespace sgui

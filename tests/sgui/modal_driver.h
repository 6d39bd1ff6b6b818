// Drives modal dialogs from the idle hook: once a modal form shows, the test's
// action runs on it (fill fields, move it, then close it some way). The place
// the form opened at is kept.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/forms.h"

namespace kvtest {

// The controls of type T under root, depth first in creation order.
template <class T>
void collect_controls(TWinControl* root, std::vector<T*>& out) {
  for (int i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    if (auto* w = dynamic_cast<TWinControl*>(c)) collect_controls(w, out);
  }
}

// The n-th of them, or null.
template <class T>
T* nth_control(TWinControl* root, int n) {
  std::vector<T*> all;
  collect_controls(root, all);
  return n < int(all.size()) ? all[size_t(n)] : nullptr;
}

class modal_driver {
public:
  // Runs act on every modal form that shows, once per showing.
  explicit modal_driver(std::function<void(TForm*)> act) : act_(std::move(act)) {
    Application->OnIdle = [this](TObject*, bool& done) {
      done = false;
      TForm* f = modal_form();
      if (!f) return;
      if (seen_.lock() != f->LifeToken().lock()) {
        seen_ = f->LifeToken();
        ++shows;
        opened_at = POINT{f->Left(), f->Top()};
        idles_ = 0;
        act_(f);
      } else if (max_idles > 0 && ++idles_ > max_idles) {
        f->ModalResult = mrCancel;  // a test that forgot to close
      }
    };
  }
  ~modal_driver() { Application->OnIdle = nullptr; }

  static TForm* modal_form() {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (Screen->Forms(i)->Modal()) return Screen->Forms(i);
    return nullptr;
  }

  // Idle steps a form may stay open after the action before it is cancelled;
  // 0 leaves it open.
  int max_idles = 2000;
  int shows = 0;
  POINT opened_at{0, 0};

private:
  std::function<void(TForm*)> act_;
  std::weak_ptr<void> seen_;
  int idles_ = 0;
};

}  // namespace kvtest

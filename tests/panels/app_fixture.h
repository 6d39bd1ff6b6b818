// The application's services without start-up (the program's parameter table
// registered), with pictures opened in windowed views as the file readers
// hand them over, and a shown form to put panel controls on.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"

namespace kvtest {

// Whether the listener is registered with the picture; compares addresses
// only, so it may ask about a listener already freed.
inline bool listens(paint::Pic* picture, const paint::PicListener* listener) {
  for (int i = 0; i < picture->get_listener_count(); ++i)
    if (picture->get_listener(i) == listener) return true;
  return false;
}

class app_panel_fixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    paint::test_hooks().program_folder = dir.path();
    registry = services.add(std::make_unique<paint::c_param_registry>());
    registry->register_table(paint::c_param_env{});
    app = paint::add_app_services(services);
    app->create_app_impl();
    form = new TForm(Application);
    form->SetBounds(10, 10, 400, 400);
    form->Show();
  }
  // The controls go first, then the application with its views and pictures
  // (before the tile managers they hold tiles of).
  void TearDown() override {
    delete form;
    services.remove<paint::c_paint_app>();
  }
  paint::Pic* open_picture(int w, int h) {
    auto* p = new paint::Pic(paint::get_tile_mgr(), w, h);
    p->set_current_layer(p->layers->new_layer(0));
    app->add_picture(p);
    app->open_view(p, false);
    return p;
  }
  template <class T>
  T* place(int w, int h) {
    auto* c = new T(form);
    c->SetParent(form);
    c->SetBounds(0, 0, w, h);
    c->Resized();
    return c;
  }
  paint::PicView* active() { return paint::get_active_pic_view(); }

  paint::scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  paint::c_services services;
  paint::c_param_registry* registry = nullptr;
  paint::c_paint_app* app = nullptr;
  TForm* form = nullptr;
};

}  // namespace kvtest

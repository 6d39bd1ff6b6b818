// The placement keys of the main document window and the menu window, and
// their keys reaching the application.
#include <gtest/gtest.h>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "base/layout_config.h"
#include "base/services.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/menu_form.h"
#include "sgui/sgui_host.h"

namespace {

using namespace paint;

class MainFormsTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    layout = services.add(std::make_unique<c_layout_config>());
  }
  c_services services;
  c_layout_config* layout = nullptr;
};

TEST_F(MainFormsTest, MainWindowReadsKvformKeysWithItsOwnValuesAsDefaults) {
  sgui::TKorvelPaintForm form(nullptr);
  form.window_index = 3;
  form.SetBounds(10, 20, 500, 400);
  layout->set("kvform[3].left", "100");
  layout->set("kvform[3].height", "300");
  layout->set("kvform[0].left", "999");  // another window's
  form.LoadLayout();
  EXPECT_EQ(form.Left(), 100);
  EXPECT_EQ(form.Top(), 20);
  EXPECT_EQ(form.Width(), 500);
  EXPECT_EQ(form.Height(), 300);

  form.SetBounds(11, 22, 333, 244);
  form.SaveLayout();
  EXPECT_EQ(layout->get_string("kvform[3].left", ""), "11");
  EXPECT_EQ(layout->get_string("kvform[3].top", ""), "22");
  EXPECT_EQ(layout->get_string("kvform[3].width", ""), "333");
  EXPECT_EQ(layout->get_string("kvform[3].height", ""), "244");
}

TEST_F(MainFormsTest, MainWindowPlacementFamilyAndItsSwitch) {
  sgui::TKorvelPaintForm form(nullptr);
  form.window_index = 1;
  form.SetBounds(5, 6, 200, 100);
  c_config_file store;
  form.SavePlacement(&store);
  EXPECT_EQ(store.get_string("main_form[1].form_left", ""), "5");
  EXPECT_EQ(store.get_string("main_form[1].form_height", ""), "100");

  store.set("main_form[1].form_width", "260");
  form.LoadConfig(&store);
  EXPECT_EQ(form.Width(), 260);
  EXPECT_EQ(form.Left(), 5);

  // Before the window is set up nothing is written; reading still works.
  form.placement_enabled = false;
  c_config_file empty;
  form.SavePlacement(&empty);
  form.SaveLayout();
  EXPECT_TRUE(empty.items().empty());
  EXPECT_EQ(layout->find("kvform[1].left"), nullptr);
  store.set("main_form[1].form_top", "66");
  form.LoadConfig(&store);
  EXPECT_EQ(form.Top(), 66);
}

TEST_F(MainFormsTest, MenuWindowPlacement) {
  sgui::TMenuForm menu(nullptr);
  menu.SetBounds(1, 2, 662, 60);
  layout->set("main_form.form_left", "300");
  menu.RestorePlacement();
  EXPECT_EQ(menu.Left(), 300);
  EXPECT_EQ(menu.Top(), 2);
  menu.SetBounds(301, 3, 600, 50);
  menu.StorePlacement();
  EXPECT_EQ(layout->get_string("main_form.form_top", ""), "3");
  EXPECT_EQ(layout->get_string("main_form.form_width", ""), "600");
}

// Records the keys the windows hand to the application.
class key_host : public c_sgui_host {
public:
  void window_key_down(unsigned short key, unsigned shift) override {
    log.push_back("down " + std::to_string(key) + " " + std::to_string(shift));
  }
  void window_key_up(unsigned short key, unsigned shift) override {
    log.push_back("up " + std::to_string(key) + " " + std::to_string(shift));
  }
  std::vector<std::string> log;
};

void send_key(HWND h, QEvent::Type type, int qt_key, Qt::KeyboardModifiers mods) {
  QKeyEvent e(type, qt_key, mods);
  QCoreApplication::sendEvent(kvtest::widget_of(h), &e);
  Application->ProcessMessages();
}

// Ctrl+O typed into the window itself or into any of its controls (here an
// edit box, which still sees the key afterwards) reaches the application with
// Ctrl held, press and release; the menu window does the same.
TEST_F(MainFormsTest, KeysOfEveryControlReachTheApplication) {
  auto* host = new key_host;
  services.add<c_sgui_host>(std::unique_ptr<c_sgui_host>(host));
  sgui::TKorvelPaintForm form(nullptr);
  sgui::TMenuForm menu(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  std::vector<WORD> edit_keys;
  edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { edit_keys.push_back(key); };
  form.Show();
  menu.Show();
  pump();

  const std::string ctrl = std::to_string(ssCtrl);
  struct target_case {
    const char* name;
    HWND window;
  } targets[] = {{"main window", form.Handle()}, {"control of the main window", edit->Handle()},
                 {"menu window", menu.Handle()}};
  for (const target_case& t : targets) {
    SCOPED_TRACE(t.name);
    host->log.clear();
    send_key(t.window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    send_key(t.window, QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    send_key(t.window, QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
    send_key(t.window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(host->log, (std::vector<std::string>{"down 17 " + ctrl, "down 79 " + ctrl, "up 79 " + ctrl,
                                                    "up 17 0"}));
  }
  EXPECT_EQ(edit_keys, (std::vector<WORD>{17, 79}));
}

TEST(MainFormsWithoutLayout, KeepTheirDesignedPlacement) {
  Application->Initialize();
  sgui::TKorvelPaintForm form(nullptr);
  form.SetBounds(10, 20, 500, 400);
  form.LoadLayout();
  form.SaveLayout();
  EXPECT_EQ(form.Left(), 10);
  EXPECT_EQ(form.Width(), 500);
  sgui::TMenuForm menu(nullptr);
  menu.RestorePlacement();
  EXPECT_EQ(menu.Caption(), "MenuForm");
}

}  // namespace

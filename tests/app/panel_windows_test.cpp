// The application's panel windows: which exist at start, their settings,
// tabs, notices and folding, the custom panel sets and the layout slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/paint_app.h"
#include "app/ports/plugin_panel_maker.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/settings/layout_config.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "../formats/doc_fixture.h"
#include "formats/psd_form.h"
#include "formats/psd_loader.h"
#include "formats/psd_saver.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/input.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "support/edition_scope.h"
#include "support/source_tree.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"
#include "tools/ports/tool_options.h"

// The platform's own entry for the window system's activation change (the
// GUI layer keeps it internal; the test plays the window system).
namespace paint::gui {
void application_state_changed(bool active);
}

namespace {

using namespace paint;

// Contents that log the notices they hear, so a test sees who got what.
struct notice_log {
  std::vector<std::string> heard;  // "<window>:<kind>:<notice>"
};

class logging_content : public c_panel_content {
public:
  logging_content(notice_log* log, std::string tag, TWinControl* parent) : log_(log), tag_(std::move(tag)) {
    panel_ = new TPanel(parent);
    panel_->SetParent(parent);
  }
  TControl* control() override { return panel_; }
  void receive_notice(const std::string& name, void* data) override {
    log_->heard.push_back(tag_ + ":" + name + (data ? ":data" : ""));
  }

private:
  notice_log* log_;
  std::string tag_;
  TPanel* panel_;
};

class logging_maker : public c_panel_content_maker {
public:
  explicit logging_maker(notice_log* log) : log_(log) {}
  std::unique_ptr<c_panel_content> make(panel_content kind, TWinControl* parent, const std::string& name,
                                        bool) override {
    static const char* const kNames[] = {"layer", "channel", "color", "brush", "brush_set", "keys", "page", "text",
                                         "ruler", "navi_panel", "navi_view", "brush_bitmap", "texture_bitmap",
                                         "simple", "layer_view", "color_box"};
    return std::make_unique<logging_content>(log_, name + ":" + kNames[int(kind)], parent);
  }

private:
  notice_log* log_;
};

// The plug-in host's part: plain panels, and which indexes were asked for.
class fake_plugin_panels : public c_plugin_panel_maker {
public:
  bool loaded = true;
  std::vector<int> asked;
  bool has_panels() override { return loaded; }
  TWinControl* make_panel(int index) override {
    asked.push_back(index);
    return new TPanel(nullptr);
  }
};

class PanelWindowsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().cursor_pos = [this] { return mouse; };
    layout = services.add(std::make_unique<c_layout_config>());
    main_settings = services.add(std::make_unique<c_main_config>());
    app = add_app_services(services);
  }
  void TearDown() override {
    app->destroy_panel_forms();
    services.remove<c_paint_app>();
    set_key_down(VK_LBUTTON, false);
    gui::application_state_changed(false);
  }
  // Empty settings stores in place of the ones the test filled.
  void fresh_settings() {
    services.remove<c_layout_config>();
    services.remove<c_main_config>();
    layout = services.add(std::make_unique<c_layout_config>());
    main_settings = services.add(std::make_unique<c_main_config>());
  }
  static std::vector<std::string> tab_captions(TToolForm* f) {
    std::vector<std::string> out;
    for (int i = 0; f->page_control && i < f->page_control->PageCount(); ++i)
      out.push_back(f->page_control->Pages(i)->Caption());
    return out;
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_layout_config* layout = nullptr;
  c_main_config* main_settings = nullptr;
  c_paint_app* app = nullptr;
  POINT mouse{500, 500};
};

TEST_F(PanelWindowsTest, AFirstStartShowsOnlyTheToolBox) {
  app->create_panel_forms();
  ASSERT_NE(app->tool_box_form, nullptr);
  EXPECT_TRUE(app->tool_box_form->Visible());
  // Sized to its buttons inside the frame it got when it showed.
  EXPECT_EQ((std::vector<int>{app->tool_box_form->ClientWidth(), app->tool_box_form->ClientHeight()}),
            (std::vector<int>{52, 183 + 40 + 5}));
  ASSERT_NE(app->brush_set_form, nullptr);
  ASSERT_NE(app->tool_option_form, nullptr);
  EXPECT_FALSE(app->brush_set_form->Visible());
  EXPECT_FALSE(app->tool_option_form->Visible());
  EXPECT_EQ(app->tool_forms, (std::vector<TToolForm*>{app->brush_set_form, app->tool_option_form}));
  for (TToolForm* f : app->custom_forms) EXPECT_EQ(f, nullptr);
  EXPECT_EQ(app->layer_form, nullptr);
  EXPECT_EQ(app->get_tool_option_host(), app->tool_option_form);
}

TEST_F(PanelWindowsTest, TheShippedPresetsOpenTheirWindowsBesideTheCanvas) {
  for (const char* preset : {"layout1280.cfg", "layout1024.cfg"}) {
    SCOPED_TRACE(preset);
    ASSERT_TRUE(layout->load_text(kvtest::source_dir() + "/resources/config/" + preset));
    app->create_panel_forms();
    for (TToolForm* f : {app->layer_form, app->color_form, app->brush_form, app->brush_set_form, app->navi_form}) {
      ASSERT_NE(f, nullptr);
      EXPECT_TRUE(f->Visible()) << f->config_name;
      // Inside a 1024 x 768 screen at least, whichever preset.
      EXPECT_GE(f->Left(), 0);
      EXPECT_LE(f->Left() + f->Width(), 1280);
      EXPECT_LE(f->Top() + f->Height(), 1024);
    }
    EXPECT_FALSE(app->tool_option_form->Visible());
    EXPECT_EQ(app->panel1_form, nullptr);
    app->destroy_panel_forms();
    fresh_settings();
  }
}

TEST_F(PanelWindowsTest, SetupReadsPlacementAndTheMainSettingsDecideAutoFold) {
  struct fold_case {
    const char* layout_value;  // ".form_auto_fold", null: absent
    const char* main_value;    // ".auto_fold" in the main settings, null: absent
    bool expected;
  };
  const fold_case cases[] = {
      {"0", nullptr, true}, {"1", "0", false}, {nullptr, "0", false}, {"0", "1", true}, {nullptr, nullptr, true}};
  for (const fold_case& c : cases) {
    SCOPED_TRACE(std::string(c.layout_value ? c.layout_value : "-") + "/" + (c.main_value ? c.main_value : "-"));
    layout->set("layer_form.closed", "0");
    layout->set("layer_form.form_left", "40");
    layout->set("layer_form.form_top", "50");
    layout->set("layer_form.form_width", "220");
    layout->set("layer_form.form_height", "330");
    if (c.layout_value) layout->set("layer_form.form_auto_fold", c.layout_value);
    if (c.main_value) main_settings->set("layer_form.auto_fold", c.main_value);
    std::unique_ptr<TToolForm> form(create_layer_form());
    EXPECT_EQ(form->auto_fold, c.expected);
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->closed);
    EXPECT_EQ((std::vector<int>{form->Left(), form->Top(), form->Width(), form->Height()}),
              (std::vector<int>{40, 50, 220, 330}));
    EXPECT_EQ((std::vector<int>{form->unfolded_left, form->unfolded_top, form->unfolded_width,
                                form->unfolded_height}),
              (std::vector<int>{40, 50, 220, 330}));
    form.reset();
    // The destructor kept the flag for the user and the placement for the layout.
    EXPECT_EQ(main_settings->get_int("layer_form.auto_fold", -1), c.expected ? 1 : 0);
    EXPECT_EQ(layout->get_int("layer_form.form_left", -1), 40);
    fresh_settings();
  }
}

TEST_F(PanelWindowsTest, TabsComeInTheirFixedOrderWhateverTheText) {
  struct tab_case {
    const char* panels;
    std::vector<std::string> tabs;
    bool text_sheet, tool_option_sheet;
    const c_edition_settings& edition = edition_b_settings;
  };
  const tab_case cases[] = {
      {"brush_set layer", {"ﾚｲﾔｰ", "ﾌﾞﾗｼｾｯﾄ"}, false, false},
      {"texture_bitmap", {"ﾃｸｽﾁｬ"}, false, false},
      {"text_ navi tool_option color", {"色", "ﾃｷｽﾄ", "ﾅﾋﾞｹﾞｰﾀｰ", "ﾂｰﾙｵﾌﾟｼｮﾝ"}, true, true},
      // The notebook's page tab exists only in the notebook edition.
      {"page keys", {"key"}, false, false},
      {"page keys", {"key"}, false, false, edition_grey_settings},
      {"page keys", {"key", "page"}, false, false, edition_a_settings},
  };
  for (const tab_case& c : cases) {
    SCOPED_TRACE(std::string(c.panels) + " " + c.edition.english_title);
    kvtest::edition_scope as(c.edition);
    std::unique_ptr<TToolForm> form(create_panel_set_form("custom1", c.panels));
    EXPECT_EQ(tab_captions(form.get()), c.tabs);
    EXPECT_EQ(form->text_sheet != nullptr, c.text_sheet);
    EXPECT_EQ(form->tool_option_sheet != nullptr, c.tool_option_sheet);
    EXPECT_EQ(form->panel_set, c.panels);
    EXPECT_FALSE(form->page_control->TabStop);
  }
}

TEST_F(PanelWindowsTest, TheStoredTabIsSelectedAndNamesTheCaption) {
  // Tabs: layer (0), channel (1).
  layout->set("custom1.active_page", "ﾁｬﾝﾈﾙ");
  std::unique_ptr<TToolForm> form(create_panel_set_form("custom1", "channel layer"));
  EXPECT_EQ(form->page_control->ActivePageIndex(), 1);
  EXPECT_EQ(form->Caption(), "custom1 ﾁｬﾝﾈﾙ");

  // A tab change names the new tab; a stored name of no tab leaves the first.
  form->page_control->SetActivePageIndex(0);
  form->PageChanged();
  EXPECT_EQ(form->Caption(), "custom1 ﾚｲﾔｰ");
  layout->set("custom2.active_page", "nothing");
  std::unique_ptr<TToolForm> other(create_panel_set_form("custom2", "channel layer"));
  EXPECT_EQ(other->page_control->ActivePageIndex(), 0);
  EXPECT_EQ(other->Caption(), "custom2 ﾚｲﾔｰ");

  // Saving keeps the tab and the panel set; loading selects it again.
  c_config_file store;
  form->page_control->SetActivePageIndex(1);
  form->SaveConfig(&store);
  EXPECT_EQ(store.get_string("custom1.active_page", ""), "ﾁｬﾝﾈﾙ");
  EXPECT_EQ(store.get_string("custom1.panels", ""), "channel layer");
  form->page_control->SetActivePageIndex(0);
  form->LoadConfig(&store);
  EXPECT_EQ(form->page_control->ActivePageIndex(), 1);
}

TEST_F(PanelWindowsTest, NoticesReachOnlyTheWindowsHoldingTheirReceiver) {
  notice_log log;
  services.add<c_panel_content_maker>(std::make_unique<logging_maker>(&log));
  app->create_panel_forms();
  app->open_layer_form();
  // "swatch changed" with no colour panel anywhere: nobody hears it.
  app->send_notice("swatch changed", nullptr, 0);
  EXPECT_TRUE(log.heard.empty());

  app->apply_custom_panel("custom1", "color brush1 texture_bitmap ");
  int set = 0;
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"swatch changed", {"custom1:color:swatch changed:data"}},
      {"brush_set changed", {"brush_set_form:brush_set:brush_set changed:data"}},
      {"brush_set name changed", {"brush_set_form:brush_set:brush_set name changed:data"}},
      {"texture_folder_changed", {"custom1:brush:texture_folder_changed:data",
                                  "custom1:texture_bitmap:texture_folder_changed:data"}},
      {"bitmap_folder_changed", {"custom1:brush:bitmap_folder_changed:data"}},
      {"swatch  changed", {}},
  };
  for (const auto& [notice, expected] : cases) {
    SCOPED_TRACE(notice);
    log.heard.clear();
    app->send_notice(notice, &set, 7);
    EXPECT_EQ(log.heard, expected);
  }
}

// Folding, with the pointer and the left button as the platform reports them.
TEST_F(PanelWindowsTest, AWindowAtTheTopEdgeFoldsToAStripAndOpensFromTheTopRow) {
  struct fold_case {
    const char* what;
    int top;
    bool auto_fold, button_down, active;
    POINT pointer;
    bool folds;
  };
  const fold_case cases[] = {
      {"top 0, pointer gone", 0, true, false, true, {900, 700}, true},
      {"above the edge", -30, true, false, true, {900, 700}, true},
      {"below the edge", 1, true, false, true, {900, 700}, false},
      {"pointer still inside", 0, true, false, true, {150, 20}, false},
      {"button held", 0, true, true, true, {900, 700}, false},
      {"program inactive", 0, true, false, false, {900, 700}, false},
      {"auto-fold off", 0, false, false, true, {900, 700}, false},
  };
  for (const fold_case& c : cases) {
    SCOPED_TRACE(c.what);
    layout->set("layer_form.closed", "0");
    app->open_layer_form();
    TToolForm* f = app->layer_form;
    f->auto_fold = c.auto_fold;
    f->SetBounds(100, c.top, 220, 330);
    mouse = c.pointer;
    set_key_down(VK_LBUTTON, c.button_down);
    gui::application_state_changed(c.active);
    app->update_auto_fold();
    EXPECT_EQ(f->folded, c.folds);
    if (c.folds) {
      EXPECT_EQ((std::vector<int>{f->Left(), f->Top(), f->Width(), f->Height()}),
                (std::vector<int>{100, -7, 135, 10}));
      EXPECT_EQ((std::vector<int>{f->unfolded_top, f->unfolded_width, f->unfolded_height}),
                (std::vector<int>{c.top, 220, 330}));
    } else {
      EXPECT_EQ((std::vector<int>{f->Left(), f->Top(), f->Width(), f->Height()}),
                (std::vector<int>{100, c.top, 220, 330}));
    }
    set_key_down(VK_LBUTTON, false);
    app->destroy_panel_forms();
    fresh_settings();
  }
}

TEST_F(PanelWindowsTest, AWindowWithNoStoredPlaceOpensUnfoldedAtADefaultPlaceAndSize) {
  // Empty settings: the window menu makes the first panel window and shows it.
  app->create_panel_forms();
  app->open_panel1_form();
  TToolForm* f = app->panel1_form;
  ASSERT_NE(f, nullptr);
  app->toggle_tool_form(f);
  ASSERT_TRUE(f->Visible());
  gui::application_state_changed(true);
  mouse = POINT{900, 700};
  app->update_auto_fold();
  EXPECT_FALSE(f->folded);
  EXPECT_GT(f->Top(), 0);
  EXPECT_GE(f->Left(), 0);
  // The builder's size, not the strip's: its client size with the frame
  // round it, the same before and after the window showed.
  EXPECT_EQ((std::vector<int>{f->unfolded_left, f->unfolded_top, f->unfolded_width, f->unfolded_height}),
            (std::vector<int>{f->Left(), f->Top(), f->Width(), f->Height()}));
  EXPECT_EQ((std::vector<int>{f->ClientWidth(), f->ClientHeight()}), (std::vector<int>{156, 305}));
  // A second window does not open over the first.
  app->open_panel2_form();
  app->toggle_tool_form(app->panel2_form);
  EXPECT_NE((std::vector<int>{app->panel2_form->Left(), app->panel2_form->Top()}),
            (std::vector<int>{f->Left(), f->Top()}));
  // A stored place still wins.
  app->destroy_panel_forms();
  fresh_settings();
  layout->set("パネル1.form_left", "0");
  layout->set("パネル1.form_top", "300");
  app->open_panel1_form();
  EXPECT_EQ((std::vector<int>{app->panel1_form->Left(), app->panel1_form->Top()}), (std::vector<int>{0, 300}));
}

TEST_F(PanelWindowsTest, OnlyTheTopScreenRowOverTheStripOpensIt) {
  layout->set("color_form.closed", "0");
  app->open_color_form();
  TToolForm* f = app->color_form;
  f->SetBounds(300, 0, 100, 200);  // narrower than a strip: keeps its width
  gui::application_state_changed(true);
  mouse = {900, 700};
  app->update_auto_fold();
  ASSERT_TRUE(f->folded);
  EXPECT_EQ(f->Width(), 100);

  for (POINT p : {POINT{350, 1}, POINT{299, 0}, POINT{400, 0}}) {
    mouse = p;
    app->update_auto_fold();
    EXPECT_TRUE(f->folded) << p.x << "," << p.y;
  }
  // The button does not matter for opening.
  set_key_down(VK_LBUTTON, true);
  mouse = {399, 0};
  app->update_auto_fold();
  EXPECT_FALSE(f->folded);
  EXPECT_EQ((std::vector<int>{f->Left(), f->Top(), f->Width(), f->Height()}), (std::vector<int>{300, -7, 100, 200}));

  // The fold state survives in the layout through the destructor.
  set_key_down(VK_LBUTTON, false);
  mouse = {900, 700};
  app->update_auto_fold();
  app->destroy_panel_forms();
  EXPECT_EQ(layout->get_int("color_form.form_fold", -1), 1);
  EXPECT_EQ(layout->get_int("color_form.form_fheight", -1), 200);
  EXPECT_EQ(layout->get_int("color_form.form_height", -1), 10);
}

TEST_F(PanelWindowsTest, TogglesMarkWindowsClosedAndLeaveTheToolBoxAlone) {
  app->create_panel_forms();
  app->open_layer_form();
  TToolForm* layer = app->layer_form;
  ASSERT_FALSE(layer->Visible());
  app->toggle_tool_form(layer);
  EXPECT_TRUE(layer->Visible());
  EXPECT_FALSE(layer->closed);
  app->toggle_tool_form(layer);
  EXPECT_FALSE(layer->Visible());
  EXPECT_TRUE(layer->closed);
  app->show_panels();
  EXPECT_FALSE(layer->Visible());
  app->toggle_tool_form(nullptr);

  // Toggling every window flips each by its own state; the tool box stays.
  app->toggle_tool_form(app->brush_set_form);
  app->toggle_all_tool_forms();
  EXPECT_TRUE(layer->Visible());
  EXPECT_FALSE(app->brush_set_form->Visible());
  EXPECT_TRUE(app->tool_option_form->Visible());
  EXPECT_TRUE(app->tool_box_form->Visible());
  EXPECT_TRUE(is_panel_form_visible(layer));
  EXPECT_FALSE(is_panel_form_visible(nullptr));

  // The Tab key does nothing without a main window in front.
  app->toggle_panels();
  EXPECT_TRUE(app->tool_box_form->Visible());
  EXPECT_FALSE(app->side_panels_hidden);

  // Hiding all panels takes the tool box too; showing them keeps closed ones hidden.
  app->hide_panels();
  EXPECT_FALSE(layer->Visible());
  EXPECT_FALSE(app->tool_box_form->Visible());
  app->show_panels();
  EXPECT_TRUE(layer->Visible());
  EXPECT_FALSE(app->brush_set_form->Visible());
  EXPECT_TRUE(app->tool_box_form->Visible());
}

TEST_F(PanelWindowsTest, ALayoutSlotIsReadOnceAndRestoresWhatWasSaved) {
  app->create_panel_forms();
  app->open_layer_form();
  app->toggle_tool_form(app->layer_form);
  app->layer_form->SetBounds(10, 20, 230, 340);
  app->tool_box_form->SetLeft(77);
  app->save_layout(2);
  const std::string path = dir.file("config/layout2.cfg");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(kvtest::read_file(path).find("layer_form.form_left=10\r\n"), std::string::npos);

  // The file goes away: the slot's store read or written this run still holds.
  std::filesystem::remove(path);
  app->layer_form->SetBounds(500, 400, 200, 200);
  app->toggle_tool_form(app->layer_form);
  app->tool_box_form->SetLeft(300);
  app->load_layout(2);
  EXPECT_EQ((std::vector<int>{app->layer_form->Left(), app->layer_form->Top(), app->layer_form->Width(),
                              app->layer_form->Height()}),
            (std::vector<int>{10, 20, 230, 340}));
  EXPECT_TRUE(app->layer_form->Visible());
  EXPECT_EQ(app->tool_box_form->Left(), 77);

  // A slot without a file changes nothing.
  app->layer_form->SetBounds(600, 30, 200, 210);
  const std::vector<TToolForm*> before = app->tool_forms;
  app->load_layout(3);
  EXPECT_EQ(app->layer_form->Left(), 600);
  EXPECT_EQ(app->tool_forms, before);

  // Slots 5 and 6 keep stores of their own, read from their files once.
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout6.cfg"), "layer_form.form_left=66\r\nlayer_form.closed=0\r\n");
  app->load_layout(6);
  EXPECT_EQ(app->layer_form->Left(), 66);
  kvtest::write_file(dir.file("config/layout6.cfg"), "layer_form.form_left=99\r\nlayer_form.closed=0\r\n");
  app->load_layout(6);
  EXPECT_EQ(app->layer_form->Left(), 66);
  app->load_layout(5);
  EXPECT_EQ(app->layer_form->Left(), 66);
}

// Sizes and places from a damaged or foreign layout: no window is larger
// than the screen (each control laid out across one gets a surface as wide),
// and none stays where no screen shows it, whether the start-up layout or a
// layout slot gave it.
TEST_F(PanelWindowsTest, StoredSizesAndPlacesAreHeldToTheScreen) {
  test_hooks().primary_screen = [] { return RECT{0, 0, 1280, 1024}; };
  const char* const damaged =
      "brush_form.closed=0\r\nbrush_form.form_width=2147483647\r\nbrush_form.form_height=100000\r\n"
      "navi_form.closed=0\r\nnavi_form.form_left=-90000\r\nnavi_form.form_width=100000\r\n"
      "navi_form.form_fwidth=100000\r\nnavi_form.form_fheight=-5\r\n"
      "tool_box_form.form_left=50000\r\ntool_box_form.form_top=50000\r\n"
      "tool_box_form.form_width=2147483647\r\n";
  auto expect_on_screen = [](TForm* f) {
    SCOPED_TRACE(f->Caption());
    EXPECT_GE(f->Left(), 0);
    EXPECT_GE(f->Top(), 0);
    EXPECT_LE(f->Left() + f->Width(), 1280);
    EXPECT_LE(f->Top() + f->Height(), 1024);
  };
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/damaged.cfg"), damaged);
  ASSERT_TRUE(layout->load_text(dir.file("config/damaged.cfg")));
  app->create_panel_forms();
  ASSERT_NE(app->brush_form, nullptr);
  ASSERT_NE(app->navi_form, nullptr);
  EXPECT_EQ((std::vector<int>{app->brush_form->Width(), app->brush_form->Height()}),
            (std::vector<int>{1280, 1024}));
  EXPECT_EQ(app->navi_form->Width(), 1280);
  // A height of -5 is held to the least a panel window has.
  const int frame_height = app->navi_form->Height() - app->navi_form->ClientHeight();
  EXPECT_EQ((std::vector<int>{app->navi_form->unfolded_width, app->navi_form->unfolded_height}),
            (std::vector<int>{1280, int(TToolForm::kLeastClient.cy) + frame_height}));
  for (TForm* f : {static_cast<TForm*>(app->brush_form), static_cast<TForm*>(app->navi_form),
                   static_cast<TForm*>(app->tool_box_form)})
    expect_on_screen(f);

  // A layout slot is read the same way.
  app->brush_form->SetBounds(10, 10, 200, 300);
  app->navi_form->SetBounds(10, 10, 200, 300);
  app->tool_box_form->SetBounds(10, 10, 60, 300);
  kvtest::write_file(dir.file("config/layout4.cfg"), damaged);
  app->load_layout(4);
  EXPECT_EQ(app->brush_form->Width(), 1280);
  for (TForm* f : {static_cast<TForm*>(app->brush_form), static_cast<TForm*>(app->navi_form),
                   static_cast<TForm*>(app->tool_box_form)})
    expect_on_screen(f);
}

TEST_F(PanelWindowsTest, ALayoutReplacesACustomWindowWhosePanelSetDiffers) {
  layout->set("custom1.panels", "layer ");
  app->create_panel_forms();
  TToolForm* custom = app->custom_forms[1];
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->custom_index, 1);
  app->open_layer_form();
  TToolForm* layer = app->layer_form;

  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/layout1.cfg"),
                     "custom1.panels=color brush1 \r\ncustom1.closed=0\r\n"
                     "layer_form.panels=color \r\nlayer_form.closed=0\r\n");
  app->load_layout(1);
  TToolForm* fresh = app->custom_forms[1];
  ASSERT_NE(fresh, custom);
  EXPECT_EQ(fresh->panel_set, "color brush1 ");
  EXPECT_EQ(fresh->custom_index, 1);
  EXPECT_EQ(tab_captions(fresh), (std::vector<std::string>{"色", "ﾌﾞﾗｼ"}));
  EXPECT_TRUE(fresh->Visible());
  EXPECT_FALSE(custom->Visible());
  EXPECT_EQ(app->retired_forms, (std::vector<TToolForm*>{custom}));
  EXPECT_EQ(std::count(app->tool_forms.begin(), app->tool_forms.end(), fresh), 1);
  EXPECT_EQ(std::count(app->tool_forms.begin(), app->tool_forms.end(), custom), 0);
  // Not a custom window: it keeps what it holds.
  EXPECT_EQ(app->layer_form, layer);
  EXPECT_NE(layer->layer_ctrl, nullptr);
  EXPECT_EQ(layer->color_ctrl, nullptr);

  // At exit the successor's placement is the one written, not the retired one's.
  fresh->SetBounds(123, 45, 200, 200);
  custom->SetBounds(999, 45, 200, 200);
  app->destroy_panel_forms();
  EXPECT_EQ(layout->get_int("custom1.form_left", -1), 123);
  EXPECT_EQ(layout->get_string("custom1.panels", "?"), "color brush1 ");
}

TEST_F(PanelWindowsTest, TheCustomPanelDialogsResultReplacesOrRemovesTheWindow) {
  layout->set("custom2.panels", "layer ");
  layout->set("custom2.closed", "0");
  app->create_panel_forms();
  TToolForm* old = app->custom_forms[2];
  ASSERT_NE(old, nullptr);
  old->SetBounds(70, 80, 200, 200);

  app->apply_custom_panel("custom2", "");
  EXPECT_EQ(app->custom_forms[2], nullptr);
  EXPECT_FALSE(old->Visible());
  EXPECT_EQ(std::count(app->tool_forms.begin(), app->tool_forms.end(), old), 0);
  EXPECT_EQ(layout->get_int("custom2.form_left", -1), 70);

  app->apply_custom_panel("custom3", "ruler ");
  ASSERT_NE(app->custom_forms[3], nullptr);
  EXPECT_EQ(app->custom_forms[3]->custom_index, 3);
  EXPECT_EQ(app->tool_forms.back(), app->custom_forms[3]);
  app->apply_custom_panel("nothing", "layer ");

  app->destroy_panel_forms();
  EXPECT_EQ(layout->get_string("custom2.panels", "?"), "");
  EXPECT_EQ(layout->get_string("custom3.panels", "?"), "ruler ");
}

TEST_F(PanelWindowsTest, AClosedLayerViewGoesAtTheNextIdleStepAndIsMadeAnewOnOpening) {
  app->open_lview_form();
  TToolForm* lview = app->lview_form;
  app->toggle_tool_form(lview);
  bool done = true;
  app->idle(done);
  EXPECT_EQ(app->lview_form, lview);
  app->toggle_tool_form(lview);
  app->idle(done);
  EXPECT_EQ(app->lview_form, nullptr);
  EXPECT_TRUE(app->tool_forms.empty());
  app->open_lview_form();
  ASSERT_NE(app->lview_form, nullptr);
  EXPECT_EQ(app->tool_forms, (std::vector<TToolForm*>{app->lview_form}));
}

TEST_F(PanelWindowsTest, ToolOptionsGoToTheFirstToolOptionTab) {
  app->create_panel_forms();
  app->apply_custom_panel("custom1", "layer tool_option ");
  app->apply_custom_panel("custom2", "tool_option ");
  EXPECT_EQ(app->get_tool_option_host(), app->custom_forms[1]->tool_option_sheet);
}

// An option object as the tool state keeps them: it owns its panel unless a
// window freed it.
class test_option : public c_tool_option_object {
public:
  test_option() : panel_(new TPanel(nullptr)), alive_(panel_) {}
  ~test_option() override {
    if (alive_.Alive()) delete panel_;
  }
  TPanel* GetPanel() override { return panel_; }

private:
  TPanel* panel_;
  TObjectGuard alive_;
};

TEST_F(PanelWindowsTest, TheSelectedToolsOptionsMoveIntoTheToolOptionHost) {
  c_tool_data* tools = get_tool_data();
  ASSERT_NE(tools, nullptr);
  tools->create_option_objects([](tool_option_kind) { return std::make_unique<test_option>(); });
  TPanel* bucket = tools->get_option_panel(tool_bucket);
  TPanel* brush = tools->get_option_panel(tool_brush);
  TPanel* empty = tools->get_option_panel(tool_move);
  ASSERT_TRUE(bucket && brush && empty && bucket != brush && brush != empty);

  // No tool-option window yet: nothing moves.
  app->set_tool(tool_bucket);
  EXPECT_EQ(bucket->Parent(), nullptr);

  app->create_panel_forms();
  app->set_tool(tool_bucket);
  EXPECT_EQ(bucket->Parent(), app->tool_option_form);
  EXPECT_EQ(bucket->Align(), alClient);
  EXPECT_EQ(bucket->BevelOuter(), bvNone);
  // The eraser shares the brush's options; a tool without options shows the
  // empty panel; each change takes the previous panel out.
  app->set_tool(tool_eraser);
  EXPECT_EQ(bucket->Parent(), nullptr);
  EXPECT_EQ(brush->Parent(), app->tool_option_form);
  app->set_tool(tool_brush);
  EXPECT_EQ(brush->Parent(), app->tool_option_form);
  app->set_tool(tool_move);
  EXPECT_EQ(brush->Parent(), nullptr);
  EXPECT_EQ(empty->Parent(), app->tool_option_form);

  // A "tool option" tab is the host once it exists.
  app->apply_custom_panel("custom1", "layer tool_option ");
  app->set_tool(tool_bucket);
  EXPECT_EQ(bucket->Parent(), app->custom_forms[1]->tool_option_sheet);
  EXPECT_EQ(empty->Parent(), nullptr);

  // The windows go at exit; the tool state's panels stay.
  TObjectGuard alive(bucket);
  app->destroy_panel_forms();
  ASSERT_TRUE(alive.Alive());
  EXPECT_EQ(bucket->Parent(), nullptr);
}

TEST_F(PanelWindowsTest, WindowZeroFirstTakesTheBandBetweenThePanelColumns) {
  struct row {
    const char* what;
    int screen_width, screen_height;
    const char* preset;  // null: a first start without one
    std::vector<int> bounds;
  };
  const row rows[] = {
      // Brush windows end at 268, the navigator, layer and colour column
      // starts at 812.
      {"1024 x 768 with its preset", 1024, 768, "layout1024.cfg", {268, 0, 544, 720}},
      // The 1280 preset's columns end at 276 and start at 1060.
      {"1920 x 1080 with the 1280 preset", 1920, 1080, "layout1280.cfg", {276, 0, 784, 1032}},
      // Only the tool box shows: the band starts right of it.
      {"1920 x 1080 at a first start", 1920, 1080, nullptr, {-1, 0, -1, 1032}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    fresh_settings();
    test_hooks().primary_screen = [&r] { return RECT{0, 0, r.screen_width, r.screen_height}; };
    if (r.preset) { ASSERT_TRUE(layout->load_text(kvtest::source_dir() + "/resources/config/" + r.preset)); }
    app->create_panel_forms();
    std::vector<int> bounds(4);
    ASSERT_TRUE(app->first_main_form_bounds(bounds[0], bounds[1], bounds[2], bounds[3]));
    std::vector<int> expected = r.bounds;
    if (!r.preset) {
      const int box_right = app->tool_box_form->Left() + app->tool_box_form->Width();
      expected[0] = box_right;
      expected[2] = r.screen_width - box_right;
    }
    EXPECT_EQ(bounds, expected);
    app->destroy_panel_forms();
  }
  // Panels that leave too narrow a band: the whole width.
  fresh_settings();
  test_hooks().primary_screen = [] { return RECT{0, 0, 640, 480}; };
  ASSERT_TRUE(layout->load_text(kvtest::source_dir() + "/resources/config/layout1024.cfg"));
  app->create_panel_forms();
  std::vector<int> bounds(4);
  ASSERT_TRUE(app->first_main_form_bounds(bounds[0], bounds[1], bounds[2], bounds[3]));
  EXPECT_EQ(bounds, (std::vector<int>{0, 0, 640, 432}));
}

TEST_F(PanelWindowsTest, ArrowKeysAndTabReachThePanels) {
  std::unique_ptr<TToolForm> form(new_tool_form());
  EXPECT_EQ(form->Perform(WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTTAB), DLGC_WANTARROWS | DLGC_WANTTAB);
  // A user's close hides it and marks it closed.
  form->Show();
  form->Close();
  EXPECT_TRUE(form->closed);
  EXPECT_FALSE(form->Visible());
}

TEST_F(PanelWindowsTest, PlugInWindowsHoldThePlugInsPanelWhileOneIsLoaded) {
  auto* panels = static_cast<fake_plugin_panels*>(
      services.add<c_plugin_panel_maker>(std::make_unique<fake_plugin_panels>()));
  struct plus_case {
    int index;
    bool english;
    const char* tab;
  };
  const plus_case cases[] = {{0, false, "ﾚｲﾔｰﾏｽｸ"}, {0, true, "layer mask"}, {1, false, "レイヤー+"},
                             {1, true, "layer+"},    {2, false, "色+"},       {2, true, "color+"}};
  for (const plus_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.index) + (c.english ? " en" : " ja"));
    get_mode_flags()->ui_language_english = c.english;
    panels->asked.clear();
    std::unique_ptr<TToolForm> form(create_plugin_panel_form(c.index));
    EXPECT_EQ(form->config_name, "plus_form" + std::to_string(c.index));
    // The tab's selection names it, as in every tabbed window.
    EXPECT_EQ(form->Caption(), form->config_name + " " + c.tab);
    EXPECT_EQ(form->panel_set, "layer_mask");
    EXPECT_EQ((std::vector<int>{form->ClientWidth(), form->ClientHeight()}), (std::vector<int>{162, 305}));
    EXPECT_FALSE(form->Visible());  // closed unless the layout opened it
    ASSERT_NE(form->page_control, nullptr);
    EXPECT_TRUE(form->page_control->MultiLine);
    EXPECT_FALSE(form->page_control->TabStop);
    EXPECT_EQ(tab_captions(form.get()), std::vector<std::string>{c.tab});
    EXPECT_EQ(panels->asked, std::vector<int>{c.index});
    TTabSheet* sheet = form->page_control->Pages(0);
    ASSERT_EQ(sheet->ControlCount(), 1);
    EXPECT_EQ(sheet->Controls(0)->Align(), alClient);
  }
  get_mode_flags()->ui_language_english = false;

  // No plug-in loaded, or no plug-in host at all: the tab control stays empty.
  panels->loaded = false;
  panels->asked.clear();
  std::unique_ptr<TToolForm> bare(create_plugin_panel_form(1));
  ASSERT_NE(bare->page_control, nullptr);
  EXPECT_EQ(bare->page_control->PageCount(), 0);
  EXPECT_EQ(bare->Caption(), "kv plus1");
  EXPECT_TRUE(panels->asked.empty());
  services.remove<c_plugin_panel_maker>();
  std::unique_ptr<TToolForm> hostless(create_plugin_panel_form(2));
  ASSERT_NE(hostless->page_control, nullptr);
  EXPECT_EQ(hostless->page_control->PageCount(), 0);
}

TEST_F(PanelWindowsTest, APlugInWindowOpensOnceAndAtStartOnlyWhenTheLayoutSaysSo) {
  layout->set("plus_form1.closed", "0");
  layout->set("plus_form1.form_left", "30");
  app->create_panel_forms();
  EXPECT_EQ(app->plus_forms[0], nullptr);
  EXPECT_EQ(app->plus_forms[2], nullptr);
  TToolForm* one = app->plus_forms[1];
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(one->Visible());
  EXPECT_EQ(one->Left(), 30);
  app->open_plus_form(1);
  app->open_plus_form(3);
  app->open_plus_form(-1);
  EXPECT_EQ(app->plus_forms[1], one);
  EXPECT_EQ(std::count(app->tool_forms.begin(), app->tool_forms.end(), one), 1);
  app->open_plus_form(0);
  ASSERT_NE(app->plus_forms[0], nullptr);
  EXPECT_FALSE(app->plus_forms[0]->Visible());
  EXPECT_EQ(app->plus_forms[0]->config_name, "plus_form0");
}


}  // namespace

namespace {

// The readers' and writers' progress, through the service the application
// adds: a reader's window has a Cancel button below the bar, and the other
// windows take no input while it is up.
TEST_F(PanelWindowsTest, AReadersProgressShowsAWindowAndLeavesNoneBehind) {
  ASSERT_NE(services.find<c_progress_ui>(), nullptr);
  auto* other = new TForm(nullptr);
  other->Show();
  const int before = Screen->FormCount();
  for (bool reading : {false, true}) {
    SCOPED_TRACE(reading ? "reader" : "writer");
    {
      std::unique_ptr<PsdForm> progress = reading ? std::make_unique<PsdForm>(PsdForm::reading)
                                                  : std::make_unique<PsdForm>();
      progress->set_caption("読み込み中");
      progress->set_label("layer 2");
      progress->set_max(10);
      progress->set_position(4);
      progress->repaint_bar();
      ASSERT_EQ(Screen->FormCount(), before + 1);
      auto* window = dynamic_cast<TToolForm*>(Screen->Forms(before));
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->Visible());
      EXPECT_EQ(window->Caption(), "読み込み中");
      EXPECT_EQ((std::vector<int>{window->ClientWidth(), window->ClientHeight()}),
                (std::vector<int>{330, reading ? 124 : 100}));
      std::vector<std::string> labels, buttons;
      TProgressBar* bar = nullptr;
      for (int i = 0; i < window->ControlCount(); ++i) {
        if (auto* l = dynamic_cast<TLabel*>(window->Controls(i))) labels.push_back(l->Caption());
        if (auto* b = dynamic_cast<TButton*>(window->Controls(i))) buttons.push_back(b->Caption());
        if (auto* b = dynamic_cast<TProgressBar*>(window->Controls(i))) bar = b;
      }
      EXPECT_EQ(labels, (std::vector<std::string>{"layer 2"}));
      EXPECT_EQ(buttons, reading ? std::vector<std::string>{"Cancel"} : std::vector<std::string>{});
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ((std::vector<int>{bar->Max(), bar->Position()}), (std::vector<int>{10, 4}));
      EXPECT_EQ(IsWindowEnabled(other->Handle()) != 0, !reading);
    }
    EXPECT_EQ(Screen->FormCount(), before);
    EXPECT_TRUE(IsWindowEnabled(other->Handle()));
  }
  delete other;
}

// A memory file that notes, at each read past the reader's buffer, the
// progress window on screen then.
class watched_file : public TMemoryStream {
public:
  int Read(void* buffer, int count) override {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* f = dynamic_cast<TToolForm*>(Screen->Forms(i)); f && f->Visible() && f->Caption() == "読み込み中")
        for (int c = 0; c < f->ControlCount(); ++c)
          if (auto* l = dynamic_cast<TLabel*>(f->Controls(c))) seen.push_back(l->Caption());
    return TMemoryStream::Read(buffer, count);
  }
  std::vector<std::string> seen;  // the window's label at each read it was up
};

TEST_F(PanelWindowsTest, APsdReadWithTheGuiShowsItsProgressPerLayerAndLeavesNoWindow) {
  if (!services.find<c_mode_flags>()) services.add(std::make_unique<c_mode_flags>());
  // Two layers of 256 x 256 busy pixels: far more than the reader's buffer,
  // so it reads again while it loads the layers.
  std::string bytes;
  {
    Pic pic(get_tile_mgr(), 256, 256);
    for (const char* name : {"bottom", "top"}) {
      Layer* layer = pic.layers->new_layer(0);
      layer->name = name;
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) doctest::paint_pattern(layer, col, row, int(name[0]) + col * 5 + row);
      pic.set_current_layer(layer);
    }
    bytes = doctest::write_bytes([&](c_write_stream* s) { write_psd(&pic, s); });
  }
  ASSERT_GT(bytes.size(), 4u * 65536u);

  const int before = Screen->FormCount();
  auto* file = new watched_file;
  file->Write(bytes.data(), int(bytes.size()));
  file->Seek(0, soFromBeginning);
  std::vector<std::string> seen;
  {
    c_read_stream stream(file);  // owns the file
    std::unique_ptr<Pic> loaded(load_psd_picture(get_tile_mgr(), &stream));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_layer_count(), 2);
    seen = file->seen;
  }
  // Shown from the start (no label yet) and while the layers came in,
  // labelled with the layer being read.
  ASSERT_FALSE(seen.empty());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  for (const std::string& label : seen) EXPECT_TRUE(label.empty() || label == "bottom" || label == "top") << label;
  EXPECT_NE(std::find_if(seen.begin(), seen.end(), [](const std::string& l) { return !l.empty(); }), seen.end())
      << testing::PrintToString(seen);
  EXPECT_EQ(Screen->FormCount(), before);
}

}  // namespace

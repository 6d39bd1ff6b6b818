// The application's operations behind the small dialogs: what they apply to
// the picture once the dialog closes, driven from the idle hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../sgui/modal_driver.h"
#include "../support/test_util.h"
#include "support/edition_scope.h"
#include "app/dialog_ops.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "base/task_mgr.h"
#include "picture/edits/filter.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/undo/undo_settings.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "raster/bitmap/bitmap.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "sgui/dialogs/tone_curve_form.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/spline_ctrl.h"

namespace {

using namespace paint;
using kvtest::modal_driver;
using kvtest::nth_control;

// Fixture shared by the tests here: a 200 x 160 picture with one layer, the application's
// services, and hooks that stand in for message boxes. A test installs a modal_driver, calls an
// operation, and the driver's function fills in the form and sets ModalResult, which ends the
// modal run. The test then checks the picture, the settings or the recorded messages.
class DialogOpsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // Records the text and answers OK at once, so a message box cannot stop the run and tests can
    // compare what the user would have been told.
    test_hooks().message_box = [this](const message_box_call& c) {
      messages.push_back(c.text);
      return IDOK;
    };
    add_raster_services(services);
    app = add_app_services(services);
    // The services have to be registered by now, because the picture is built on the tile manager
    // that get_tile_mgr() returns.
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 160);
    pic->layers->new_layer(0)->name = "背景";
    pic->rebuild_layer_tree();
    pic->current_layer = pic->get_layer(0);
  }
  // Application is global and outlives the fixture, so an idle handler left in place could run
  // after the services and the picture are gone.
  void TearDown() override { Application->OnIdle = nullptr; }

  // A driver that types the texts into the form's edits in order and closes
  // it with the result.
  static std::function<void(TForm*)> type(std::vector<std::string> texts, int result) {
    // Captures by value, because the returned function runs after type() has returned and its
    // parameters are gone.
    return [texts, result](TForm* f) {
      for (size_t i = 0; i < texts.size(); ++i) nth_control<TEdit>(f, int(i))->SetText(texts[i]);
      f->ModalResult = result;
    };
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_paint_app* app = nullptr;
  // Declared after services so that it is destroyed before them: the picture was built on their
  // tile manager.
  std::unique_ptr<Pic> pic;
  std::vector<std::string> messages;
};

TEST_F(DialogOpsTest, ExpandAndContractApplyAtMostFiftyPixels) {
  struct row {
    const char* name;
    bool contract;
    const char* amount;
    int result;
    int left;  // the selection's left edge after, from a 61-pixel square at 70
  };
  // The square covers columns 70 to 130. Growing by n moves its left edge to 70 - n and shrinking
  // to 70 + n, so 80 limited to 50 gives 20. Contract reverses the sign: -3 there grows the square
  // and gives 67.
  const std::vector<row> rows = {
      {"expand 80 grows by 50", false, "80", mrOk, 20},
      {"expand -3 shrinks by 3", false, "-3", mrOk, 73},
      {"contract -3 grows by 3", true, "-3", mrOk, 67},
      {"contract 5 shrinks by 5", true, "5", mrOk, 75},
      {"expand 0 does nothing", false, "0", mrOk, 70},
      {"cancel does nothing", false, "10", mrCancel, 70},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The selection is built anew for each row, so every expected edge counts from 70 and not from
    // the previous row's result.
    c_bitmap<unsigned char> b(pic->paper->mask->width, pic->paper->mask->height);
    b.fill_rect(0, 0, b.width, b.height, 0);
    b.fill_rect(70, 50, 61, 61, 255);
    pic->set_selection(&b);
    modal_driver drive(type({r.amount}, r.result));
    app->select_expand(pic.get(), r.contract);
    EXPECT_EQ(drive.shows, 1);
    EXPECT_EQ(pic->selection_left(), r.left);
  }
  // Installed for the two calls below, which have no picture to work on. Its function only reports
  // a failure, so a dialog that opens anyway fails the test.
  modal_driver never([](TForm*) { ADD_FAILURE() << "shown without a picture"; });
  app->select_expand();  // no active picture
  app->select_expand(nullptr, true);
}

TEST_F(DialogOpsTest, CanvasSizeAddsTheMarginsOrSaysItFailed) {
  struct row {
    const char* name;
    std::vector<std::string> fields;  // top, left, right, bottom
    int width, height;
    bool failed;
  };
  // The rows share one picture, so each starts from the size the last one left. 200 + 4 + 6 gives
  // 210 and 160 + 10 gives 170; then 210 - 10 and 170 - 20 give 200 x 150. Taking 300 from a width
  // of 200 leaves nothing, so the size stays and the message appears. Reordering rows changes the
  // expected sizes.
  const std::vector<row> rows = {
      {"all zero changes nothing", {"0", "0", "0", "0"}, 200, 160, false},
      {"margins on each side", {"10", "4", "6", "0"}, 210, 170, false},
      {"negative counts remove pixels", {"0", "-10", "0", "-20"}, 200, 150, false},
      {"nothing left is refused", {"0", "-300", "0", "0"}, 200, 150, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Drops the messages of earlier rows, since the check below compares the whole list.
    messages.clear();
    modal_driver drive(type(r.fields, mrOk));
    app->canvas_size_dialog(pic.get());
    EXPECT_EQ(pic->width, r.width);
    EXPECT_EQ(pic->height, r.height);
    EXPECT_EQ(messages, r.failed ? std::vector<std::string>{"キャンバスサイズ変更失敗"} : std::vector<std::string>{});
  }
}

TEST_F(DialogOpsTest, LayerNameIsSetWithUndo) {
  Layer* layer = pic->get_layer(0);
  {
    // The block ends this driver before the next one is set up, so Cancel and OK are each answered
    // by their own driver.
    modal_driver drive(type({"下書き"}, mrCancel));
    show_layer_option_dialog(layer);
  }
  EXPECT_EQ(layer->name, "背景");
  {
    modal_driver drive(type({"下書き"}, mrOk));
    show_layer_option_dialog(layer);
  }
  EXPECT_EQ(layer->name, "下書き");
  EXPECT_EQ(pic->command_id, 0);
  // A single undo must bring back the name given in SetUp, so the rename has to be recorded as one
  // step.
  pic->undo();
  EXPECT_EQ(layer->name, "背景");

  modal_driver never([](TForm*) { ADD_FAILURE() << "shown without a layer"; });
  show_layer_option_dialog(nullptr);
}

// The tone curve's filter is the active one while its dialog runs (the idle
// step previews it): Cancel after a previewed edit puts every byte back and
// leaves no record, OK keeps the edit as one record that undo takes back.
TEST_F(DialogOpsTest, ToneCurveCommitsOnOkAndRevertsOtherwise) {
  Layer* layer = pic->current_layer;
  t_tile<64, 4>* tile = layer->get_tile(1, 1);
  get_tile_mgr()->alloc_tile(tile);
  {
    // The write view is confined to this block, so it is gone before bytes() opens a read view on
    // the same tile.
    t_tile_w<64, 4> w(tile);
    // The cast keeps the low byte, so the values run 40, 47, 54 and wrap at i = 31, where 257
    // becomes 1. The varied bytes make a swapped channel or a shifted pixel show up.
    for (int i = 0; i < 64 * 64 * 4; ++i) w.data[i] = uint8_t(i * 7 + 40);
  }
  // Returns a copy of the tile's bytes, so a snapshot taken earlier is unaffected by later edits.
  auto bytes = [tile] {
    t_tile_r<64, 4> r(tile);
    return std::vector<uint8_t>(r.data, r.data + 64 * 64 * 4);
  };
  const std::vector<uint8_t> before = bytes();
  const int depth = pic->undo_stack.size();
  // Red and blue inverted, previewed as the idle step would.
  auto invert = [this](int result) {
    return [this, result](TForm* f) {
      EXPECT_NE(app->active_filter, nullptr);
      auto* editor = nth_control<TSplineCtrl>(f, 0);
      // Curve 1 is the one whose effect the check further down expects in byte 2 of each pixel,
      // the red one.
      editor->SelectCurve(1);
      // The same text builds the reference curve further down, so the two strings must be changed
      // together.
      editor->SetCurveText("0 4096 4096 0");
      editor->Changed();
      int budget = 1000;
      bool finished = true;
      // Run by hand before the form closes, so that Cancel has previewed pixels to put back.
      app->active_filter->preview_step(budget, finished);
      f->ModalResult = result;
    };
  };
  {
    modal_driver drive(invert(mrCancel));
    app->tone_curve(pic.get());
    EXPECT_EQ(drive.shows, 1);
  }
  EXPECT_EQ(app->active_filter, nullptr);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(pic->undo_stack.size(), depth);
  {
    modal_driver drive(invert(mrOk));
    app->tone_curve(pic.get());
  }
  const std::vector<uint8_t> after = bytes();
  // An assertion, not an expectation, because the undo at the end relies on exactly this one
  // record having been added.
  ASSERT_EQ(pic->undo_stack.size(), depth + 1);
  // B, G, R, A: only red goes through the inverted curve (whose values are
  // truncated, so 255 − R or one below).
  c_tone_curve inverted;
  // Frees the spline the new curve came with, which would leak once the pointer is replaced.
  delete inverted.spline;
  inverted.spline = spline_from_text("0 4096 4096 0");
  // Counts bad pixels, at most one per pixel however many channels differ, so a broken filter
  // gives one failure and not thousands.
  int wrong = 0;
  for (size_t p = 0; p < after.size(); p += 4)
    wrong += after[p] != before[p] || after[p + 1] != before[p + 1] ||
             after[p + 2] != sgui::tone_curve_value(inverted, before[p + 2]) || after[p + 3] != before[p + 3];
  EXPECT_EQ(wrong, 0);
  pic->undo();
  EXPECT_EQ(bytes(), before);

  modal_driver never([](TForm*) { ADD_FAILURE() << "shown without a picture"; });
  app->tone_curve(nullptr);
  app->tone_curve_hsv(nullptr);
}

// The preferences open filled from the settings and write back on OK.
TEST_F(DialogOpsTest, PreferencesShowTheUndoLimitAndSetIt) {
  ASSERT_NE(get_undo_settings(), nullptr);
  // 12 and 64 differ from each other and from the 0 that shown starts with, so a slider that was
  // not filled, or a value not written back, is noticed.
  get_undo_settings()->undo_limit = 12;
  double shown = 0;
  modal_driver drive([&](TForm* f) {
    auto* undo = nth_control<sgui::TKVSlider>(f, 0);
    shown = undo->value;
    undo->SetValue(64);
    f->ModalResult = mrOk;
  });
  show_option_dialog();
  EXPECT_EQ(drive.shows, 1);
  EXPECT_EQ(shown, 12);
  EXPECT_EQ(get_undo_settings()->undo_limit, 64);
}

TEST_F(DialogOpsTest, SaveForWebAsksForAJpegOrPngNameAndWritesTheScaledImage) {
  // The extension is there to be dropped: the dialog must be offered the name without .kv.
  pic->name = "作品.kv";
  const std::string out = dir.file("web.png");
  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& file_name, int& filter_index) {
    file_name = out;
    // Filter indexes count from 1, so 2 is the png entry of the filter checked below.
    filter_index = 2;
    return true;
  };
  {
    modal_driver cancel([](TForm* f) { f->ModalResult = mrCancel; });
    EXPECT_FALSE(app->save_for_web(pic.get()));
  }
  EXPECT_TRUE(test_hooks().file_dialog_log.empty()) << "no file asked after Cancel";
  {
    modal_driver half([](TForm* f) {
      auto* scale = nth_control<TComboBox>(f, 0);
      // Half of 200 x 160 is 100 x 80, the size read back from the written file.
      scale->SetText("50");
      scale->OnChange(scale);  // as the user's choice fires it
      f->ModalResult = mrOk;
    });
    EXPECT_TRUE(app->save_for_web(pic.get()));
  }
  ASSERT_EQ(test_hooks().file_dialog_log.size(), 1u);
  const file_dialog_call& asked = test_hooks().file_dialog_log[0];
  EXPECT_TRUE(asked.save);
  EXPECT_EQ(asked.filter, "jpgﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png");
  EXPECT_EQ(asked.default_ext, "jpg");
  EXPECT_EQ(asked.file_name, "作品");
  const std::string png = kvtest::read_file(out);
  // The height occupies bytes 20 to 23, so the file needs at least 24 bytes before be32 may index
  // it.
  ASSERT_GT(png.size(), 24u);
  // The PNG header's width and height: 100 x 80 of the 200 x 160 picture.
  auto be32 = [&](size_t at) {
    // PNG stores numbers with the high byte first. The casts matter because char may be signed,
    // and a byte of 128 or more would otherwise spread its sign over the higher bits.
    return (uint8_t(png[at]) << 24) | (uint8_t(png[at + 1]) << 16) | (uint8_t(png[at + 2]) << 8) | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 100);
  EXPECT_EQ(be32(20), 80);
  EXPECT_FALSE(app->save_for_web(nullptr));
}

}  // namespace

namespace {

using namespace paint;

// The About box: the edition's title in the interface's language, the
// version, a blank line and the notice, with no pool mark on one processor.
TEST_F(DialogOpsTest, AboutOnOneProcessorShowsTitleVersionAndNotice) {
  test_hooks().processor_count = 1;
  std::string caption;
  unsigned flags = 0;
  // Replaces the fixture's hook to catch the caption and flags as well as the text.
  test_hooks().message_box = [&](const message_box_call& c) {
    messages.push_back(c.text);
    caption = c.caption;
    flags = c.flags;
    return IDOK;
  };
  struct row {
    const c_edition_settings& edition;
    const char* english;
    const char* japanese;
  } rows[] = {{edition_a_settings, "Velloby Korvel 1.4\n\n", "ヴェロビー コルベル 1.4\n\n"},
              {edition_b_settings, "KorvelPaint 1.4\n\n", "コルベルペイント 1.4\n\n"},
              {edition_grey_settings, "GureKorvel 1.4\n\n", "グレコルベル 1.4\n\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.english);
    kvtest::edition_scope as(r.edition);
    get_mode_flags()->ui_language_english = true;
    EXPECT_EQ(about_text(), r.english + std::string("This program is provided as is, without warranty of any kind."));
    // Japanese stays set for show_about() below, so the caption check proves that the English
    // title is used even then.
    get_mode_flags()->ui_language_english = false;
    EXPECT_EQ(about_text(), r.japanese + std::string("このプログラムは無保証で提供されます。"));
    // The box itself carries the English title in either language.
    show_about();
    ASSERT_FALSE(messages.empty());
    // Messages pile up over the rows, so the last one belongs to this edition.
    EXPECT_EQ(messages.back(), about_text());
    EXPECT_EQ(caption, r.edition.english_title);
    EXPECT_TRUE(flags & MB_ICONINFORMATION);
  }
  // The hook above refers to the locals caption and flags, so it must be replaced before they go
  // out of scope.
  test_hooks().message_box = [this](const message_box_call& c) {
    messages.push_back(c.text);
    return IDOK;
  };
}

// Pictures get the registry's next index as id; a deleted picture's id stays
// taken and answers nothing.
TEST_F(DialogOpsTest, PictureIdsAreIndexesNeverReused) {
  // The fixture's picture already holds an id, so counting starts after it. If that id were 0, a,
  // b and c would get 1, 2 and 3, and d would get 4 although 2 was freed.
  const int first = pic->id + 1;
  auto a = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
  auto b = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
  auto c = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
  EXPECT_EQ(std::vector<int>({a->id, b->id, c->id}), std::vector<int>({first, first + 1, first + 2}));
  b.reset();
  EXPECT_EQ(find_pic(first + 1), nullptr);
  EXPECT_EQ(find_pic(first + 2), c.get());
  auto d = std::make_unique<Pic>(get_tile_mgr(), 8, 8);
  EXPECT_EQ(d->id, first + 3);
}

// The custom panel dialog offers the notebook's page panel only in edition A.
TEST_F(DialogOpsTest, TheCustomPanelDialogOffersThePageOnlyInTheNotebookEdition) {
  const struct {
    const c_edition_settings& edition;
    bool page;
  } cases[] = {{edition_a_settings, true}, {edition_b_settings, false}, {edition_grey_settings, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition.english_title);
    kvtest::edition_scope as(c.edition);
    // Stays -1 if the driver does not run, which tells a dialog that was not shown from one
    // without the box.
    int page_boxes = -1;
    modal_driver drive([&](TForm* f) {
      std::vector<sgui::TKVCheckBox*> boxes;
      kvtest::collect_controls(f, boxes);
      page_boxes = 0;
      // A box that exists but is hidden counts as not offered.
      for (sgui::TKVCheckBox* b : boxes)
        if (b->Caption() == "ページ" && b->Visible()) ++page_boxes;
      f->ModalResult = mrCancel;
    });
    app->create_custom_panel();
    EXPECT_EQ(drive.shows, 1);
    EXPECT_EQ(page_boxes, c.page ? 1 : 0);
  }
}

TEST_F(DialogOpsTest, AboutMarksThePoolOnSeveralProcessors) {
  // Must be set before about_text(), whose ending depends on the processor count.
  test_hooks().processor_count = 4;
  const std::string text = about_text();
  EXPECT_EQ(text.substr(text.size() - 3), " mt");
  // Keeps a task manager set up under four processors from carrying over into later tests of the
  // same process.
  delete_task_mgr();
}

}  // namespace

// The dialog base's remembered places, the small dialogs' fill and read back,
// and their captions shown whole, each form driven from the idle hook as a
// user would close it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "caption_fit.h"
#include "modal_driver.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/errors.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/tiles/alpha_channel.h"
#include "base/settings/param_table.h"
#include "brush/record/brush.h"
#include "brush/record/brush_set.h"
#include "brush/ports/color_mgr.h"
#include "sgui/dialogs/brush_forms.h"
#include "sgui/dialogs/canvas_forms.h"
#include "sgui/dialogs/color_config_form.h"
#include "sgui/dialogs/create_custom_form.h"
#include "sgui/dialogs/custom_grid_form.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/dialogs/gene_form.h"
#include "sgui/dialogs/layer_pal_option_form.h"
#include "sgui/dialogs/name_forms.h"
#include "sgui/dialogs/save_web_form.h"
#include "sgui/dialogs/select_expand_form.h"
#include "sgui/widgets/slider.h"
#include "sgui_fixture.h"
#include "tools/grid.h"

namespace {

using kvtest::modal_driver;
using kvtest::nth_control;

constexpr RECT kScreen = kvtest::kDialogScreen;

// Fixture for every dialog test here. It puts the dialogs on a screen of known size with a
// temporary folder behind them, and adds helpers that reach a control by its kind and creation
// order, so a test depends on the order in which a form creates its controls.
class DialogsTest : public kvtest::sgui_fixture {
protected:
  void SetUp() override {
    sgui_fixture::SetUp();
    kvtest::use_dialog_screen(dir.path());
  }

  // The 300 x 200 size is what the expected centred places are worked out from, so changing it
  // shifts those numbers. The form has no owner, and the caller deletes it.
  static TForm* plain_form() {
    auto* f = new TForm(nullptr);
    f->SetBounds(0, 0, 300, 200);
    return f;
  }
  // Gives -1 for a key that is not there, so the tests must not use -1 as a real place.
  int stored(const std::string& key) { return layout->get_int(key, -1); }
  // Clicks the first button whose caption matches exactly and stops there. When none matches, the
  // failure is recorded but the test runs on, because ADD_FAILURE does not end it.
  static void press(TForm* f, const char* caption) {
    std::vector<TButton*> buttons;
    kvtest::collect_controls(f, buttons);
    for (TButton* b : buttons)
      if (b->Caption() == caption) return b->Click();
    ADD_FAILURE() << "no button " << caption;
  }
  // The index counts the edit boxes alone, from 0, and skips labels, combo boxes and memos.
  static void set_edit(TForm* f, int n, const std::string& text) { nth_control<TEdit>(f, n)->SetText(text); }

  // Belongs to the test object, so the path handed out in SetUp stays good through the whole test
  // body.
  kvtest::temp_dir dir;
};

// One layout store serves all the steps, so their order matters: each step on a name expects to
// open where the step before it on that name left the form.
TEST_F(DialogsTest, PlacesAreRememberedPerNameWhateverTheResult) {
  sgui::c_gene_form a("dialog_a"), b("dialog_b");
  // One showing: where the form must open, where the user drags it, how it is closed, and what
  // show_modal must return for that.
  struct step {
    const char* name;
    sgui::c_gene_form* dialog;
    POINT expect_open;
    POINT move_to;
    std::function<void(TForm*)> close;
    int result;
  };
  // On the 1280 x 1024 screen this is (490, 412) for the 300 x 200 form.
  const POINT centred{(1280 - 300) / 2, (1024 - 200) / 2};
  // dialog_a opens at (490, 412), then (100, 120), then (300, 200), and is left at (40, 50).
  // dialog_b opens centred in between, which shows that the names do not share a place, and the
  // last step finds dialog_a still at (40, 50).
  const std::vector<step> steps = {
      {"first showing centred, OK", &a, centred, {100, 120}, [](TForm* f) { f->ModalResult = mrOk; }, 1},
      {"next opens there, Cancel stores", &a, {100, 120}, {300, 200}, [](TForm* f) { f->ModalResult = mrCancel; }, 2},
      {"the close box stores too", &a, {300, 200}, {40, 50}, [](TForm* f) { f->Close(); }, 2},
      {"another name has its own place", &b, centred, {700, 600}, [](TForm* f) { f->ModalResult = mrOk; }, 1},
      {"and the first kept its own", &a, {40, 50}, {40, 50}, [](TForm* f) { f->ModalResult = mrOk; }, 1},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    // The driver has to exist before show_modal is called, since that call returns only once the
    // form is closed. The callback moves the form first and closes it second, so the place stored
    // is the one the user left.
    modal_driver drive([&](TForm* f) {
      f->SetBounds(s.move_to.x, s.move_to.y, f->Width(), f->Height());
      s.close(f);
    });
    // A new form for each step, created at (0, 0), so a remembered place can only have come
    // through the layout store.
    TForm* f = plain_form();
    EXPECT_EQ(s.dialog->show_modal(f), s.result);
    // show_modal leaves the form to its caller, who frees it here.
    delete f;
    EXPECT_EQ(drive.shows, 1);
    EXPECT_EQ(drive.opened_at.x, s.expect_open.x);
    EXPECT_EQ(drive.opened_at.y, s.expect_open.y);
    EXPECT_EQ(stored(s.dialog->name() + ".form_left"), s.move_to.x);
    EXPECT_EQ(stored(s.dialog->name() + ".form_top"), s.move_to.y);
  }
}

// Each axis is pulled back on its own to the nearest place where the whole form fits, and a place
// with one key missing counts as no place at all.
TEST_F(DialogsTest, StoredPlacesOffTheScreenOrHalfWrittenAreNotTrusted) {
  struct row {
    const char* name;
    std::vector<std::pair<const char*, int>> keys;
    POINT expect;
  };
  // The largest left that fits is 1280 - 300 = 980, so both 5000 and 1200 become 980, while -900
  // becomes 0. The largest top is 1024 - 200 = 824, so 4000 becomes 824. With only the left key
  // stored, its 20 is ignored and both axes are centred.
  const std::vector<row> rows = {
      {"right of and above the screen", {{"d.form_left", 5000}, {"d.form_top", -3000}}, {1280 - 300, 0}},
      {"left of and below", {{"d.form_left", -900}, {"d.form_top", 4000}}, {0, 1024 - 200}},
      {"partly off the right edge", {{"d.form_left", 1200}, {"d.form_top", 10}}, {1280 - 300, 10}},
      {"on the screen", {{"d.form_left", 20}, {"d.form_top", 30}}, {20, 30}},
      {"only the left key", {{"d.form_left", 20}}, {(1280 - 300) / 2, (1024 - 200) / 2}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The layout store outlives a row. Without this reset the last row would find the top of 30
    // left by the row before it, and would no longer be testing a missing key.
    layout->set_int("d.form_left", sgui::kNoStoredPosition);
    layout->set_int("d.form_top", sgui::kNoStoredPosition);
    for (auto [k, v] : r.keys) layout->set_int(k, v);
    modal_driver drive([](TForm* f) { f->ModalResult = mrOk; });
    // The keys are built from this name, which is why the table spells them with the prefix "d.".
    sgui::c_gene_form d("d");
    TForm* f = plain_form();
    d.show_modal(f);
    delete f;
    EXPECT_EQ(drive.opened_at.x, r.expect.x);
    EXPECT_EQ(drive.opened_at.y, r.expect.y);
  }
}

TEST_F(DialogsTest, WithoutALayoutStoreOrAFormNothingIsStored) {
  sgui::c_gene_form d("d");
  // One driver serves all the calls in this test. The null form must leave its count at 0, and it
  // then closes the two later showings with OK.
  modal_driver drive([](TForm* f) { f->ModalResult = mrOk; });
  // With no form to show, the result is 2, the same as Cancel, and no key is created.
  EXPECT_EQ(d.show_modal(nullptr), 2);
  EXPECT_EQ(drive.shows, 0);
  EXPECT_EQ(layout->find("d.form_left"), nullptr);

  // With the store gone from the services the dialog must still open, centred, and return its
  // normal result.
  services->remove<paint::c_layout_config>();
  for (int i = 0; i < 2; ++i) {
    TForm* f = plain_form();
    EXPECT_EQ(d.show_modal(f), 1);
    delete f;
    EXPECT_EQ(drive.opened_at.x, (1280 - 300) / 2) << "always centred";
  }
}

// One object runs both variants. They differ in title and label, but share the stored place and
// the amount field.
TEST_F(DialogsTest, ExpandAndContractShareOnePlaceAndReadTheAmount) {
  sgui::c_select_expand_form d;
  std::string title, label, offered;
  // Builds the callback for one showing: it notes what the form offers, types the text, moves the
  // form and presses OK. The text is captured by value because the callback runs after fill has
  // returned, when the string made for the argument is gone.
  auto fill = [&](const std::string& text) {
    return [&, text](TForm* f) {
      title = f->Caption();
      label = nth_control<TLabel>(f, 0)->Caption();
      offered = nth_control<TEdit>(f, 0)->Text();
      set_edit(f, 0, text);
      f->SetBounds(77, 88, f->Width(), f->Height());
      press(f, "OK");  // its click closes with 1, it has no modal result
    };
  };
  {
    modal_driver drive(fill("80"));
    EXPECT_EQ(d.run_expand(), 1);
  }
  EXPECT_EQ(d.amount, 80);
  EXPECT_EQ(title, "選択範囲を拡張");
  EXPECT_EQ(label, "拡張量");
  // A form that has not been used yet offers 1.
  EXPECT_EQ(offered, "1");
  {
    // A negative amount is taken as typed. The form opens at the 77 that the expand run stored,
    // which proves that both variants use the same keys.
    modal_driver drive(fill("-3"));
    EXPECT_EQ(d.run_contract(), 1);
    EXPECT_EQ(drive.opened_at.x, 77) << "the expand variant's place";
  }
  EXPECT_EQ(d.amount, -3);
  EXPECT_EQ(title, "選択範囲を縮小");
  EXPECT_EQ(label, "縮小量");
  {
    modal_driver drive([&](TForm* f) {
      set_edit(f, 0, "9");
      press(f, "Cancel");
    });
    EXPECT_EQ(d.run_expand(), 2);
  }
  EXPECT_EQ(d.amount, -3) << "Cancel keeps the last amount";
  {
    // The conversion error comes out of run_expand itself, and the amount of -3 from the contract
    // run survives it.
    modal_driver drive(fill("many"));
    EXPECT_THROW(d.run_expand(), EConvertError);
  }
  EXPECT_EQ(d.amount, -3);
}

// Both dialogs follow one pattern: they offer the target's current name, keep the entered one in
// their own name field, and leave the target alone. The table runs the same checks on each.
TEST_F(DialogsTest, NameDialogsOfferTheNameAndKeepTheEnteredOne) {
  auto pic = kvtest::build_pic(40, 30, {"背景", "線画"});
  paint::AlphaChannel channel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
  channel.name = "α1";
  sgui::c_layer_option_form layer_form;
  sgui::c_channel_option_form channel_form;
  struct row {
    const char* name;
    std::function<int()> run;
    // Points at the name field of the form object, which outlives the table, so it can be read
    // again after each run.
    std::string* result;
    const char* offered;
    const char* label;
  };
  const std::vector<row> rows = {
      {"layer", [&] { return layer_form.run(pic->get_layer(1)); }, &layer_form.name, "線画", "レイヤー名："},
      {"channel", [&] { return channel_form.run(&channel); }, &channel_form.name, "α1", "チャンネル名："},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string offered, label;
    {
      modal_driver drive([&](TForm* f) {
        offered = nth_control<TEdit>(f, 0)->Text();
        label = nth_control<TLabel>(f, 0)->Caption();
        set_edit(f, 0, "新しい名前");
        // Posted rather than sent, so the key waits in the queue until this callback has returned
        // and then comes through the message loop, as a real key press would.
        PostMessageA(f->Handle(), WM_KEYDOWN, VK_RETURN, 0);  // Enter is OK
      });
      EXPECT_EQ(r.run(), 1);
    }
    EXPECT_EQ(offered, r.offered);
    EXPECT_EQ(label, r.label);
    EXPECT_EQ(*r.result, "新しい名前");
    {
      // A second showing of the same form object. The name from the OK run must still be there
      // after Esc, whatever was typed in between.
      modal_driver drive([&](TForm* f) {
        set_edit(f, 0, "捨てる");
        PostMessageA(f->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);  // Esc is Cancel
      });
      EXPECT_EQ(r.run(), 2);
    }
    EXPECT_EQ(*r.result, "新しい名前");
  }
  EXPECT_EQ(pic->get_layer(1)->name, "線画") << "the dialog renames nothing itself";

  // A null target must give the Cancel result before any form appears, so this driver fails the
  // test if its callback ever runs.
  modal_driver never([](TForm*) { ADD_FAILURE() << "shown without a target"; });
  EXPECT_EQ(layer_form.run(nullptr), 2);
  EXPECT_EQ(channel_form.run(nullptr), 2);
}

// The rows build on each other through the layout store: the first needs its key to be missing,
// and the last starts from the 75 that the "layer1" row wrote.
TEST_F(DialogsTest, ThumbnailSizeIsClampedAndStoredPerPrefix) {
  struct row {
    const char* name;
    std::string prefix;
    int stored;  // -1: none
    double shown;
    double move_to;  // the slider value the user leaves
    int result;
    int written;  // -1: the key stays as it was
  };
  // A missing size shows as 40. A stored 150 shows as 100, and OK writes that 100 back over it. In
  // the last row the slider is moved to 20 and cancelled, so the key keeps its 75.
  const std::vector<row> rows = {
      {"nothing stored shows 40", "", -1, 40, 40, 1, 40},
      {"150 shows and writes 100", "", 150, 100, 100, 1, 100},
      {"a prefixed panel", "layer1", 60, 60, 75, 1, 75},
      {"another prefix is separate", "layer2", -1, 40, 33, 1, 33},
      {"cancel writes nothing", "layer1", 75, 75, 20, 2, 75},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // An empty prefix gives the bare key "layer_thumbnail_size", without a leading dot, while
    // "layer1" gives "layer1.layer_thumbnail_size".
    const std::string key = r.prefix.empty() ? "layer_thumbnail_size" : r.prefix + ".layer_thumbnail_size";
    // A row marked -1 leaves the key untouched instead of writing -1, so that the dialog meets a
    // key that is really missing.
    if (r.stored >= 0) layout->set_int(key, r.stored);
    double shown = -1;
    std::string caption;
    modal_driver drive([&](TForm* f) {
      // The shown value and the caption are read before the slider is moved, since the move
      // replaces the value under test.
      auto* s = nth_control<sgui::TKVSlider>(f, 0);
      shown = s->value;
      caption = s->Caption();
      s->SetValue(r.move_to);
      f->ModalResult = r.result;
    });
    sgui::c_layer_pal_option_form d;
    EXPECT_EQ(d.run(r.prefix), r.result);
    EXPECT_EQ(shown, r.shown);
    EXPECT_EQ(caption, "サムネイルサイズ");
    EXPECT_EQ(layout->get_int(key, -1), r.written);
  }
  // Read again after the whole table, to show that no later row wrote over another prefix's size.
  EXPECT_EQ(layout->get_int("layer2.layer_thumbnail_size", -1), 33);
  EXPECT_EQ(layout->get_int("layer1.layer_thumbnail_size", -1), 75);
}

// The boxes are created in the order top, left, right, bottom. Four different numbers are typed,
// so two swapped fields would show up, and the -4 shows that a count may be negative.
TEST_F(DialogsTest, CanvasSizeReadsTheFourCounts) {
  sgui::c_canvas_size_form d;
  std::vector<std::string> offered;
  modal_driver drive([&](TForm* f) {
    for (int i = 0; i < 4; ++i) offered.push_back(nth_control<TEdit>(f, i)->Text());
    set_edit(f, 0, "10");   // top
    set_edit(f, 1, "-4");   // left
    set_edit(f, 2, "7");    // right
    set_edit(f, 3, "0");    // bottom
    press(f, "OK");
  });
  EXPECT_EQ(d.run(), 1);
  EXPECT_EQ(offered, (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(d.top, 10);
  EXPECT_EQ(d.left, -4);
  EXPECT_EQ(d.right, 7);
  EXPECT_EQ(d.bottom, 0);
}

// A count that is no whole number is refused in words that name its field by
// its caption, in the interface's language; the counts already read stay.
TEST_F(DialogsTest, ACountThatIsNoWholeNumberIsRefusedNamingItsField) {
  // The field is the index of the edit box within its dialog; the message is the whole refusal,
  // compared word for word.
  struct row {
    bool english;
    const char* dialog;
    int field;
    const char* typed;
    std::string message;
  };
  // Empty text, a fraction, an exponent and trailing letters are all refused, so "12x" is not read
  // as 12. The field's own caption stands inside the message: box 0 of the canvas size gives 上に追加,
  // box 3 gives 下に追加, and box 1 in English gives "left".
  const row rows[] = {
      {false, "canvas size", 0, "abc", "「上に追加」には整数を入力してください。"},
      {false, "canvas size", 3, "2.5", "「下に追加」には整数を入力してください。"},
      {true, "canvas size", 1, "", "Enter a whole number for \"left\"."},
      {false, "expand", 0, "1e9", "「拡張量」には整数を入力してください。"},
      {false, "contract", 0, "12x", "「縮小量」には整数を入力してください。"},
  };
  // Shared by all the rows and preset to 7, so a refused entry that still reached the amount would
  // be noticed.
  sgui::c_select_expand_form amounts;
  amounts.amount = 7;
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.dialog) + " " + r.typed);
    // The language is a flag shared by the whole program, so it is set for every row and put back
    // to Japanese after the loop.
    paint::get_mode_flags()->ui_language_english = r.english;
    sgui::c_canvas_size_form counts;
    modal_driver drive([&](TForm* f) {
      set_edit(f, r.field, r.typed);
      press(f, "OK");
    });
    // A plain try block instead of EXPECT_THROW, because the message is checked as well. Reaching
    // the line after the calls means that the bad text was taken.
    try {
      const std::string dialog = r.dialog;
      if (dialog == "canvas size")
        counts.run();
      else if (dialog == "expand")
        amounts.run_expand();
      else
        amounts.run_contract();
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), r.message);
    }
    EXPECT_EQ(amounts.amount, 7);
  }
  paint::get_mode_flags()->ui_language_english = false;
}

// For dialogs that work on numbered parameters. The table is registered before each test body, and
// the tests rely on its starting values: 800 x 800 for the canvas, with a resolution of 72, or 600
// for the grey edition.
class NewFormTest : public DialogsTest {
protected:
  void SetUp() override {
    DialogsTest::SetUp();
    registry->register_table({});
  }
  std::string presets_path() { return dir.path() + "/config/preset_sizes.txt"; }
  // The four fields of the new canvas dialog: name, width, height, resolution.
  struct fields {
    std::string name, width, height, resolution;
  };
  // Call this only while the dialog is showing, that is, from a driver's callback: the builder is
  // null again once run has ended.
  static fields read(const sgui::c_new_form& d) {
    auto* b = d.builder;
    return {b->name_edit->Text(), b->width_combo->Text(), b->height_combo->Text(), b->resolution_combo->Text()};
  }
  // Shows the dialog, cancels it, and gives the preset lines it offered.
  static std::vector<std::string> offered_presets(sgui::c_new_form& d) {
    std::vector<std::string> listed;
    modal_driver drive([&](TForm* f) {
      TComboBox* presets = d.builder->preset_combo;
      // The lines are copied out while the form is up, because its controls are not there to be
      // read after run.
      for (int i = 0; i < presets->Items()->Count(); ++i) listed.push_back(presets->Items()->Strings(i));
      f->ModalResult = mrCancel;
    });
    EXPECT_EQ(d.run(), 2);
    return listed;
  }
};

// Starts without a preset file: the first showing creates it with the two default lines, each
// ended by CR LF. The test then replaces the file and chooses each of its lines in turn.
TEST_F(NewFormTest, PresetsFillWidthAndHeightFromTheirFirstTwoDigitRuns) {
  ASSERT_FALSE(std::filesystem::exists(presets_path()));
  sgui::c_new_form d;
  EXPECT_EQ(offered_presets(d), (std::vector<std::string>{"640 x 480", "800 x 600"}));
  EXPECT_EQ(kvtest::read_file(presets_path()), "640 x 480\r\n800 x 600\r\n");

  {
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // dialog reads it. Binary mode keeps the bare line feeds, so this also covers a file whose
    // lines do not end in CR LF.
    std::ofstream(presets_path(), std::ios::binary) << "1920 x 1080\nA4 2480 x 3508\nfree\n0 x 5\n";
  }
  struct row {
    const char* line;
    const char* width;
    const char* height;
    bool raises;
  };
  // In "A4 2480 x 3508" the first run of digits is the 4 of "A4" and the second is 2480, so the
  // fields become 4 x 2480 and 3508 is ignored. The two rows after it change nothing and therefore
  // still expect 4 x 2480, so the order of the rows counts.
  const std::vector<row> rows = {
      {"1920 x 1080", "1920", "1080", false},
      {"A4 2480 x 3508", "4", "2480", false},
      {"free", "4", "2480", true},   // no digits: the conversion error, fields kept
      {"0 x 5", "4", "2480", false},  // a zero keeps the fields
  };
  // Gathered during the showing and compared after it.
  std::vector<std::string> seen;
  modal_driver drive2([&](TForm* f) {
    TComboBox* presets = d.builder->preset_combo;
    for (int i = 0; i < int(rows.size()); ++i) {
      // The index is set first, because PresetChosen is called without arguments and works on the
      // line now selected.
      presets->SetItemIndex(i);
      if (rows[size_t(i)].raises) EXPECT_THROW(d.PresetChosen(), EConvertError);
      else d.PresetChosen();
      fields now = read(d);
      seen.push_back(std::string(rows[size_t(i)].line) + " -> " + now.width + " x " + now.height);
    }
    f->ModalResult = mrCancel;
  });
  d.run();
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(seen[i], std::string(rows[i].line) + " -> " + rows[i].width + " x " + rows[i].height);
}

// The grey edition's own preset file belongs to the file menu alone: the
// dialog of either edition lists the common file.
TEST_F(NewFormTest, BothEditionsListTheCommonPresetFile) {
  std::filesystem::create_directories(dir.path() + "/config");
  std::ofstream(presets_path(), std::ios::binary) << "1920 x 1080\n";
  // Its one line differs from the common file's, so a dialog that picked up the grey file would
  // list 300 x 200 and fail.
  std::ofstream(dir.path() + "/config/preset_sizes_gray.txt", std::ios::binary) << "300 x 200\n";
  for (bool grey : {false, true}) {
    sgui::c_new_form d(grey);
    EXPECT_EQ(offered_presets(d), std::vector<std::string>{"1920 x 1080"}) << (grey ? "grey" : "colour");
  }
}

// With no folder to write to, the dialog still offers the two default lines, raises nothing, and
// does not create the folder or the file.
TEST_F(NewFormTest, AProgramFolderWithoutConfigStillOffersTheDefaultPresets) {
  std::filesystem::remove_all(dir.path() + "/config");
  sgui::c_new_form d;
  EXPECT_EQ(offered_presets(d), (std::vector<std::string>{"640 x 480", "800 x 600"}));
  EXPECT_FALSE(std::filesystem::exists(presets_path()));
}

// Follows the values from the parameters into the boxes and back over three showings, whose order
// matters: the grey dialog at the end must offer the width that the colour dialog stored.
TEST_F(NewFormTest, FieldsComeFromTheParametersAndGoBackOnOk) {
  sgui::c_new_form colour, grey(true);
  fields shown;
  // Builds a callback that first notes what the dialog offers and then types over it. The typed
  // fields and the result are captured by value since they must last until the showing; the dialog
  // and the noted fields are references to the test's own variables.
  auto enter = [&](sgui::c_new_form& d, fields typed, int result) {
    return [&d, &shown, typed, result](TForm* f) {
      shown = read(d);
      d.builder->name_edit->SetText(typed.name);
      d.builder->width_combo->SetText(typed.width);
      d.builder->height_combo->SetText(typed.height);
      d.builder->resolution_combo->SetText(typed.resolution);
      f->ModalResult = result;
    };
  };
  {
    modal_driver drive(enter(colour, {"絵1", "1024", "768", "350"}, mrOk));
    EXPECT_EQ(colour.run(), 1);
  }
  EXPECT_EQ(shown.width, "800");
  EXPECT_EQ(shown.height, "800");
  EXPECT_EQ(shown.resolution, "72");
  EXPECT_EQ(colour.name, "絵1");
  // Parameters 20001 and 20002 hold the width and height for both editions. The resolution is kept
  // apart: 20003 for the colour edition, 20004 for the grey one.
  EXPECT_EQ(paint::get_param_int(20001), 1024);
  EXPECT_EQ(paint::get_param_int(20002), 768);
  EXPECT_EQ(paint::get_param_double(20003), 350);
  EXPECT_EQ(paint::get_param_double(20004), 600) << "the grey edition's own";
  {
    // The typed 1 x 1 must reach neither the parameters nor the dialog's name, so the earlier 1024
    // and 絵1 are still found below.
    modal_driver drive(enter(colour, {"", "1", "1", "1"}, mrCancel));
    EXPECT_EQ(colour.run(), 2);
  }
  EXPECT_EQ(shown.name, "絵1") << "the name is offered again";
  EXPECT_EQ(shown.resolution, "350");
  EXPECT_EQ(colour.name, "絵1");
  EXPECT_EQ(paint::get_param_int(20001), 1024);
  {
    // The grey dialog offers the shared width of 1024 but its own resolution of 600, and its OK
    // changes 20004 while 20003 stays at 350.
    modal_driver drive(enter(grey, {"g", "10", "20", "1200"}, mrOk));
    EXPECT_EQ(grey.run(), 1);
  }
  EXPECT_EQ(shown.width, "1024");
  EXPECT_EQ(shown.resolution, "600");
  EXPECT_EQ(paint::get_param_double(20004), 1200);
  EXPECT_EQ(paint::get_param_double(20003), 350);
}

TEST_F(NewFormTest, SizesAndResolutionsOutsideTheLimitsAreRefused) {
  struct row {
    const char* name;
    const char *width, *height, *resolution;
  };
  // Each row spoils a single field and leaves the others valid, so the refusal can only come from
  // that field. 30001 and 2401 lie one above their upper limits, and "12x" is refused as a whole
  // instead of being read as 12.
  const std::vector<row> rows = {
      {"width 0", "0", "100", "72"},           {"height 30001", "100", "30001", "72"},
      {"negative width", "-5", "100", "72"},   {"resolution 0", "100", "100", "0"},
      {"resolution -1", "100", "100", "-1"},   {"resolution 2401", "100", "100", "2401"},
      {"not a number", "abc", "100", "72"},    {"a number and more", "100", "12x", "72"},
      {"resolution not a number", "100", "100", "x"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sgui::c_new_form d;
    modal_driver drive([&](TForm* f) {
      d.builder->name_edit->SetText("x");
      d.builder->width_combo->SetText(r.width);
      d.builder->height_combo->SetText(r.height);
      d.builder->resolution_combo->SetText(r.resolution);
      f->ModalResult = mrOk;
    });
    // The refusal leaves run as an exception after OK, and its text is compared, so all the rows
    // must raise the same message.
    try {
      d.run();
      ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
      // The refusal's own words, whatever was wrong with the fields.
      EXPECT_EQ(e.Message(), "幅と高さは1～30000、解像度は1～2400で指定してください。");
    }
    // Nothing is stored from a refused entry, not even the fields that were valid: the parameters
    // keep their starting values. The builder is cleared on this way out too.
    EXPECT_EQ(paint::get_param_int(20001), 800);
    EXPECT_EQ(paint::get_param_int(20002), 800);
    EXPECT_EQ(paint::get_param_double(20003), 72);
    EXPECT_EQ(d.builder, nullptr);
  }
}

// A colour manager with fixed answers. Its select colour is what the custom brush dialog must list
// as the text "255,128,0".
struct orange_colors : paint::c_color_mgr {
  Rgb get_select_color() const override { return Rgb(255, 128, 0); }
  Rgb get_back_color() const override { return Rgb(255, 255, 255); }
  bool is_transparent_color() const override { return false; }
  uint8_t get_layer_mask_color() const override { return 255; }
  // Hands out a reference to the member below, so the table is good for as long as this manager
  // lives.
  const paint::c_mix_table& get_mix_table() const override { return table; }
  paint::c_mix_table table;
};

// The texts of a combo box's items.
std::vector<std::string> items_of(TComboBox* c) {
  std::vector<std::string> out;
  for (int i = 0; i < c->Items()->Count(); ++i) out.push_back(c->Items()->Strings(i));
  return out;
}

TEST_F(DialogsTest, BrushSetTakesNameAndToolOnOkOnly) {
  paint::c_brush_set set(1);
  set.name = "セット1";
  set.tool = "ブラシ";
  std::string offered_name, offered_tool;
  std::vector<std::string> tools;
  // Cancel comes first on purpose: the OK showing after it must still be offered セット1 and ブラシ,
  // which proves that the cancelled changes were dropped.
  for (int result : {mrCancel, mrOk}) {
    modal_driver drive([&](TForm* f) {
      offered_name = nth_control<TEdit>(f, 0)->Text();
      auto* tool = nth_control<TComboBox>(f, 0);
      offered_tool = tool->Text();
      tools = items_of(tool);
      // The name box has the focus from the start, so the user can type at once.
      EXPECT_EQ(f->ActiveControl(), nth_control<TEdit>(f, 0));
      nth_control<TEdit>(f, 0)->SetText("鉛筆たち");
      // Index 0 is なし, so index 2 picks 消しゴム, the tool expected in the set at the end.
      tool->SetItemIndex(2);
      f->ModalResult = result;
    });
    EXPECT_EQ(sgui::c_brush_set_form().run(&set), result);
    EXPECT_EQ(offered_name, "セット1") << "Cancel stored nothing";
    EXPECT_EQ(offered_tool, "ブラシ");
  }
  EXPECT_EQ(tools, (std::vector<std::string>{"なし", "ブラシ", "消しゴム", "選択ブラシ", "選択消しゴム"}));
  EXPECT_EQ(set.name, "鉛筆たち");
  EXPECT_EQ(set.tool, "消しゴム");
  modal_driver never([](TForm*) { ADD_FAILURE() << "shown without a set"; });
  EXPECT_EQ(sgui::c_brush_set_form().run(nullptr), 2);
}

// The two division patterns as the fields show them, stored as typed on OK
// only (the grid skips what it cannot divide by); the memos end their last
// line with a break the user never typed, which is not stored.
TEST_F(DialogsTest, CustomGridShowsThePatternsAndStoresThemOnOk) {
  // The patterns are globals used outside this test. Their values are copied here and put back by
  // the destructor, however the test ends.
  struct restore {
    std::string a = paint::division_pattern_1, b = paint::division_pattern_2;
    ~restore() { paint::division_pattern_1 = a, paint::division_pattern_2 = b; }
  } keep;
  std::vector<std::string> shown;
  // One full showing: notes both memos, types over them and presses the button that belongs to the
  // expected result.
  auto run = [&](const char* first, const char* second, int result) {
    modal_driver drive([&](TForm* f) {
      EXPECT_EQ(f->Caption(), "CustomGridForm");
      shown = {nth_control<TMemo>(f, 0)->Text(), nth_control<TMemo>(f, 1)->Text()};
      nth_control<TMemo>(f, 0)->SetText(first);
      nth_control<TMemo>(f, 1)->SetText(second);
      press(f, result == mrOk ? "OK" : "Cancel");
    });
    EXPECT_EQ(sgui::c_custom_grid_form().run(), result);
  };
  run("1 1", "9", mrCancel);
  // The stored "2 3 2" is shown with a line break after it, and the cancelled "1 1" and "9" do not
  // reach the globals.
  EXPECT_EQ(shown, (std::vector<std::string>{"2 3 2\r\n", "4 4 4 4\r\n"}));
  EXPECT_EQ(paint::division_pattern_1, "2 3 2");
  EXPECT_EQ(paint::division_pattern_2, "4 4 4 4");
  // The text is not checked on OK: "no numbers" is stored just as it was typed.
  run("1 2 1", "no numbers", mrOk);
  EXPECT_EQ(paint::division_pattern_1, "1 2 1");
  EXPECT_EQ(paint::division_pattern_2, "no numbers");
  run("3\r\n4", "", mrOk);  // two lines typed: both kept
  // The stored text was "1 2 1", so the break shown after it was added by the memo. On the way
  // back only such a final break is dropped; the one between 3 and 4 stays.
  EXPECT_EQ(shown[0], "1 2 1\r\n");
  EXPECT_EQ(paint::division_pattern_1, "3\r\n4");
  EXPECT_EQ(paint::division_pattern_2, "");
}

TEST_F(DialogsTest, CustomBrushOffersTheDefaultNameLayersAndTheCurrentColour) {
  // Registered before any dialog is run, because the colour box is filled from this service. The
  // services own the manager from here on.
  services->add<paint::c_color_mgr>(std::make_unique<orange_colors>());
  // Layers are given from the bottom up, with "]" ending a folder and "[" starting its name. The
  // dialog must list them from the top down, drop the "]" entry and strip the bracket, which gives
  // 線画, フォルダ, 影, 背景.
  auto pic = kvtest::build_pic(40, 30, {"背景", "]", "影", "[フォルダ", "線画"});
  paint::c_brush brush;
  brush.layer = "どこか";
  brush.color = "1,2,3";
  struct row {
    const char* name;
    paint::CPicture* active;
    std::vector<std::string> layers;
  };
  const std::vector<row> rows = {
      {"no active picture", nullptr, {}},
      {"entries top down, folder ends left out", pic.get(), {"線画", "フォルダ", "影", "背景"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The dialog takes its list of layers from the host's active picture. With none active the
    // list is empty, but the dialog still opens.
    host->active = r.active;
    // OK in the row before stored ペン in the brush. The name is cleared so that each row tests the
    // default offered to a brush without a name.
    brush.name.clear();
    std::string name;
    std::vector<std::string> layers, colours;
    std::string layer_text, colour_text;
    modal_driver drive([&](TForm* f) {
      name = nth_control<TEdit>(f, 0)->Text();
      layers = items_of(nth_control<TComboBox>(f, 1));
      layer_text = nth_control<TComboBox>(f, 1)->Text();
      colours = items_of(nth_control<TComboBox>(f, 2));
      colour_text = nth_control<TComboBox>(f, 2)->Text();
      f->ModalResult = mrOk;
    });
    EXPECT_EQ(sgui::c_custom_brush_form().run(&brush, "ペン"), 1);
    EXPECT_EQ(name, "ペン");
    EXPECT_EQ(brush.name, "ペン") << "OK stores the default name";
    EXPECT_EQ(layers, r.layers);
    // The brush's own layer and colour are shown although neither is among the listed items, so an
    // unknown value is not lost by opening the dialog.
    EXPECT_EQ(layer_text, "どこか");
    EXPECT_EQ(colours, (std::vector<std::string>{"255,128,0"}));
    EXPECT_EQ(colour_text, "1,2,3");
  }
  // The user's choices go back in the order name, tool, layer, colour.
  modal_driver drive([&](TForm* f) {
    // The active picture is still the one from the last row, so layer index 2 means 影, and tool
    // index 3 means 選択ブラシ.
    nth_control<TEdit>(f, 0)->SetText("水彩");
    nth_control<TComboBox>(f, 0)->SetItemIndex(3);
    nth_control<TComboBox>(f, 1)->SetItemIndex(2);
    nth_control<TComboBox>(f, 2)->SetItemIndex(0);
    f->ModalResult = mrOk;
  });
  EXPECT_EQ(sgui::c_custom_brush_form().run(&brush, "ペン"), 1);
  EXPECT_EQ(brush.name, "水彩");
  EXPECT_EQ(brush.tool, "選択ブラシ");
  EXPECT_EQ(brush.layer, "影");
  EXPECT_EQ(brush.color, "255,128,0");
  EXPECT_EQ(sgui::c_custom_brush_form().run(nullptr, "x"), 2);
}

// The three boxes are linked: an edit in one recomputes the others, and run hands back the final
// width and height in pixels.
TEST_F(DialogsTest, SaveForWebLinksScaleWidthAndHeight) {
  auto wide = kvtest::build_pic(1000, 600, {"背景"});
  auto tiny = kvtest::build_pic(4, 4, {"背景"});
  struct row {
    const char* name;
    paint::Pic* pic;
    int box;  // 0 scale, 1 width, 2 height
    const char* typed;
    const char* scale;
    int width, height;
  };
  // Sizes are cut off, not rounded: 33.3 % of 600 is 199.8 and gives 199. They never fall below 1:
  // 12.5 % of 4 is 0.5 and gives 1, and a typed width of -5 gives a scale of -0.5 with both sizes
  // at 1. A width of 250 out of 1000 is 25 %, so the height becomes 150.
  const std::vector<row> rows = {
      {"50 %", wide.get(), 0, "50", "50", 500, 300},
      {"33.3 %", wide.get(), 0, "33.3", "33.3", 333, 199},
      {"width 250", wide.get(), 1, "250", "25", 250, 150},
      {"height 300", wide.get(), 2, "300", "50", 500, 300},
      {"12.5 % of 4 x 4 is never 0", tiny.get(), 0, "12.5", "12.5", 1, 1},
      {"a negative width is held to 1", wide.get(), 1, "-5", "-0.5", 1, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sgui::c_save_web_form d;
    std::vector<std::string> opened;
    std::string scale;
    modal_driver drive([&](TForm* f) {
      auto* b = d.builder;
      opened = {b->scale_combo->Text(), b->width_combo->Text(), b->height_combo->Text()};
      EXPECT_EQ(f->Caption(), "web用に保存");
      // The order matches the box numbers used in the table.
      TComboBox* box[3] = {b->scale_combo, b->width_combo, b->height_combo};
      box[r.box]->SetText(r.typed);
      d.SizeChanged(box[r.box]);  // as the user's edit fires it
      // Read during the showing, because after run only the width and height are left in the
      // dialog object.
      scale = b->scale_combo->Text();
      f->ModalResult = mrOk;
    });
    EXPECT_EQ(d.run(r.pic), 1);
    EXPECT_EQ(opened[0], "100");
    EXPECT_EQ(opened[1], std::to_string(r.pic->width));
    EXPECT_EQ(scale, r.scale);
    EXPECT_EQ(d.width, r.width);
    EXPECT_EQ(d.height, r.height);
  }
  // Cancel converts the boxes too; text that is no number raises.
  sgui::c_save_web_form d;
  {
    modal_driver drive([&](TForm* f) { f->ModalResult = mrCancel; });
    EXPECT_EQ(d.run(wide.get()), 2);
  }
  EXPECT_EQ(d.width, 1000);
  EXPECT_EQ(d.height, 600);
  modal_driver drive([&](TForm* f) {
    d.builder->height_combo->SetText("zwei");
    // The handler's error is caught inside the callback, so the showing goes on and can still be
    // cancelled with the bad text in the box.
    EXPECT_THROW(d.SizeChanged(d.builder->height_combo), EConvertError);
    EXPECT_EQ(d.builder->width_combo->Text(), "1000") << "the other boxes stay";
    f->ModalResult = mrCancel;
  });
  EXPECT_THROW(d.run(wide.get()), EConvertError);
  // The builder is cleared even when run ends with an exception, so no pointer to the closed
  // form's controls is left behind.
  EXPECT_EQ(d.builder, nullptr);
}

TEST_F(NewFormTest, ColourWindowSettingsOfferTheirRangesInEitherLanguage) {
  // Stored values outside the sliders' ranges show clamped.
  for (auto [id, v] : std::vector<std::pair<int, int>>{{30301, 24}, {30302, 9}, {30303, 4}, {30304, 20}, {30305, 200}})
    registry->set_param_double(id, v);
  struct row {
    const char* name;
    bool english;
    const char* title;
    const char* group;
    std::vector<std::string> captions;  // x count, y count, cell width, cell height, HSV size
  };
  // The Japanese row is cancelled and comes first. The English row must therefore meet the same
  // stored values and show the same numbers, which is why both share one expected list.
  const std::vector<row> rows = {
      {"Japanese", false, "色ウィンドウ 設定", "パレット", {"横個数", "縦個数", "マス目 幅", "マス目 高さ", "HSV サイズ"}},
      {"English", true, "color window option", "swatch", {"x count", "y count", "cell width", "cell height", "HSV size"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Set before the form object is made, since the captions depend on the language.
    paint::get_mode_flags()->ui_language_english = r.english;
    std::string title, group;
    std::vector<std::string> captions, shown;
    std::vector<std::pair<double, double>> ranges;
    modal_driver drive([&](TForm* f) {
      title = f->Caption();
      group = nth_control<TGroupBox>(f, 0)->Caption();
      // Creation order: the HSV size slider first, then the four in the group.
      for (int i : {1, 2, 3, 4, 0}) {
        auto* s = nth_control<sgui::TKVSlider>(f, i);
        captions.push_back(s->Caption());
        ranges.push_back({s->min, s->max});
        shown.push_back(std::to_string(int(s->value)));
      }
      // Slider 1 is the x count. Its 12 is inside the range of 8 to 16, so it must arrive
      // unchanged in 30301 when the English row confirms.
      nth_control<sgui::TKVSlider>(f, 1)->SetValue(12);
      f->ModalResult = r.english ? mrOk : mrCancel;
    });
    EXPECT_EQ(sgui::c_color_config_form().run(), r.english ? 1 : 2);
    EXPECT_EQ(title, r.title);
    EXPECT_EQ(group, r.group);
    EXPECT_EQ(captions, r.captions);
    EXPECT_EQ(ranges, (std::vector<std::pair<double, double>>{{8, 16}, {8, 16}, {8, 32}, {8, 32}, {120, 360}}));
    // The stored 24 shows as 16, the top of its range, and the stored 4 shows as 8, the bottom.
    // The other three lie within their ranges and show as they are.
    EXPECT_EQ(shown, (std::vector<std::string>{"16", "9", "8", "20", "200"}));
  }
  paint::get_mode_flags()->ui_language_english = false;
  // Cancel (the Japanese row) stored nothing; OK stored every slider.
  EXPECT_EQ(paint::get_param_int(30301), 12);
  EXPECT_EQ(paint::get_param_int(30302), 9);
  // The stored 4 has become 8: OK writes back what the sliders show, so a value outside the range
  // is corrected even if the user never touched that slider.
  EXPECT_EQ(paint::get_param_int(30303), 8);
  EXPECT_EQ(paint::get_param_int(30305), 200);
}

// Checks both directions: the keywords of a stored panel tick the right boxes, and the ticked
// boxes become keywords again on OK.
TEST_F(DialogsTest, CustomPanelContentsAreKeywordsBothWays) {
  // The captions of the ticked boxes, in creation order.
  auto ticked = [](sgui::c_create_custom_form& d) {
    std::vector<sgui::TKVCheckBox*> boxes;
    kvtest::collect_controls(d.builder->form, boxes);
    std::string out;
    for (auto* b : boxes)
      if (b->checked) out += b->Caption() + " ";
    return out;
  };
  // This form has its builder from construction on, so a box can be looked at before run is
  // called.
  sgui::c_create_custom_form d;
  EXPECT_FALSE(d.builder->page_check->Visible()) << "the page box is the notebook edition's";
  // The two arrays count from 0 while the panels are named from custom1, so index 0 is custom1 and
  // index 1 is custom2.
  d.panel_exists[0] = true;
  d.panel_contents[0] = "layer channel color ";
  d.panel_exists[1] = true;
  d.panel_contents[1] = "brush_set texture_bitmap keys text_ ruler ";
  std::vector<std::string> seen;
  modal_driver drive([&](TForm* f) {
    seen.push_back(ticked(d));
    // The showing starts on custom1, which is noted above. Tag 2 then selects custom2, and tag 3
    // selects custom3, where every box must be cleared.
    for (int tag : {2, 3}) {
      d.builder->panel_list->SelectTag(tag);
      d.PanelChosen();  // as a choice from the list fires it
      seen.push_back(ticked(d));
    }
    // On custom3, which does not exist: tick two boxes and confirm.
    d.builder->navi_check->SetChecked(true);
    d.builder->brush_check->SetChecked(true);
    f->ModalResult = mrOk;
  });
  EXPECT_EQ(d.run(), 1);
  // The captions come in the order of the boxes, not of the stored keywords, so "layer channel
  // color" shows 色 first.
  EXPECT_EQ(seen, (std::vector<std::string>{"色 ﾚｲﾔｰ ﾁｬﾝﾈﾙ ", "ﾌﾞﾗｼｾｯﾄ ﾃｸｽﾁｬ key 定規 テキスト ", ""}));
  // The keywords are also written in the dialog's own order: navi was ticked first, yet brush1
  // comes before it. Each keyword is followed by a space, the last one too.
  EXPECT_EQ(d.contents, "brush1 navi ");
  EXPECT_EQ(d.chosen_panel, "custom3");

  sgui::c_create_custom_form empty(true);
  EXPECT_TRUE(empty.builder->page_check->Visible());
  modal_driver none([](TForm* f) { f->ModalResult = mrOk; });
  EXPECT_EQ(empty.run(), 1);
  EXPECT_EQ(empty.contents, "") << "nothing ticked: the caller removes the panel";
  // When no panel exists and none is chosen, the result names custom1.
  EXPECT_EQ(empty.chosen_panel, "custom1");
}

// Every dialog as its controller fills it shows its captions whole in either
// language: labels, check boxes, and sliders beside their numbers.
TEST_F(NewFormTest, EveryDialogShowsItsCaptionsWholeInEitherLanguage) {
  // Needed by the custom brush row, whose colour box is filled from the colour manager.
  services->add<paint::c_color_mgr>(std::make_unique<orange_colors>());
  auto pic = kvtest::build_pic(40, 30, {"背景", "線画"});
  paint::AlphaChannel channel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
  paint::c_brush_set set(1);
  paint::c_brush brush;
  struct row {
    const char* name;
    std::function<int()> run;
  };
  // Each entry makes a new form object when it is called, after the language has been set, so no
  // caption is carried over from the other language. The targets are captured by reference and
  // must outlive the table.
  const std::vector<row> rows = {
      {"new canvas", [] { return sgui::c_new_form().run(); }},
      {"canvas size", [] { return sgui::c_canvas_size_form().run(); }},
      {"expand", [] { return sgui::c_select_expand_form().run_expand(); }},
      {"contract", [] { return sgui::c_select_expand_form().run_contract(); }},
      {"layer name", [&] { return sgui::c_layer_option_form().run(pic->get_layer(1)); }},
      {"channel name", [&] { return sgui::c_channel_option_form().run(&channel); }},
      {"colour window", [] { return sgui::c_color_config_form().run(); }},
      {"save for web", [&] { return sgui::c_save_web_form().run(pic.get()); }},
      {"custom grid", [] { return sgui::c_custom_grid_form().run(); }},
      {"thumbnail size", [] { return sgui::c_layer_pal_option_form().run(""); }},
      {"brush set", [&] { return sgui::c_brush_set_form().run(&set); }},
      {"custom brush", [&] { return sgui::c_custom_brush_form().run(&brush, "ペン"); }},
      {"custom panel", [] { return sgui::c_create_custom_form(true).run(); }},
  };
  for (bool english : {false, true}) {
    paint::get_mode_flags()->ui_language_english = english;
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.name) + (english ? ", English" : ", Japanese"));
      std::vector<std::string> cut;
      modal_driver drive([&](TForm* f) {
        // Measured while the form is showing, with the fields filled by its controller, and so
        // with the texts a user would really see.
        cut = kvtest::clipped_captions(f);
        f->ModalResult = mrCancel;
      });
      // Each showing is cancelled, so the brush, the set and the parameters that the rows share
      // are the same for both languages.
      EXPECT_EQ(r.run(), 2);
      EXPECT_EQ(drive.shows, 1);
      // Compared with an empty list rather than by its size, so a failure prints the captions that
      // were cut off.
      EXPECT_EQ(cut, std::vector<std::string>{});
    }
  }
  // The flag is shared with other tests, which expect Japanese captions.
  paint::get_mode_flags()->ui_language_english = false;
}

}  // namespace

// The option handler and the sample brushes: what each option id needs, the
// settings and brush parameters it sets, the division and stamp modes, the
// crop to one division, brush files and brush text on the clipboard.
#include "app/services/brush_size_steps.h"
#include "app/services/color_mgr.h"
#include "base/text/string_list.h"
#include "base/settings/param_registry.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_settings_text.h"
#include "commands/execute_command.h"
#include "commands/group_handlers.h"
#include "commands/handlers/option_modes.h"
#include "handler_fixture.h"
#include "platform/gui/vcl/clipboard.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/koma_guide.h"
#include "canvas/canvas_view.h"
#include "canvas/view_handle.h"

namespace kvtest {
namespace {

using OptionHandler = HandlerTest;

// Runs option commands by id against the handler fixture and reads the result back from where each
// one lands: parameters, brush, colour manager, engine, picture or the fixture's log. Enabling,
// running and check marks are asked separately, so a refusal is seen before the state that lifts
// it is set up. Steps inside a test build on one another: a picture has to be open and a division
// chosen before the crop is offered. Brush state is compared as whole text, which also catches a
// setting changed by accident.
TEST_F(OptionHandler, EnabledRulesFollowThePictureTheLinkTheBrushAndTheModes) {
  struct row {
    int id;
    bool without_picture;
  };
  // Always offered, also while the button is held.
  canvas->down = true;
  for (int id : {0x9002, 0x9011, 0x9012, 0x9013, 0x9018, 0x9021, 0x9022, 0x9023, 0x9026, 0x9027, 0x9028, 0x9031,
                 0x9040, 0x9045, 0x904A, 0x9050, 0x9051, 0x9055, 0x905A, 0x9061, 0x9064, 0x9069, 0x9070, 0x9081,
                 0x9082, 0x9083, 0x9090, 0x9091, 0x9093, 0x90A0, 0x90B0, 0x90B3, 0x90BA, 0x90C0, 0x90C7, 0x90CA,
                 0x90D4, 0x90E0, 0x90E4})
    EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
  // Never offered: unknown ids.
  for (int id : {0x9001, 0x9030, 0x9041, 0x9065, 0x90BB, 0x90E1, 0x9200, 0x90FE}) EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
  // Released first, so that the refusals below come from the missing picture and not from the held
  // button.
  canvas->down = false;

  for (int id : {0x9019, 0x9029, 0x9068, 0x9085, 0x9060, 0x90EC}) EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
  open_picture();
  // 0x9060 is left out because an open picture is not enough for it: it also needs a division
  // other than 0, which 0x9062 sets below.
  for (int id : {0x9019, 0x9029, 0x9068, 0x9085, 0x90EC}) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
  EXPECT_FALSE(is_command_enabled(0x9060)) << "no division";
  execute_command(0x9062);
  EXPECT_TRUE(is_command_enabled(0x9060));

  ColorMgr* colors = get_app_color_mgr();
  for (int id : {0x9052, 0x9053, 0x9054}) EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
  execute_command(0x9051);
  EXPECT_TRUE(colors->get_link());
  for (int id : {0x9052, 0x9053, 0x9054}) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
  // Turning the link on has already set both parts, so this run switches the saturation part off:
  // link_s clears, its check mark goes, and link_h stays.
  execute_command(0x9053);
  EXPECT_TRUE(colors->link_h);
  EXPECT_FALSE(colors->link_s);
  EXPECT_FALSE(is_command_checked(0x9053));
  const bool transparent = colors->is_transparent_color();
  execute_command(0x9050);
  EXPECT_NE(colors->is_transparent_color(), transparent);

  // Brush parameter 34 gates this id range. The test writes it both ways itself, so the result
  // does not hang on the brush's starting value.
  set_brush_param(34, 0);
  for (int id : {0x9071, 0x9075, 0x907A}) EXPECT_FALSE(is_command_enabled(id)) << std::hex << id;
  set_brush_param(34, 1);
  for (int id : {0x9071, 0x9075, 0x907A}) {
    EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
    execute_command(id);
    EXPECT_TRUE(is_command_checked(id)) << std::hex << id;
  }
  // The loop ended on 0x907A, and the value follows the id: 0x907A - 0x9070 = 10.
  EXPECT_EQ(get_brush_param(44, 0), 10);

  // The unknown id does nothing at all.
  const std::string before = brush_to_text();
  execute_command(0x9200);
  EXPECT_EQ(brush_to_text(), before);
  EXPECT_TRUE(ui->log.empty());
}

TEST_F(OptionHandler, DensitiesAreTenthsOf255) {
  // The fractions are cut, not rounded: step 1 is 25.5 and gives 25, step 5 is 127.5 and gives
  // 127, and step 10 is the full 255.
  const int want[] = {25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
  // Listed one by one because the tenth id is 0x9040, while counting on from 0x9031 would give
  // 0x903A.
  const int ids[] = {0x9031, 0x9032, 0x9033, 0x9034, 0x9035, 0x9036, 0x9037, 0x9038, 0x9039, 0x9040};
  for (int i = 0; i < 10; i++) {
    execute_command(ids[i]);
    EXPECT_EQ(get_brush_param(2, -1), want[i]) << std::hex << ids[i];
  }
}

// Each setting chosen or switched shows as the menu's check mark, and
// choosing one setting leaves the others.
TEST_F(OptionHandler, ChoicesAndSwitchesShowAsTheirCheckMarks) {
  // Read before the command, so the neighbouring parameter is compared with its own earlier value
  // rather than an assumed default.
  const int correction = get_param_int(30612);
  execute_command(0x90CB);
  EXPECT_EQ(get_param_int(30613), 300);
  EXPECT_EQ(get_param_int(30612), correction);

  for (int id : {0x90B4, 0x90B5, 0x90B6, 0x90B7, 0x90B8, 0x90B9, 0x90BA, 0x90C0, 0x90C1, 0x90C2, 0x90C3, 0x90C4, 0x90CA, 0x90CB,
                 0x90CC, 0x90D0, 0x90D1, 0x90D2, 0x90D3, 0x90D4, 0x90E0, 0x90E4}) {
    // The mark is checked straight after each run, since a later id in the list can pick another
    // value of the same setting and take the mark away.
    execute_command(id);
    EXPECT_TRUE(is_command_checked(id)) << std::hex << id;
  }
  struct row {
    int id, param;
  };
  for (const row& r : {row{0x9028, 30480}, row{0x9045, 30625}, row{0x9055, 30550}, row{0x905A, 30590},
                       row{0x9069, 30630}, row{0x9070, 10504}, row{0x9082, 30560}, row{0x90B3, 30622},
                       row{0x90C7, 30620}}) {
    // Only the flip is tested, so either starting value will do. The parameter is read directly,
    // which ties each id to its own registry number.
    const bool before = get_param_bool(r.param);
    execute_command(r.id);
    EXPECT_NE(get_param_bool(r.param), before) << std::hex << r.id;
  }
  for (int id : {0x90A0, 0x90A1, 0x90A2, 0x90A3, 0x90B0}) {
    const bool before = is_command_checked(id);
    execute_command(id);
    EXPECT_NE(is_command_checked(id), before) << std::hex << id;
    // The second run has to bring back the first state, so an id that could only switch on would
    // fail here.
    execute_command(id);
    EXPECT_EQ(is_command_checked(id), before) << std::hex << id;
  }
}

TEST_F(OptionHandler, DivisionAndStampModesReachTheEngine) {
  BrushEngine* engine = get_brush_engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->division, 0);
  // Counts down because the engine starts at 0: the first run is then a real change to 3, and the
  // last shows that 0x9061 switches the division off again.
  for (int mode = 3; mode >= 0; mode--) {
    execute_command(0x9061 + mode);
    EXPECT_EQ(engine->division, mode);
    EXPECT_EQ(engine->division_mode(), mode);
  }
  EXPECT_FALSE(is_command_checked(0x9083));
  execute_command(0x9083);
  EXPECT_TRUE(engine->stamp_mode());
  EXPECT_TRUE(is_command_checked(0x9083));
}

TEST_F(OptionHandler, CropToOneDivision) {
  struct row {
    int mode, w, h;
    c_margins m;
  };
  // Negative margins cut inwards. The expected values fit eighths of the side, divided first and
  // then multiplied: mode 2 takes 1000 / 8 * 3 = 375 from left and right. The odd sizes pin that
  // order: 607 / 8 * 2 is 150, where 607 / 4 would be 151, and 15 x 7 gives 2 and 0.
  for (const row& r : {row{0, 1000, 600, {0, 0, 0, 0}}, row{1, 1000, 600, {-250, -150, -250, -150}},
                       row{2, 1000, 600, {-375, -150, -375, -150}}, row{3, 1000, 600, {-250, -150, -250, -150}},
                       row{2, 1001, 607, {-375, -150, -375, -150}}, row{3, 15, 7, {-2, 0, -2, 0}}}) {
    const c_margins m = division_crop_margins(r.mode, r.w, r.h);
    EXPECT_EQ(std::vector<int>({m.left, m.top, m.right, m.bottom}),
              std::vector<int>({r.m.left, r.m.top, r.m.right, r.m.bottom}))
        << r.mode << " " << r.w << " x " << r.h;
  }
  Pic* p = open_picture(1000, 600);
  execute_command(0x9062);  // 2x2
  // Mode 1 takes 250 from left and right and 150 from top and bottom, so 1000 x 600 becomes 500 x
  // 300.
  execute_command(0x9060);
  EXPECT_EQ(p->width, 500);
  EXPECT_EQ(p->height, 300);
  EXPECT_TRUE(p->can_undo());
}

TEST_F(OptionHandler, SampleBrushesAreTheirTexts) {
  const std::string a = sample_brush_text(0x8901), b = sample_brush_text(0x8902);
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(sample_brush_text(0x8903).empty());
  std::string b_from_a = a;
  // The closing bar keeps the match to the whole value. If the key is not in the text, find
  // returns npos and replace throws, so a changed sample fails the test here.
  b_from_a.replace(b_from_a.find("b.n16=3|"), 8, "b.n16=8|");
  b_from_a.replace(b_from_a.find("b.n45=2|"), 8, "b.n45=7|");
  EXPECT_EQ(b, b_from_a);

  brush_from_text(a);
  // The brush's own text is the reference, since it need not be spelled like the sample it was set
  // from.
  const std::string applied = brush_to_text();
  brush_from_text(b);
  // The brush must have left the first sample, or the command below could do nothing and still
  // pass.
  ASSERT_NE(brush_to_text(), applied);
  EXPECT_TRUE(is_command_enabled(0x8901));
  execute_command(0x8901);
  EXPECT_EQ(brush_to_text(), applied);
  EXPECT_EQ(get_brush_param(16, 0), 3);
  execute_command(0x8902);
  EXPECT_EQ(get_brush_param(16, 0), 8);
  EXPECT_EQ(get_brush_param(45, 0), 7);
  const std::string text_b = brush_to_text();
  // This id has no sample text, and running it must leave the second sample in place.
  execute_command(0x8903);
  EXPECT_EQ(brush_to_text(), text_b);
}

TEST_F(OptionHandler, BrushFilesAndTheClipboardCarryTheSettings) {
  c_brush* brush = get_current_brush();
  ASSERT_NE(brush, nullptr);
  const std::string fresh = brush_to_text();
  const std::string path = dir.path() + "/saved.kvb";
  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& name, int&) {
    name = path;
    return true;
  };
  // A changed size setting and name make the saved state differ from the fresh one, so loading it
  // back can be told from doing nothing.
  set_brush_param(16, 6);
  brush->name = "mine";
  execute_command(0x9090);
  const std::string saved = brush_to_text();

  // A file naming only a few keys: the others take a new brush's values.
  write_file(dir.path() + "/few.kvb", "b.n16=4\r\nb.n100=few\r\n");
  // A value the short file does not name. If loading only overlaid the named keys, this 5 would
  // survive and the text comparison below would fail.
  set_brush_param(45, 5);
  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& name, int&) {
    name = dir.path() + "/few.kvb";
    return true;
  };
  execute_command(0x9091);
  EXPECT_EQ(get_brush_param(16, 0), 4);
  EXPECT_EQ(brush->name, "few");
  brush_from_text("b.n16=4|b.n100=few");
  // Two different fallbacks agree only when the parameter is really present, so this shows that 45
  // was filled in.
  EXPECT_EQ(get_brush_param(45, -1), get_brush_param(45, -2));
  const std::string few = brush_to_text();
  // Loading the file again must give the same text as the same two keys applied directly, with
  // line ends in the file and bars in the string.
  execute_command(0x9091);
  EXPECT_EQ(brush_to_text(), few);

  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& name, int&) {
    name = path;
    return true;
  };
  execute_command(0x9091);
  EXPECT_EQ(brush_to_text(), saved);
  EXPECT_EQ(brush->name, "mine");

  // A cancelled dialog changes nothing.
  test_hooks().file_dialog = [](const file_dialog_call&, std::string&, int&) { return false; };
  brush_from_text(fresh);
  execute_command(0x9091);
  EXPECT_EQ(brush_to_text(), fresh);

  // The clipboard: copy, change, paste back.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // The clipboard outlives a test, so it is emptied first to make the paste command's refusal
  // certain.
  EmptyClipboard();
  CloseClipboard();
  EXPECT_FALSE(is_command_enabled(0x9092));
  brush_from_text(saved);
  execute_command(0x9093);
  EXPECT_TRUE(is_command_enabled(0x9092));
  // Moves the brush away from the copied state, so only the paste can bring it back.
  brush_from_text(fresh);
  execute_command(0x9092);
  EXPECT_EQ(brush_to_text(), saved);
}

TEST_F(OptionHandler, SizeStepsFlashTheCircleOnTheActiveView) {
  app->brush_sizes = load_brush_size_list();
  c_brush* brush = get_current_brush();
  brush->set_size(10, false);
  // The size still changes without a view; only the flash is left out.
  execute_command(0x9011);
  EXPECT_GT(brush->size, 10);
  EXPECT_TRUE(ui->log.empty()) << "no view";
  open_picture();
  const double larger = brush->size;
  execute_command(0x9012);
  EXPECT_LT(brush->size, larger);
  ASSERT_EQ(ui->log.size(), 1u);
  // The log carries the size in tenths, cut to a whole number: a size of 12.5 would read 125.
  EXPECT_EQ(ui->log[0], "flash " + std::to_string(int(brush->size * 10)));
}

TEST_F(OptionHandler, ClearingTheComicGuidesEmptiesTheActiveViewsGuides) {
  // Taken out before the picture opens, so the command has to empty the guides without this
  // service.
  services.remove<c_command_ui>();
  open_picture();
  CanvasView* canvas_view = get_canvas_view(app->active_view);
  ASSERT_NE(canvas_view, nullptr);
  ASSERT_NE(canvas_view->tools, nullptr);
  // One line and one point are put in, so that both lists have something to lose. The guide object
  // itself is expected to stay; only its lists are emptied.
  canvas_view->tools->koma_guides = std::make_unique<c_koma_guide_data>();
  canvas_view->tools->koma_guides->lines.push_back(std::make_unique<c_koma_guide_line>());
  canvas_view->tools->koma_guides->points.push_back(std::make_unique<c_dpoint>());
  ASSERT_TRUE(is_command_enabled(0x9085));
  execute_command(0x9085);
  EXPECT_TRUE(canvas_view->tools->koma_guides->lines.empty());
  EXPECT_TRUE(canvas_view->tools->koma_guides->points.empty());
}

}  // namespace
}  // namespace kvtest

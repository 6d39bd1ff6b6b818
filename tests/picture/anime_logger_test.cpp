/*
 * Tests the recorder that logs painting as commands and the replay that feeds such a log to an
 * engine. The first test fills a logger by hand and reads the commands back. The replay test
 * registers a fake engine with the services, logs through a picture's own recorder and compares
 * the text of the calls the engine received. The last test runs the replay command on a picture
 * whose recording is off, and expects pixels, undo stacks and log to stay as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/anime_logger.h"
#include "picture/undo/undo_data.h"
#include "picture_fixture.h"
#include "platform/core/errors.h"

namespace paint {
namespace {

// Writes down every call a replay makes, with the recorder's enabled flag.
struct FakeEngine : c_anime_replay_engine {
  std::vector<std::string> calls;
  // Null until the first begin_paint, so a call that came before it would be marked as !enabled.
  Pic* pic = nullptr;
  void note(const std::string& what) {
    calls.push_back(what + (pic && pic->recorder->enabled == 0 ? "" : "!enabled"));
  }
  void begin_paint(Pic* p, void* object, uint16_t id) override {
    // Set before the note, which reads the recorder's flag through it.
    pic = p;
    note("begin_paint " + std::to_string(id) + (object ? " object" : ""));
  }
  void end_paint() override { note("end_paint"); }
  void stroke_begin(double x, double y, double pr, double t) override { note(sample("begin", x, y, pr, t)); }
  void stroke_move(double x, double y, double pr, double t) override { note(sample("move", x, y, pr, t)); }
  void stroke_end(double x, double y, double pr, double t) override { note(sample("end", x, y, pr, t)); }
  // The casts drop fractions, which keeps the expected text short: (5, 6) with pressure 0 at time
  // 30 becomes begin 5,6 p0 t30.
  static std::string sample(const char* what, double x, double y, double pr, double t) {
    return std::string(what) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " p" +
           std::to_string(int(pr)) + " t" + std::to_string(int(t));
  }
};

class AnimeLoggerTest : public PictureTest {};

TEST_F(AnimeLoggerTest, StrokesAreLoggedWithZeroPressureAtBothEnds) {
  c_anime_logger log;
  // Without a begun stroke, points and ends are dropped.
  log.add_point(1, 1, 100, 5);
  log.end_stroke(1, 1, 100, 6);
  EXPECT_EQ(log.commands.size(), 0);

  log.begin_stroke(9, 9, 300, 1);  // replaced below, never logged
  log.begin_stroke(10, 20, 500, 100);
  log.add_point(11, 21, 600, 108);
  log.end_stroke(12, 22, 700, 116);
  log.begin_paint(2);
  log.end_paint();
  log.set_command(37100);
  ASSERT_EQ(log.commands.size(), 4);
  // Ending a stroke puts it in the log and leaves no stroke open.
  EXPECT_EQ(log.current_stroke, nullptr);
  auto* stroke = dynamic_cast<cac_stroke*>(static_cast<c_anime_cmd*>(log.commands[0]));
  ASSERT_NE(stroke, nullptr);
  ASSERT_EQ(stroke->points.size(), 3);
  EXPECT_EQ(stroke->points[0]->x, 10.0f);
  // The 500 and 700 passed at the ends are stored as 0; only the point between them keeps its
  // pressure.
  EXPECT_EQ(stroke->points[0]->pressure, 0.0f);
  EXPECT_EQ(stroke->points[1]->pressure, 600.0f);
  EXPECT_EQ(stroke->points[1]->time, 108);
  EXPECT_EQ(stroke->points[2]->pressure, 0.0f);
  EXPECT_EQ(dynamic_cast<cac_be_begin_paint*>(static_cast<c_anime_cmd*>(log.commands[1]))->id, 2);
  EXPECT_NE(dynamic_cast<cac_be_end_paint*>(static_cast<c_anime_cmd*>(log.commands[2])), nullptr);
  EXPECT_EQ(dynamic_cast<cac_set_command*>(static_cast<c_anime_cmd*>(log.commands[3]))->id, 37100);
}

TEST_F(AnimeLoggerTest, ReplayDrivesTheEngineInLogOrder) {
  auto fake = std::make_unique<FakeEngine>();
  FakeEngine* engine = fake.get();
  // The services take ownership; the raw pointer above stays for reading the calls.
  services.add<c_anime_replay_engine>(std::move(fake));
  ASSERT_EQ(get_anime_replay_engine(), engine);
  auto pic = new_pic(100, 100);
  c_anime_logger* log = pic->recorder;
  log->begin_paint(3);
  log->begin_stroke(1, 2, 0, 10);  // two points: plays nothing
  log->end_stroke(3, 4, 0, 20);
  log->begin_stroke(5, 6, 0, 30);  // three points: begin, one move, end
  log->add_point(7, 8, 2048, 40);
  log->end_stroke(9, 10, 0, 50);
  log->end_paint();
  EXPECT_EQ(log->replay(pic.get()), pic.get());
  const std::vector<std::string> want = {"begin_paint 3", "begin 5,6 p0 t30", "move 7,8 p2048 t40",
                                         "end 9,10 p0 t50", "end_paint"};
  EXPECT_EQ(engine->calls, want);  // every call saw enabled at 0
  // The flag is 0 during the replay and reads 1 again afterwards.
  EXPECT_EQ(log->enabled, 1);

  // Not a picture: nothing plays.
  engine->calls.clear();
  EXPECT_EQ(log->replay(nullptr), nullptr);
  EXPECT_TRUE(engine->calls.empty());

  // A logged command becomes the picture's current command.
  log->set_command(5);
  log->replay(pic.get());
  EXPECT_EQ(pic->command_id, 5);
  EXPECT_EQ(log->enabled, 1);
}

TEST_F(AnimeLoggerTest, SwitchedOffRecorderChangesNothing) {
  auto pic = new_pic(128, 128);
  Layer* layer = add_layer(*pic, "a");
  put_pixel(layer, 10, 10, 1, 2, 3, 255);
  pic->push_undo(new c_undo_none);  // any record: the stacks must stay as they are
  // Recording is off although the recorder's own enabled flag reads 1 at the end of this test: the
  // two are separate.
  EXPECT_FALSE(is_recording_enabled(pic.get()));
  ASSERT_NE(pic->recorder, nullptr);
  EXPECT_EQ(pic->recorder->commands.size(), 0);
  const int undo_depth = pic->undo_stack.size(), redo_depth = pic->redo_stack.size();
  UndoData* top = pic->undo_stack.back();
  // Taken as well as the pixel, because repainting the same colours would not show in the pixel
  // check.
  const int changes = layer->get_tile(0, 0)->change_count;

  replay_drawing_log(pic.get());  // command 37100
  replay_drawing_log(nullptr);

  EXPECT_EQ(pic->undo_stack.size(), undo_depth);
  EXPECT_EQ(pic->redo_stack.size(), redo_depth);
  EXPECT_EQ(pic->undo_stack.back(), top);
  EXPECT_EQ(layer->get_tile(0, 0)->change_count, changes);
  unsigned char px[4];
  layer->get_pixel(px, 10, 10);
  EXPECT_EQ(px[0], 1);
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(pic->recorder->enabled, 1);
  EXPECT_EQ(pic->recorder->commands.size(), 0);
}

}  // namespace
}  // namespace paint

// The zoom steps: the default list, scale.txt, and comparisons at 1/10000.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/test_util.h"
#include "app/services/zoom_steps.h"
#include "base/text/string_list.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"

namespace {

using namespace paint;

class ZoomStepsTest : public ::testing::Test {
protected:
  void SetUp() override { test_hooks().program_folder = dir.path(); }
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

TEST_F(ZoomStepsTest, DefaultListComparedAtOneTenThousandth) {
  auto list = load_zoom_list();
  struct zoom_case {
    double x, smaller, larger;
  };
  for (const zoom_case& k : {zoom_case{1, 0.5, 2}, zoom_case{0.125, 0.125, 0.25}, zoom_case{8, 4, 8},
                             zoom_case{0.50004, 0.3333, 1}, zoom_case{0.3, 0.25, 0.3333},
                             zoom_case{100, 8, 100}, zoom_case{0.01, 0.01, 0.125}}) {
    EXPECT_EQ(smaller_zoom(list.get(), k.x), k.smaller) << k.x;
    EXPECT_EQ(larger_zoom(list.get(), k.x), k.larger) << k.x;
  }
  EXPECT_EQ(max_zoom(list.get()), 8.0);
  EXPECT_EQ(min_zoom(list.get()), 0.125);
  // Without an application (or with an empty list) the fixed answers.
  EXPECT_EQ(get_max_zoom(), 8.0);
  EXPECT_EQ(get_min_zoom(), 0.0625);
  EXPECT_EQ(get_larger_zoom(3.0), 3.0);
  c_string_list empty;
  EXPECT_EQ(min_zoom(&empty), 0.0625);
}

TEST_F(ZoomStepsTest, ScaleFileReplacesTheDefaultsAndABadLineFailsWhenReached) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/scale.txt"), "\r\n0.5\r\n1.5\r\n\r\nx\r\n3\r\n\r\n");
  auto list = load_zoom_list();
  EXPECT_EQ(min_zoom(list.get()), 0.5);  // empty lines are skipped
  EXPECT_EQ(max_zoom(list.get()), 3.0);
  EXPECT_EQ(larger_zoom(list.get(), 0.5), 1.5);
  EXPECT_THROW(smaller_zoom(list.get(), 3.0), EConvertError);
  EXPECT_THROW(larger_zoom(list.get(), 2.0), EConvertError);
}

// A step beyond a view's zoom range is held to it: the steps' ends are scales
// a view takes.
TEST_F(ZoomStepsTest, StepsBeyondTheZoomRangeAreHeldToIt) {
  std::filesystem::create_directories(dir.file("config"));
  kvtest::write_file(dir.file("config/scale.txt"), "1e-8\r\n-3\r\n0.5\r\n2\r\n1000000000\r\n");
  auto list = load_zoom_list();
  EXPECT_EQ(min_zoom(list.get()), 0.0625);
  EXPECT_EQ(max_zoom(list.get()), 16.0);
  EXPECT_EQ(larger_zoom(list.get(), 0.0625), 0.5);
  EXPECT_EQ(larger_zoom(list.get(), 2), 16.0);
}

}  // namespace

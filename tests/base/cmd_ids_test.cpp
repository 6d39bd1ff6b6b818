#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "base/ids/cmd_ids.h"

namespace {

using namespace paint;

// Numbers from the shortcut file, scripts and plug-ins name id number + base,
// as long as that is an int.
TEST(CmdIds, OutsideNumbersNameTheirIdWhileItIsAnInt) {
  const struct {
    long long number;
    std::optional<int> id;
  } rows[] = {
      {0, 0x8000},
      {0x205, 0x8205},
      {-0x8000, 0},
      {INT_MAX - 0x8000, INT_MAX},
      {INT_MAX - 0x7FFF, std::nullopt},
      {INT_MAX, std::nullopt},
      {INT_MIN, INT_MIN + 0x8000},
      {INT_MIN - 0x8000LL, INT_MIN},
      {INT_MIN - 0x8001LL, std::nullopt},
      {LLONG_MAX, std::nullopt},
      {LLONG_MIN, std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(cmd::id_from_outside(r.number), r.id) << r.number;
}

}  // namespace

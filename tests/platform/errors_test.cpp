/*
 * Checks that kv_error carries its short text unchanged and that the other errors are catchable as
 * broader types.
 */
#include "platform/core/errors.h"

#include <gtest/gtest.h>

TEST(Errors, ShortTextsAndTypes) {
  try {
    paint::throw_error("nop");
  } catch (const paint::kv_error& e) {
    EXPECT_STREQ(e.what(), "nop");
  }
  EXPECT_THROW(throw EFOpenError("x"), EStreamError);
  EXPECT_THROW(throw paint::kv_bad_alloc(), std::bad_alloc);
}

/*
 * Loads shared objects through the Windows-style loader calls and checks what callers rely on:
 * exports found by name, null for a missing one, path separators normalised before loading, and
 * failures that return null or FALSE. The handle from a load goes to GetProcAddress, the result is
 * cast to the matching function type, and FreeLibrary comes last, since the pointers are good only
 * while the library is loaded.
 */
#include "platform/core/library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/core/blend_plugin.h"
#include "platform/core/debug.h"

namespace {

// The fake plug-in's mode 0 darkens: d' = d + (min(d, s) - d) * a / 255.
int darken(int d, int s, int a) { return d + ((d < s ? d : s) - d) * a / 255; }

TEST(Library, LoadsSharedObjectAndFindsExportsByName) {
  HMODULE h = LoadLibrary(KV_FAKE_BLEND);
  ASSERT_NE(h, nullptr);
  auto count = reinterpret_cast<get_blend_func_count_fn>(GetProcAddress(h, "get_blend_func_count"));
  auto key = reinterpret_cast<get_blend_func_key_fn>(GetProcAddress(h, "get_blend_func_key"));
  auto name = reinterpret_cast<get_blend_func_name_fn>(GetProcAddress(h, "get_blend_func_name"));
  auto blend_run = reinterpret_cast<blend_fn>(GetProcAddress(h, "blend"));
  auto merge_run = reinterpret_cast<merge_fn>(GetProcAddress(h, "merge"));
  // The pointers are called below, so a missing export has to end the test here.
  ASSERT_TRUE(count && key && name && blend_run && merge_run);
  EXPECT_EQ(GetProcAddress(h, "no_such_export"), nullptr);

  ASSERT_EQ(count(), 2);
  EXPECT_STREQ(key(0), "ab");
  EXPECT_STREQ(name(0), "fake darken");
  EXPECT_STREQ(key(1), "fake lighten");

  // Two BGRA pixels with coverage in a separate run (step 1).
  uint8_t dst[8] = {200, 10, 100, 255, 50, 60, 70, 255};
  const uint8_t src[8] = {100, 90, 100, 255, 0, 0, 0, 255};
  const uint8_t alpha[2] = {255, 128};
  EXPECT_EQ(blend_run(dst, src, alpha, 4, 1, 3, 2, 0), 1);
  // Blue of the first pixel: min(200, 100) is 100 and coverage 255 takes it all the way there. In
  // the second pixel, at coverage 128, 50 - 6400 / 255 gives 25, and 60 and 70 give 30 and 35.
  const uint8_t want[8] = {100, 10, 100, 255, uint8_t(darken(50, 0, 128)), uint8_t(darken(60, 0, 128)),
                           uint8_t(darken(70, 0, 128)), 255};
  EXPECT_EQ(std::memcmp(dst, want, 8), 0);
  EXPECT_EQ(FreeLibrary(h), TRUE);
}

TEST(Library, LibraryWithoutMergeAndNormalisedPaths) {
  // The path goes through the normaliser: "\" and doubled separators.
  std::string path = KV_FAKE_BLEND_NOMERGE;
  const std::size_t slash = path.rfind('/');
  path = path.substr(0, slash) + "\\\\" + path.substr(slash + 1);
  HMODULE h = LoadLibraryEx(path.c_str(), nullptr, 0);
  ASSERT_NE(h, nullptr) << path;
  EXPECT_NE(GetProcAddress(h, "blend"), nullptr);
  EXPECT_EQ(GetProcAddress(h, "merge"), nullptr);
  // Ordinals mean nothing for shared objects.
  EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(1)), nullptr);
  FreeLibrary(h);
}

TEST(Library, FailuresAreQuietAndReported) {
  // In place before the first load, since it captures lines only while it lives.
  paint::debug_capture log;
  EXPECT_EQ(LoadLibrary("/no/such/folder/kv_missing.so"), nullptr);
  EXPECT_TRUE(log.contains("LoadLibrary: ")) << "the loader's reason goes to the debug sink";
  EXPECT_EQ(LoadLibrary(""), nullptr);
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  EXPECT_EQ(FreeLibrary(nullptr), FALSE);
  EXPECT_EQ(GetProcAddress(nullptr, "blend"), nullptr);
  EXPECT_STREQ(kLibExt, ".so");
}

TEST(Library, ErrorModeIsKeptAndReturned) {
  const UINT before = SetErrorMode(SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
  // The second call puts the old mode back and, in the same step, returns the one set above.
  EXPECT_EQ(SetErrorMode(before), SEM_NOOPENFILEERRORBOX | SEM_FAILCRITICALERRORS);
}

}  // namespace

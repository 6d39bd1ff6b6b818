// How many recent files the program keeps and the File menu offers: the main
// settings' "r010253" (10 when unset), held to 0 … 20, the range of the
// preferences dialog's slider. The menu makes one item per count and the
// list is cut to it at exit, so a stored count beyond the slider is never
// taken as it stands.
#pragma once

namespace paint {

inline constexpr const char* kRecentLimitKey = "r010253";
inline constexpr int kRecentLimitDefault = 10;
inline constexpr int kRecentLimitMax = 20;

// The limit from the main settings store; the default without one.
int get_recent_limit();
// Stores the limit (held the same way); nothing without a main settings store.
void set_recent_limit(int limit);

}  // namespace paint

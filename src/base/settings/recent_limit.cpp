/*
 * Holds the count on both ways: setting 50 stores 20, setting -3 stores 0, and reading applies the
 * same range.
 */
#include "base/settings/recent_limit.h"

#include <algorithm>

#include "base/settings/tool_params.h"

namespace paint {

int get_recent_limit() {
  return config_get_int_in(get_config_file(), kRecentLimitKey, kRecentLimitDefault, 0, kRecentLimitMax);
}

void set_recent_limit(int limit) {
  config_set_int(get_config_file(), kRecentLimitKey, std::clamp(limit, 0, kRecentLimitMax));
}

}  // namespace paint

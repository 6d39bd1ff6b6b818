// The value types scripts pass by value. Each is a plain record whose fields
// the engine reads at these positions, so their layout must not change.
#pragma once

#include <cstdint>
#include <string>

namespace paint::kas {

struct kv_image { std::int32_t id; };
struct kv_layer { std::int32_t id; };
struct kv_canvas { std::int32_t id; };
struct kv_point { double x, y; };
struct kv_rgb { std::int32_t r, g, b; };
struct kv_hsv { std::int32_t h, s, v; };
struct kv_time { std::int32_t year, month, day, hour, minute, second; };
struct kv_size { std::int32_t width, height; };

// The local date and time now.
kv_time get_current_time();
// Year − 2000, then month, day, "_", hour and minute as two digits each:
// 9 March 2026 14:05 gives "260309_1405".
std::string time_string1(const kv_time& t);

}  // namespace paint::kas

/*
 * Holds the descriptor tables, the numeric ranges, and the check and clamp built on them. The
 * check and the clamp both walk the numeric descriptors and pass each entry through held, so the
 * check accepts exactly the values that the clamp would leave as they are. Both index the caller's
 * array by parameter id, so it must reach id 61, the highest one described.
 */
#include "brush/brush_param.h"

#include <algorithm>
#include <cmath>

namespace paint {

const std::vector<c_brush_param_info>& brush_param_infos() {
  // Built on the first call and shared afterwards. The add calls switch kinds back and forth
  // because the order of the entries matters to callers, so entries can't be regrouped by kind.
  static const std::vector<c_brush_param_info> infos = [] {
    std::vector<c_brush_param_info> v;
    auto add = [&v](uint8_t kind, std::initializer_list<int16_t> ids) {
      for (int16_t id : ids) v.push_back({kind, id});
    };
    add(brush_kind_unsigned, {2, 48, 6, 4, 13, 52, 53, 54, 55, 5, 14});
    add(brush_kind_signed, {49, 50, 51, 18, 17, 16, 12});
    add(brush_kind_real, {3});
    add(brush_kind_signed, {21, 22, 23});
    add(brush_kind_real, {24});
    add(brush_kind_signed, {25});
    add(brush_kind_real, {31, 28, 26, 27, 29});
    add(brush_kind_signed, {30, 33});
    add(brush_kind_real, {32});
    add(brush_kind_signed, {34});
    add(brush_kind_real, {35, 36, 37});
    add(brush_kind_signed, {38});
    add(brush_kind_real, {60, 61});
    add(brush_kind_signed, {39, 40, 41, 42, 43, 44, 45, 46});
    add(brush_kind_real, {56, 57, 58, 59});
    return v;
  }();
  return infos;
}

const std::vector<c_brush_param_info_s>& brush_string_param_infos() {
  static const std::vector<c_brush_param_info_s> infos = {{201}, {202}, {203}, {204}, {205}};
  return infos;
}

// On false, lo and hi keep what the caller put there; held relies on this for its fallback of 0.
bool brush_param_range(int id, double& lo, double& hi) {
  struct range {
    int16_t id;
    double lo, hi;
  };
  // Bounds are whole and non-negative, so the casts to integer kinds in held are exact.
  static const range ranges[] = {
      {2, 0, 256},  {3, 2, 512},  {4, 0, 256},  {5, 0, 256},   {6, 0, 256},  {12, 0, 1},   {13, 0, 256},
      {14, 0, 256}, {16, 1, 15},  {17, 0, 4},   {18, 0, 256},  {21, 0, 2},   {23, 0, 1},   {24, 0, 50},
      {25, 0, 4},   {26, 0, 100}, {27, 0, 360}, {28, 0, 100},  {29, 0, 100}, {30, 0, 1},   {31, 0, 360},
      {32, 0, 360}, {33, 0, 1},   {34, 0, 1},   {35, 0, 200},  {36, 0, 1},   {37, 1, 100}, {38, 0, 256},
      {39, 0, 1},   {40, 0, 1},   {41, 0, 1},   {42, 0, 1},    {43, 0, 1},   {44, 1, 10},  {45, 0, 8},
      {46, 0, 1},   {48, 0, 256}, {49, 0, 256}, {50, 0, 1024}, {51, 0, 256}, {52, 0, 256}, {53, 0, 180},
      {54, 0, 255}, {55, 0, 255}, {60, 0, 256}, {61, 0, 256},
  };
  for (const range& r : ranges)
    if (r.id == id) {
      lo = r.lo;
      hi = r.hi;
      return true;
    }
  return false;
}

namespace {

// The value held to the parameter's range, by its kind.
c_brush_param held(const c_brush_param_info& info, c_brush_param e) {
  double lo = 0, hi = 0;
  const bool ranged = brush_param_range(info.id, lo, hi);
  if (info.kind == brush_kind_real) {
    // This must come before the clamp, since NaN would pass through it. Infinity also goes to the
    // low end: for id 3 it gives 2, not 512. Without a range, as for id 56, lo is still 0.
    if (!std::isfinite(e.value_f64)) e.value_f64 = lo;
    if (ranged) e.value_f64 = std::clamp(e.value_f64, lo, hi);
  } else if (ranged && info.kind == brush_kind_unsigned) {
    e.value_u32 = std::clamp(e.value_u32, uint32_t(lo), uint32_t(hi));
  } else if (ranged) {
    // Compared as signed, so a negative value goes to the low end: -5 for id 16 becomes 1.
    e.value_i32 = std::clamp(e.value_i32, int32_t(lo), int32_t(hi));
  }
  return e;
}

// Compares just the field that the kind reads; the other two may differ.
bool same(const c_brush_param_info& info, const c_brush_param& a, const c_brush_param& b) {
  if (info.kind == brush_kind_real) return a.value_f64 == b.value_f64;
  if (info.kind == brush_kind_unsigned) return a.value_u32 == b.value_u32;
  return a.value_i32 == b.value_i32;
}

}  // namespace

bool brush_params_in_range(const c_brush_param* params) {
  for (const c_brush_param_info& info : brush_param_infos())
    if (!same(info, held(info, params[info.id]), params[info.id])) return false;
  return true;
}

void hold_brush_params_in_range(c_brush_param* params) {
  for (const c_brush_param_info& info : brush_param_infos()) params[info.id] = held(info, params[info.id]);
}

}  // namespace paint

#include "brush/brush_param.h"

namespace paint {

const std::vector<c_brush_param_info>& brush_param_infos() {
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

}  // namespace paint

#include "picture/blend_funcs.h"

#include "base/services.h"

namespace paint {

c_blend_func_data* c_blend_funcs::find_by_name(const std::string& name) const {
  for (const auto& record : records)
    if (record->name == name) return record.get();
  return nullptr;
}

c_blend_func_data* find_blend_func_by_name(const std::string& name) {
  c_services* services = get_services();
  c_blend_funcs* funcs = services ? services->find<c_blend_funcs>() : nullptr;
  return funcs ? funcs->find_by_name(name) : nullptr;
}

}  // namespace paint

#include "tools/pen/pen_params.h"

#include "base/config_file.h"
#include "base/tool_params.h"

namespace paint {

namespace {

int default_of(int id) {
  switch (id) {
    case kParamTabletCoordinates: return 1;
    case kParamCorrectionPullBack: return 15;
    default: return 0;
  }
}

}  // namespace

int pen_param(int id) { return config_get_int(get_config_file(), tool_param_key(id), default_of(id)); }

}  // namespace paint

// The application's answers to the hosts the lower libraries declare: the
// picture's paint environment, the views' host, the tool state's host and the
// window framework's host. The application object adds them to the services
// at start-up, in its order (see publish_app).
#pragma once

#include <memory>

#include "picture/ports/paint_env.h"
#include "sgui/sgui_host.h"
#include "tools/tool_host.h"
#include "view/view_host.h"

namespace paint {

std::unique_ptr<c_paint_env> make_app_paint_env();
std::unique_ptr<c_view_host> make_app_view_host();
std::unique_ptr<c_tool_host> make_app_tool_host();
std::unique_ptr<c_sgui_host> make_app_sgui_host();

}  // namespace paint

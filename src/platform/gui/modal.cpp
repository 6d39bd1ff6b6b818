#include "platform/gui/modal.h"

namespace paint {

namespace {

int g_modal_depth = 0;

}  // namespace

modal_scope::modal_scope() { ++g_modal_depth; }

modal_scope::~modal_scope() { --g_modal_depth; }

bool modal_running() { return g_modal_depth > 0; }

}  // namespace paint

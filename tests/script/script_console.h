// The script console of the running program, as a test reads it.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "script/script_form.h"

namespace kvtest {

// The console window, once made.
inline paint::kas::TScriptForm* script_console() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* f = dynamic_cast<paint::kas::TScriptForm*>(Screen->Forms(i))) return f;
  return nullptr;
}

// Its output lines, none before it is made.
inline std::vector<std::string> script_console_lines() {
  std::vector<std::string> out;
  if (paint::kas::TScriptForm* f = script_console())
    for (int i = 0; i < f->output_memo->Lines()->Count(); ++i) out.push_back(f->output_memo->Lines()->Strings(i));
  return out;
}

}  // namespace kvtest

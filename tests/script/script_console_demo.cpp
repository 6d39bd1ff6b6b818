// The script console under a real X server: the window with a short script in
// its memo, for a look at a run made by clicking "実行" from outside (an XTest
// pointer). Prints "ready" once shown and closes after the given milliseconds.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "script/script_form.h"
#include "script/script_host.h"

namespace {

using namespace paint::kas;

// The console window placed at the screen's corner, so a click can find its
// button.
class corner_console : public c_script_console {
public:
  explicit corner_console(n_angel_script& host) : form(std::make_unique<TScriptForm>(nullptr, host)) {
    form->SetBounds(0, 0, 640, 420);
  }
  void add_line(const std::string& text) override { form->add_line(text); }
  void show() override {
    form->Show();
    form->BringToFront();
  }
  std::unique_ptr<TScriptForm> form;
};

const char* const kDemoScript =
    "// squares and a greeting\n"
    "for (int i = 1; i <= 5; ++i)\n"
    "  puts(\"square of \" + to_s(i) + \" = \", i * i);\n"
    "puts(\"half: \" + to_s(1.0 / 2));\n"
    "puts(\"testf: \" + to_s(testf(3)));\n";

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 4000;
  Application->Initialize();
  corner_console* console = nullptr;
  n_angel_script host([&](n_angel_script& h) {
    auto c = std::make_unique<corner_console>(h);
    console = c.get();
    return c;
  });
  host.show_script_window();
  console->form->script_memo->SetText(kDemoScript);

  TTimer ready(nullptr);
  ready.SetInterval(500);
  ready.OnTimer = [&](TObject*) {
    ready.SetEnabled(false);
    std::puts("ready");
    std::fflush(stdout);
  };
  TTimer quit(nullptr);
  quit.SetInterval(unsigned(ms));
  quit.OnTimer = [&](TObject*) { Application->Terminate(); };
  Application->Run();
  return 0;
}

// Shows the demo form under a real X server, plays a few inputs into it and
// saves a screenshot of the form (run under Xvfb; not run by the tests).
//   vcl_demo out.png
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

#include "demo_form.h"
#include "platform/gui/vcl/vcl_internal.h"

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "vcl_demo.png";
  Application->Initialize();
  Application->Title = "VCL demo";
  auto* f = new kvtest::demo_form(Application);
  f->Show();
  int step = 0;
  TTimer script(nullptr);
  script.SetInterval(100);
  script.OnTimer = [&](TObject*) {
    switch (++step) {
      case 2:
        f->tools[2]->Click();
        break;
      case 3:
        f->blend->SetItemIndex(2);
        f->SetInk(clGreen, "green");
        break;
      case 12: {
        RECT r;
        GetWindowRect(f->Handle(), &r);
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, r.left, r.top, r.right - r.left,
                                                                    r.bottom - r.top);
        bool ok = shot.save(out, "PNG");
        std::printf("%s %s\n", ok ? "saved" : "could not save", out);
        Application->Terminate();
        break;
      }
      default:
        break;
    }
  };
  Application->Run();
  delete f;
  return 0;
}

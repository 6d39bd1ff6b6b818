#include "sgui/dialogs/name_forms.h"

#include <memory>

#include "picture/pic.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/tiles/alpha_channel.h"
#include "sgui/dialogs/form_objects.h"

namespace sgui {

namespace {

// Offers the name, shows the form with OK and Cancel on Enter and Esc, and
// takes the field back on 1.
template <class Builder>
int run_name_form(c_gene_form& dialog, const std::string& current, std::string& name) {
  auto b = std::make_unique<Builder>();
  b->name_edit->SetText(current);
  b->ok_button->Default = true;
  b->cancel_button->Cancel = true;
  const int result = dialog.show_modal(b->form);
  if (result == 1) name = b->name_edit->Text();
  return result;
}

}  // namespace

int c_layer_option_form::run(paint::Layer* layer) {
  if (!layer) return 2;
  return run_name_form<TLayerOptionFormObject>(*this, paint::get_layer_name(layer), name);
}

int c_channel_option_form::run(paint::AlphaChannel* channel) {
  if (!channel) return 2;
  return run_name_form<TChannelOptionFormObject>(*this, channel->name, name);
}

}  // namespace sgui

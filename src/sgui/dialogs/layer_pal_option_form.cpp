/*
 * Shows one layer panel's thumbnail size on a slider and, when the form closes with OK, stores the
 * chosen size under the key made from the panel's prefix.
 */
#include "sgui/dialogs/layer_pal_option_form.h"

#include <memory>

#include "base/settings/layout_config.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/widgets/slider.h"

namespace sgui {

int c_layer_pal_option_form::run(const std::string& prefix) {
  auto b = std::make_unique<TLayerPalOptionFormObject>();
  paint::c_layout_config* store = paint::get_layout_config_file();
  const std::string key = layer_thumbnail_size_key(prefix);
  TKVSlider* s = b->size_slider;
  s->SetCaption("サムネイルサイズ");
  s->SetRange(kLayerThumbnailMin, kLayerThumbnailMax);
  s->steps = 1;
  s->SetValue(layer_thumbnail_size(prefix));
  b->ok_button->Default = true;
  b->cancel_button->Cancel = true;
  const int result = show_modal(b->form);
  // The slider is read while the builder still holds the form; a cancelled dialog leaves the
  // stored size as it was.
  if (result == 1 && store) store->set_int(key, int(s->value));
  return result;
}

}  // namespace sgui

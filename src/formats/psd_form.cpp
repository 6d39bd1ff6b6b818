#include "formats/psd_form.h"

#include "base/debug_log.h"
#include "base/services.h"

namespace paint {

namespace {

c_progress_ui* progress_ui() {
  c_services* services = get_services();
  return services ? services->find<c_progress_ui>() : nullptr;
}

}  // namespace

PsdForm::PsdForm() {
  if (c_progress_ui* ui = progress_ui()) view_ = ui->create_progress_view();
}

PsdForm::~PsdForm() = default;

void PsdForm::set_caption(const std::string& text) {
  caption_ = text;
  if (view_) view_->set_caption(text);
}

void PsdForm::set_label(const std::string& text) {
  label_ = text;
  if (view_) view_->set_label(text);
}

void PsdForm::set_min(int value) {
  min_ = value;
  if (view_) view_->set_range(min_, max_);
}

void PsdForm::set_max(int value) {
  max_ = value;
  if (view_) view_->set_range(min_, max_);
}

void PsdForm::set_position(int value) {
  position_ = value;
  if (view_) view_->set_position(value);
}

void PsdForm::repaint() {
  if (view_) view_->repaint(0);
}

void PsdForm::repaint_label() {
  if (view_) view_->repaint(1);
}

void PsdForm::repaint_bar() {
  if (view_) view_->repaint(2);
}

void show_file_message(const std::string& text, const std::string& caption) {
  if (c_progress_ui* ui = progress_ui())
    ui->message_box(text, caption);
  else
    dputs(caption + ": " + text);
}

}  // namespace paint

#include "formats/psd_form.h"

#include <algorithm>

#include "base/debug_log.h"
#include "base/services.h"
#include "platform/core/clock.h"

namespace paint {

namespace {

c_progress_ui* progress_ui() {
  c_services* services = get_services();
  return services ? services->find<c_progress_ui>() : nullptr;
}

}  // namespace

// How often a reader's window gets to handle its input: a click on Cancel is
// answered within this, and the checks cost nothing that shows.
constexpr uint32_t check_interval_ms = 40;

PsdForm::PsdForm() {
  if (c_progress_ui* ui = progress_ui()) view_ = ui->create_progress_view(false);
}

PsdForm::PsdForm(reading_t, int show_after_ms)
    : reading_(true), started_(timeGetTime()), show_after_(uint32_t(std::max(show_after_ms, 0))) {
  last_check_ = started_;
  if (show_after_ == 0)
    show();
  else
    pending_ = progress_ui() != nullptr;
}

void PsdForm::show() {
  pending_ = false;
  c_progress_ui* ui = progress_ui();
  if (!ui) return;
  view_ = ui->create_progress_view(reading_);
  if (!view_) return;
  if (!caption_.empty()) view_->set_caption(caption_);
  view_->set_label(label_);
  view_->set_range(min_, max_);
  view_->set_position(position_);
  view_->repaint(0);
}

void PsdForm::check_cancel() {
  if (!reading_ || (!view_ && !pending_)) return;
  if (timeGetTime() - last_check_ < check_interval_ms) return;
  check_cancel_now();
}

void PsdForm::check_cancel_now() {
  if (!reading_ || (!view_ && !pending_)) return;
  const uint32_t now = timeGetTime();
  last_check_ = now;
  if (pending_ && now - started_ >= show_after_) show();
  if (view_ && view_->cancel_requested()) {
    // The window goes at once: letting go of what was read (a large
    // picture's memory) comes after, and may take a while.
    view_.reset();
    throw c_open_cancelled();
  }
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

// A progress UI for file tests: no progress view, and every message the file
// code shows appended to a log the test reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/psd_form.h"

namespace doctest {

class message_log_ui : public paint::c_progress_ui {
public:
  explicit message_log_ui(std::vector<std::string>* log) : log_(log) {}
  std::unique_ptr<paint::c_progress_view> create_progress_view(bool) override { return nullptr; }
  void message_box(const std::string& text, const std::string&) override { log_->push_back(text); }

private:
  std::vector<std::string>* log_;
};

}  // namespace doctest

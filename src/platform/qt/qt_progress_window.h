// The export's progress on Qt 6 Widgets: a window of its own, not modal, so that the viewer
// stays usable while an export runs; its Cancel button calls onCancel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

class QProgressDialog;
class QWidget;

namespace vrd::platform {

class QtProgressWindow : public ProgressWindow {
 public:
  // The dialog belongs to `parent` (the main window), whose keys it takes too.
  explicit QtProgressWindow(QWidget* parent);
  ~QtProgressWindow() override;
  void Show(const std::string& title) override;
  void SetProgress(std::int64_t done, std::int64_t total, const std::string& text) override;
  void Hide() override;
  bool Visible() const override;
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  QProgressDialog* dialog_ = nullptr;
};

}  // namespace vrd::platform

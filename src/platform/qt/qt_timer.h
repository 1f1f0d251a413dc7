// A timer on Qt: a precise QTimer that calls onTimeout.
#pragma once

#include <QTimer>

#include "platform/platform.h"

namespace vrd::platform {

class QtTimer : public Timer {
 public:
  QtTimer();
  void Start(int intervalMs) override;
  void SetInterval(int intervalMs) override;
  void Stop() override { timer_.stop(); }
  bool Active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace vrd::platform

// The timer on Qt; see qt_timer.h.
#include "platform/qt/qt_timer.h"

namespace vrd::platform {

QtTimer::QtTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (onTimeout) {
      onTimeout();
    }
  });
}

void QtTimer::Start(int intervalMs) {
  timer_.start(intervalMs);
}
void QtTimer::SetInterval(int intervalMs) {
  timer_.setInterval(intervalMs);
}

}  // namespace vrd::platform

// The workers on Qt: each piece of work on a thread of its own; tasks posted to the user's
// thread's event loop; the platform waits for every piece of work before it goes.
#pragma once

#include <QObject>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/platform.h"

namespace vrd::platform {

class QtWorkers : public Workers {
 public:
  QtWorkers();
  ~QtWorkers() override;  // waits for the work of every job
  void Start(std::function<void()> work) override;
  void Post(std::function<void()> task) override;
  void WaitForAll() override;

 private:
  // Lives on the user's thread: tasks are posted to it while `alive_`, under the lock. The
  // destructor clears `alive_` and destroys it before the wait, so that no task runs once the
  // platform is going (events posted before are dropped with it).
  std::unique_ptr<QObject> receiver_;
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  bool alive_ = true;
};

}  // namespace vrd::platform

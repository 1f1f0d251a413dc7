// The workers on Qt: each job's work on a thread of its own, its `done` posted to the user's
// thread's event loop; the platform waits for the work of every job before it goes.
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
  void Run(std::function<void()> work, std::function<void()> done) override;
  void WaitForAll() override;

 private:
  // Lives on the user's thread: `done` is posted to it while `alive_`, under the lock. The
  // destructor clears `alive_` and destroys it before the wait, so that no `done` runs once the
  // platform is going (events posted before are dropped with it).
  std::unique_ptr<QObject> receiver_;
  std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;
  bool alive_ = true;
};

}  // namespace vrd::platform

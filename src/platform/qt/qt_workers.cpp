// The workers on Qt; see qt_workers.h.
#include "platform/qt/qt_workers.h"

#include <QMetaObject>
#include <exception>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>

#include "core/parallel.h"

namespace vrd::platform {

QtWorkers::QtWorkers() : receiver_(std::make_unique<QObject>()) {}

QtWorkers::~QtWorkers() {
  {
    const std::lock_guard lock(mutex_);
    alive_ = false;
  }
  receiver_.reset();
  WaitForAll();
}

void QtWorkers::Run(std::function<void()> work, std::function<void()> done) {
  {
    const std::lock_guard lock(mutex_);
    ++running_;
  }
  auto job = [this, work = std::move(work), done = std::move(done)]() mutable {
    try {
      if (work) {
        work();
      }
    } catch (const std::exception& e) {
      // A job keeps its own errors for its `done`; one that escapes is a fault of ours.
      std::cerr << "vrdview2: internal error in a worker: " << e.what() << std::endl;
    }
    const std::lock_guard lock(mutex_);
    if (done && alive_) {
      QMetaObject::invokeMethod(receiver_.get(), std::move(done), Qt::QueuedConnection);
    }
    if (--running_ == 0) {
      idle_.notify_all();
    }
  };
  // Shared, so that the job is still here when no thread can be had.
  auto shared = std::make_shared<decltype(job)>(std::move(job));
  try {
    std::thread([shared] {
      RunInBackground();
      (*shared)();
    }).detach();
  } catch (const std::system_error&) {
    (*shared)();  // no thread to be had: the work runs here, its `done` still from the event loop
  }
}

void QtWorkers::WaitForAll() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace vrd::platform

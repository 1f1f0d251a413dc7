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

void QtWorkers::Start(std::function<void()> work) {
  {
    const std::lock_guard lock(mutex_);
    ++running_;
  }
  auto job = [this, work = std::move(work)]() mutable {
    try {
      work();
    } catch (const std::exception& e) {
      // A job keeps its own errors for the user's thread; one that escapes is a fault of ours.
      std::cerr << "vrdview2: internal error in a worker: " << e.what() << std::endl;
    }
    const std::lock_guard lock(mutex_);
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
    // No thread to be had: the work runs here, what it posts still from the event loop.
    (*shared)();
  }
}

void QtWorkers::Post(std::function<void()> task) {
  const std::lock_guard lock(mutex_);
  if (alive_) {
    QMetaObject::invokeMethod(receiver_.get(), std::move(task), Qt::QueuedConnection);
  }
}

void QtWorkers::WaitForAll() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace vrd::platform

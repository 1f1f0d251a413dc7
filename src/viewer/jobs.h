// Background work, one mechanism for every kind of it: a job runs on a worker, can be cancelled,
// sends news (progress, a row made) to the user's thread as it goes and hands its result over
// there once done. Each kind of job has a slot, and the newest job of a kind replaces an older
// one: a job that was replaced or cancelled says nothing more to the user's thread, its news and
// its result are dropped.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace vrd {

// A job without news.
struct NoNews {};

// What a job's work sees of its job, on its worker.
template <class News>
class JobContext {
 public:
  // Set once the job is no longer wanted: long work looks at it between blocks and stops.
  const std::atomic<bool>& Cancel() const { return state_->Cancel; }
  bool Cancelled() const { return state_->Cancel.load(); }
  // Sends `news` to the user's thread, where the job's OnNews receives it with the news sent
  // since (in order). With `latestOnly` news not yet delivered is replaced (progress, of which
  // only the newest matters).
  void Tell(News news, bool latestOnly = false) { state_->Tell(std::move(news), latestOnly); }

 private:
  template <class R, class N>
  friend class JobSlot;
  struct State;
  explicit JobContext(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

template <class News>
struct JobContext<News>::State {
  platform::Workers* Workers = nullptr;
  std::atomic<bool> Cancel{false};
  std::mutex Lock;                // guards Queue and Posted
  std::vector<News> Queue;        // news sent, not yet delivered
  bool Posted = false;            // a delivery is on its way to the user's thread
  std::function<void()> Deliver;  // posted to the user's thread: hands the queue over

  void Tell(News news, bool latestOnly) {
    std::function<void()> post;
    {
      const std::lock_guard lock(Lock);
      if (latestOnly && !Queue.empty()) {
        Queue.back() = std::move(news);
      } else {
        Queue.push_back(std::move(news));
      }
      if (!Posted) {
        Posted = true;
        post = Deliver;
      }
    }
    if (post) {
      Workers->Post(std::move(post));
    }
  }

  std::vector<News> Take() {
    const std::lock_guard lock(Lock);
    Posted = false;
    return std::exchange(Queue, {});
  }
};

// The slot of one kind of job: at most one job of the kind is current. Lives on the user's
// thread, as do the callbacks it calls.
template <class Result, class News = NoNews>
class JobSlot {
 public:
  using Work = std::function<Result(JobContext<News>& job)>;
  // On the user's thread: the news sent since the last delivery, in order.
  using OnNews = std::function<void(std::vector<News>& news)>;
  // On the user's thread: the result, or the error the work ended with (never Cancelled).
  using OnDone = std::function<void(Result& result)>;
  using OnError = std::function<void(std::exception_ptr error)>;

  JobSlot() = default;
  ~JobSlot() { Cancel(); }
  JobSlot(const JobSlot&) = delete;
  JobSlot& operator=(const JobSlot&) = delete;

  // Starts `work` on a worker of `workers`, cancelling the job the slot held. The callbacks run on
  // the user's thread while the job is current; the work may run on, and its result is dropped.
  void Start(platform::Workers& workers, Work work, OnNews onNews, OnDone onDone, OnError onError) {
    Cancel();
    auto state = std::make_shared<State>();
    state->Workers = &workers;
    current_ = state;
    // The slot is reached through `self`, which the slot clears when it goes: a delivery that
    // comes after the slot is gone finds nothing to deliver to.
    const std::weak_ptr<JobSlot*> self = self_;
    const std::weak_ptr<State> weak = state;
    state->Deliver = [self, weak, onNews] {
      const auto slot = self.lock();
      const auto s = weak.lock();
      if (slot && s && (*slot)->current_ == s) {
        std::vector<News> news = s->Take();
        if (onNews && !news.empty()) {
          onNews(news);
        }
      }
    };
    workers.Start([state, self, work = std::move(work), onNews, onDone, onError]() mutable {
      JobContext<News> context(state);
      auto outcome = std::make_shared<Outcome>();
      try {
        outcome->Value = std::make_unique<Result>(work(context));
      } catch (const Cancelled&) {
        return;  // no longer wanted: nothing to tell
      } catch (...) {
        outcome->Error = std::current_exception();
      }
      state->Workers->Post([state, self, outcome, onNews, onDone, onError] {
        const auto slot = self.lock();
        if (!slot || (*slot)->current_ != state) {
          return;  // replaced, cancelled, or the slot is gone
        }
        // News sent before the end is delivered first.
        std::vector<News> news = state->Take();
        if (onNews && !news.empty()) {
          onNews(news);
        }
        (*slot)->current_.reset();
        if (outcome->Error) {
          if (onError) {
            onError(outcome->Error);
          }
        } else if (onDone) {
          onDone(*outcome->Value);
        }
      });
    });
  }

  // Stops the current job: it is told to stop, and nothing more of it reaches the user's thread.
  void Cancel() {
    if (current_) {
      current_->Cancel.store(true);
      current_.reset();
    }
  }

  // A job of the slot is under way (started, its result not yet handed over).
  bool Running() const { return current_ != nullptr; }

 private:
  using State = typename JobContext<News>::State;
  struct Outcome {
    std::unique_ptr<Result> Value;
    std::exception_ptr Error;
  };
  std::shared_ptr<State> current_;
  std::shared_ptr<JobSlot*> self_ = std::make_shared<JobSlot*>(this);
};

}  // namespace vrd

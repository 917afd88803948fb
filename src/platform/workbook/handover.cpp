#include "platform/workbook/handover.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/text/heartbeat.h"
#include "platform/text/memory.h"
#include "platform/workbook/internal.h"

namespace tavo::workbook {

namespace {
// How far the save this thread waits for is, in thousandths; -1 while it waits for none.
thread_local int savePermille = -1;
}  // namespace

// Told at the beats of the thread's heartbeat: the one chain of listeners a thread's long work has.
SaveProgressListener::SaveProgressListener(std::function<void(int)> onProgress)
    : onProgress_(std::move(onProgress)), beat_([this] {
        if (savePermille >= 0 && savePermille != told_ && onProgress_) onProgress_(told_ = savePermille);
      }) {}

SaveProgressListener::~SaveProgressListener() = default;

FillAndSaveProgress::FillAndSaveProgress(std::function<void(int, int)> report)
    : report_(std::move(report)), saving_([this](int permille) {
        tell(kFillSteps + (kSteps - kFillSteps) * std::clamp(permille, 0, 1000) / 1000);
      }) {}

void FillAndSaveProgress::fill(int done, int total) {
  if (total > 0) tell(int(qint64(kFillSteps) * std::clamp(done, 0, total) / total));
}

void FillAndSaveProgress::tell(int step) {
  if (step < told_) return;
  told_ = step;
  if (report_) report_(step, kSteps);
}

namespace detail {

void SaveMeter::reach(int permille) {
  permille = std::clamp(permille, 0, kWhole - 1);
  int was = permille_.load(std::memory_order_relaxed);
  while (was < permille && !permille_.compare_exchange_weak(was, permille, std::memory_order_relaxed)) {
  }
}

void SaveMeter::reach(int from, int to, double done, double total) {
  reach(from + int(double(to - from) * std::clamp(total > 0 ? done / total : 1.0, 0.0, 1.0)));
}

void runWhileBeating(SaveMeter& meter, const std::function<void()>& work) {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;
  // Told to this thread's listeners at its beats; the next save starts from nothing again.
  struct Told {
    ~Told() { savePermille = -1; }
  } told;
  {
    // Joined however this thread leaves the wait, also when a listener throws: the work uses what lives here.
    const std::jthread worker([&] {
      ::pthread_setname_np(::pthread_self(), "tavo3-save");
      try {
        work();
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard guard(lock);
      done = true;
      finished.notify_all();
    });
    // Short waits: the busy box checks its clock at every beat and is painted on time from here.
    using namespace std::chrono_literals;
    for (;;) {
      {
        std::unique_lock guard(lock);
        if (finished.wait_for(guard, 20ms, [&] { return done; })) break;
      }
      savePermille = meter.permille();
      text::heartbeat();
    }
  }
  if (failure) std::rethrow_exception(failure);
  savePermille = SaveMeter::kWhole;
  text::heartbeat();
}

namespace {

// One thread for every release, kept for the program's run and never ended: what is still queued when
// the program exits goes back to the system with the process.
class Releaser {
 public:
  static Releaser& instance() {
    static Releaser& releaser = *new Releaser;
    return releaser;
  }

  void add(std::unique_ptr<Book> book, bool returnMemory) {
    {
      const std::lock_guard guard(lock_);
      queue_.push_back({std::move(book), returnMemory});
      ++pending_;
    }
    wake_.notify_all();
  }

  // Beats while it waits: freeing a large workbook takes a while.
  void wait() {
    using namespace std::chrono_literals;
    std::unique_lock guard(lock_);
    while (!idle_.wait_for(guard, 20ms, [&] { return pending_ == 0; })) {
      guard.unlock();
      text::heartbeat();
      guard.lock();
    }
  }

 private:
  struct Release {
    std::unique_ptr<Book> book;
    bool returnMemory;
  };

  Releaser() {
    std::thread([this] {
      ::pthread_setname_np(::pthread_self(), "tavo3-free");
      serve();
    }).detach();
  }

  void serve() {
    for (;;) {
      Release next;
      {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [&] { return !queue_.empty(); });
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next.book.reset();
      if (next.returnMemory) text::returnFreeMemory();
      {
        const std::lock_guard guard(lock_);
        --pending_;
      }
      idle_.notify_all();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_, idle_;
  std::deque<Release> queue_;
  int pending_ = 0;
};

}  // namespace

void releaseLater(std::unique_ptr<Book> book, bool returnMemory) {
  try {
    Releaser::instance().add(std::move(book), returnMemory);
    return;
  } catch (const std::system_error&) {
  }
  // No thread for it: freed here, as any other object.
  book.reset();
  if (returnMemory) text::returnFreeMemory();
}

void waitForReleases() {
  try {
    Releaser::instance().wait();
  } catch (const std::system_error&) {
    // No thread could be made: nothing was handed to one.
  }
}

}  // namespace detail
}  // namespace tavo::workbook

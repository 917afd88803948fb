#include "platform/workbook/handover.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/text/heartbeat.h"
#include "platform/text/memory.h"
#include "platform/workbook/internal.h"

namespace tavo::workbook {

namespace {
thread_local SaveProgressListener* saveListener = nullptr;
}  // namespace

SaveProgressListener::SaveProgressListener(std::function<void(int)> onProgress)
    : onProgress_(std::move(onProgress)), outer_(saveListener) {
  saveListener = this;
}

SaveProgressListener::~SaveProgressListener() { saveListener = outer_; }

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

void tellSaveProgress(int permille) {
  if (saveListener && saveListener->onProgress_) saveListener->onProgress_(permille);
}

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
  std::thread worker([&] {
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
  int told = -1;
  for (;;) {
    {
      std::unique_lock guard(lock);
      if (finished.wait_for(guard, 20ms, [&] { return done; })) break;
    }
    if (const int now = meter.permille(); now != told) tellSaveProgress(told = now);
    text::heartbeat();
  }
  worker.join();
  if (failure) std::rethrow_exception(failure);
  tellSaveProgress(SaveMeter::kWhole);
  text::heartbeat();
}

bool startProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment) {
  std::vector<QByteArray> argumentBytes;
  argumentBytes.push_back(QFile::encodeName(program));
  for (const QString& argument : arguments) argumentBytes.push_back(QFile::encodeName(argument));
  std::vector<QByteArray> environmentBytes;
  for (const QString& entry : environment.toStringList()) environmentBytes.push_back(entry.toLocal8Bit());
  std::vector<char*> argv, envp;
  for (QByteArray& a : argumentBytes) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (QByteArray& e : environmentBytes) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // As a program the desktop starts: its own session, no signal blocked or ignored that this one has.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // An empty environment stands for this process's own, as a started process takes it.
  char** const environmentOf = environment.isEmpty() ? environ : envp.data();
  const int error = ::posix_spawn(&pid, argv.front(), &files, &attributes, argv.data(), environmentOf);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) return false;
  // Collected when it ends, however long the user keeps it open, so it never lingers as a zombie.
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the program still runs; its exit is collected with this process's.
  }
  return true;
}

namespace {

// One thread for every release, kept for the program's run and never ended: what is still queued when
// the program exits goes back to the system with the process. A process forked from it has no such thread
// (and its queue's lock may have been held at the fork): there, null, and releases are done in place.
class Releaser {
 public:
  static Releaser* instance() {
    static Releaser* releaser = new Releaser;
    return releaser->owner_ == ::getpid() ? releaser : nullptr;
  }

  void add(std::unique_ptr<Book> book, bool returnMemory) {
    {
      const std::lock_guard guard(lock_);
      queue_.push_back({std::move(book), returnMemory});
      ++pending_;
    }
    wake_.notify_all();
  }

  void wait() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [&] { return pending_ == 0; });
  }

 private:
  struct Release {
    std::unique_ptr<Book> book;
    bool returnMemory;
  };

  Releaser() : owner_(::getpid()) {
    std::thread([this] { serve(); }).detach();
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
  const pid_t owner_;
};

}  // namespace

void releaseLater(std::unique_ptr<Book> book, bool returnMemory) {
  try {
    if (Releaser* releaser = Releaser::instance()) {
      releaser->add(std::move(book), returnMemory);
      return;
    }
  } catch (const std::system_error&) {
  }
  // No thread for it: freed here, as any other object.
  book.reset();
  if (returnMemory) text::returnFreeMemory();
}

void waitForReleases() {
  if (Releaser* releaser = Releaser::instance()) releaser->wait();
}

}  // namespace detail
}  // namespace tavo::workbook

#pragma once
// What a save does around its own work: running it on a thread of its own while the caller's thread
// waits beating, and freeing a finished workbook where no one waits for it.
#include <atomic>
#include <functional>
#include <memory>

namespace tavo::workbook::detail {

struct Book;

// How far a save running on another thread is, in thousandths; only rises. Written by the save's threads,
// read by the thread that waits for it.
class SaveMeter {
 public:
  static constexpr int kWhole = 1000;
  // The save has reached `permille` (below kWhole: the whole is told only once the file is named).
  void reach(int permille);
  // `done` of `total` of the stretch from..to of the save.
  void reach(int from, int to, double done, double total);
  int permille() const { return permille_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> permille_{0};
};

// Runs work on a thread of its own and waits for it, beating this thread's heartbeat every few hundredths
// of a second, with how far `meter` is told to this thread's save listeners at the beats; rethrows what
// work threw. The listeners hear the whole (1000) only after work returned. The work's thread is joined
// whatever happens on this one.
void runWhileBeating(SaveMeter& meter, const std::function<void()>& work);

// Frees book on a thread that does nothing else, and gives the heap's free memory back to the system
// afterwards when returnMemory. A large workbook's thousands of nodes take a while to free; no one
// should wait for that.
void releaseLater(std::unique_ptr<Book> book, bool returnMemory);
// Waits, beating, until every workbook handed to releaseLater has been freed: a new workbook is not built
// while the last one's memory is still held.
void waitForReleases();

}  // namespace tavo::workbook::detail

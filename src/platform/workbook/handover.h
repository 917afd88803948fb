#pragma once
// What a save does around its own work: running it on a thread of its own while the caller's thread
// waits beating, starting the spreadsheet program without copying this process, and freeing a finished
// workbook where no one waits for it.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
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

// Runs work on a thread of its own and waits for it, beating this thread's heartbeat and telling this
// thread's save listener how far `meter` is every few hundredths of a second; rethrows what work threw.
// The listener hears the whole (1000) only after work returned.
void runWhileBeating(SaveMeter& meter, const std::function<void()>& work);

// Starts program with arguments in environment (an empty one: this process's own), in a session of its
// own, reading and writing the null device. The process is spawned, not forked: not one page of this process
// is copied or marked for copying, so nothing this process does afterwards is slowed by it. Its exit is
// collected on a thread that waits for it. False when it could not be started.
bool startProgram(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment);

// Frees book on a thread that does nothing else, and gives the heap's free memory back to the system
// afterwards when returnMemory. A large workbook's thousands of nodes take a while to free; no one
// should wait for that.
void releaseLater(std::unique_ptr<Book> book, bool returnMemory);
// Waits until every workbook handed to releaseLater has been freed: a new workbook is not built while
// the last one's memory is still held.
void waitForReleases();

}  // namespace tavo::workbook::detail

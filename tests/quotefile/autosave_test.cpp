#include "quotefile/format/autosave.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "quotefile/format/quotationfile.h"
#include "quotefile_samples.h"
#include "test_support.h"

using namespace tavo::quotefile;

namespace {

class FakeTickSource : public TickSource {
 public:
  void start(std::chrono::milliseconds interval, std::function<void()> onTick) override {
    interval_ = interval;
    onTick_ = std::move(onTick);
    active_ = true;
  }
  void stop() override { active_ = false; }
  bool isActive() const override { return active_; }
  // One beat of the timer; nothing happens while it is stopped.
  void fire() {
    if (active_) onTick_();
  }
  std::chrono::milliseconds interval_{0};

 private:
  std::function<void()> onTick_;
  bool active_ = false;
};

struct Harness {
  int minutes = 0;
  int writes = 0;
  std::function<void()> onWrite;
  FakeTickSource* timer = nullptr;
  std::unique_ptr<Autosave> autosave;
  Harness() {
    auto source = std::make_unique<FakeTickSource>();
    timer = source.get();
    autosave = std::make_unique<Autosave>(
        std::move(source), [this] { return minutes; },
        [this] {
          ++writes;
          if (onWrite) onWrite();
        });
  }
  // The ticks (1-based) at which a write happened, over `count` ticks.
  std::vector<int> writesOver(int count) {
    std::vector<int> at;
    for (int i = 1; i <= count; ++i) {
      const int before = writes;
      timer->fire();
      if (writes > before) at.push_back(i);
    }
    return at;
  }
};

}  // namespace

TEST(Autosave, WritesAtEveryMinutesPlusOneTicks) {
  const struct {
    int minutes;
    std::vector<int> writesAt;
  } cases[] = {
      {0, {1, 2, 3, 4, 5, 6, 7}},
      {2, {3, 6}},
      {5, {6}},
      {-3, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes);
    Harness h;
    h.minutes = c.minutes;
    h.autosave->start();
    EXPECT_EQ(h.timer->interval_, std::chrono::milliseconds(40000));
    EXPECT_EQ(h.writesOver(7), c.writesAt);
  }
}

TEST(Autosave, NewAndOpenRestartTheCountAndStopEndsIt) {
  Harness h;
  h.minutes = 2;
  EXPECT_TRUE(h.writesOver(5).empty());  // not started: the timer is off while autosave is off
  h.autosave->start();
  EXPECT_TRUE(h.autosave->isRunning());
  h.writesOver(2);
  EXPECT_EQ(h.autosave->ticks(), 2);
  h.autosave->restart();  // 建立新檔 or 開啟舊檔
  EXPECT_EQ(h.writesOver(3), std::vector<int>{3});
  h.minutes = 0;  // the setting is read at every tick
  EXPECT_EQ(h.writesOver(2), (std::vector<int>{1, 2}));
  h.autosave->stop();
  EXPECT_FALSE(h.autosave->isRunning());
  EXPECT_EQ(h.autosave->ticks(), 0);
  EXPECT_TRUE(h.writesOver(3).empty());
}

// The write's error message lets timer ticks through; those do not start another write.
TEST(Autosave, TicksDuringAWriteAreDropped) {
  Harness h;
  h.minutes = 0;
  h.onWrite = [&] {
    for (int i = 0; i < 5; ++i) h.timer->fire();
  };
  h.autosave->start();
  h.timer->fire();
  EXPECT_EQ(h.writes, 1);
  EXPECT_EQ(h.autosave->ticks(), 0);
}

TEST(Autosave, TheWriteSavesTheAutosaveFile) {
  QFile::remove(autosavePath());
  Harness h;
  h.minutes = 1;
  h.onWrite = [] { writeAutosave(samples::twoAreas()); };
  h.autosave->start();
  h.timer->fire();
  EXPECT_FALSE(QFile::exists(autosavePath()));
  h.timer->fire();
  EXPECT_EQ(tavo::test::readFile(autosavePath()), writeQuotationFile(samples::twoAreas()));
}

TEST(Autosave, QtTickSourceTicksOnTheEventLoop) {
  QtTickSource source;
  int ticks = 0;
  source.start(std::chrono::milliseconds(5), [&] { ++ticks; });
  EXPECT_TRUE(source.isActive());
  QElapsedTimer clock;
  clock.start();
  while (ticks < 3 && clock.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GE(ticks, 3);
  source.stop();
  EXPECT_FALSE(source.isActive());
}

#include "platform/workbook/deflate.h"

#include <pthread.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/text/heartbeat.h"

namespace tavo::workbook::detail {

namespace {

// What deflate may look back on: a chunk primed with this much of the text before it compresses as
// if it had not been cut.
constexpr std::size_t kWindow = 32 * 1024;

// A text as its pieces with the offset each starts at, to find any stretch of it.
class Text {
 public:
  explicit Text(const TextPieces& pieces) : pieces_(pieces) {
    starts_.reserve(pieces.size());
    for (std::string_view p : pieces) {
      starts_.push_back(size_);
      size_ += p.size();
    }
  }
  std::uint64_t size() const { return size_; }

  // Calls visit with each contiguous stretch of [begin, end), in order.
  template <typename Visit>
  void forEach(std::uint64_t begin, std::uint64_t end, Visit visit) const {
    // From the last piece starting at or before begin (an empty one is passed over below).
    std::size_t i =
        static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), begin) - starts_.begin());
    i = i == 0 ? 0 : i - 1;
    for (; i < pieces_.size() && begin < end; ++i) {
      const std::uint64_t start = starts_[i];
      const std::uint64_t stop = start + pieces_[i].size();
      if (stop <= begin) continue;
      const std::uint64_t to = std::min(stop, end);
      visit(pieces_[i].substr(static_cast<std::size_t>(begin - start), static_cast<std::size_t>(to - begin)));
      begin = to;
    }
  }

 private:
  const TextPieces& pieces_;
  std::vector<std::uint64_t> starts_;
  std::uint64_t size_ = 0;
};

struct Chunk {
  std::size_t text;
  std::uint64_t begin, end;
  DeflatedStretch out;
  bool ok = false;
};

// A thread's compressor, made once and reset for each stretch: making one allocates and clears some
// hundreds of kilobytes.
class Deflater {
 public:
  Deflater() = default;
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() {
    if (open_) deflateEnd(&z_);
  }
  // The stream, ready for a new stretch; null when memory runs out.
  z_stream* fresh() {
    if (open_) return deflateReset(&z_) == Z_OK ? &z_ : nullptr;
    // A raw stream (the archive has its own header) at the fastest level: a print is saved once and
    // opened at once, and its size matters little beside the wait.
    open_ = deflateInit2(&z_, 1, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) == Z_OK;
    return open_ ? &z_ : nullptr;
  }

 private:
  z_stream z_{};
  bool open_ = false;
};

// Gives the stream room to write: the output grows when full.
void makeRoom(z_stream& z, std::string& out, std::size_t& used) {
  if (z.avail_out != 0) return;
  used = out.size();
  out.resize(std::max<std::size_t>(out.size() * 2, 4096));
  z.next_out = reinterpret_cast<Bytef*>(out.data() + used);
  z.avail_out = static_cast<uInt>(out.size() - used);
}

bool deflateChunk(const Text& text, Chunk& chunk) {
  std::string dictionary;
  const std::uint64_t from = chunk.begin - std::min<std::uint64_t>(chunk.begin, kWindow);
  dictionary.reserve(static_cast<std::size_t>(chunk.begin - from));
  text.forEach(from, chunk.begin, [&](std::string_view s) { dictionary.append(s); });
  TextPieces stretch;
  text.forEach(chunk.begin, chunk.end, [&](std::string_view s) { stretch.push_back(s); });
  return deflateStretch(stretch, dictionary, chunk.end == text.size(), chunk.out);
}

}  // namespace

bool deflateStretch(const TextPieces& stretch, std::string_view before, bool last, DeflatedStretch& out) {
  thread_local Deflater deflater;
  z_stream* stream = deflater.fresh();
  if (!stream) return false;
  z_stream& z = *stream;
  if (before.size() > kWindow) before = before.substr(before.size() - kWindow);
  if (!before.empty() && deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(before.data()),
                                              static_cast<uInt>(before.size())) != Z_OK)
    return false;
  out.size = 0;
  for (std::string_view s : stretch) out.size += s.size();
  // Level 1 rarely compresses a sheet's XML to more than a third; the output grows if it must.
  out.data.resize(static_cast<std::size_t>(out.size / 3 + 64));
  std::size_t used = 0;
  z.next_out = reinterpret_cast<Bytef*>(out.data.data());
  z.avail_out = static_cast<uInt>(out.data.size());
  uLong crc = crc32(0, nullptr, 0);
  for (std::string_view s : stretch) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    while (z.avail_in > 0) {
      makeRoom(z, out.data, used);
      if (deflate(&z, Z_NO_FLUSH) != Z_OK) return false;
    }
  }
  // A stretch before the last ends on a byte boundary without marking the stream's end, so the next
  // stretch's blocks follow it directly.
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  for (;;) {
    makeRoom(z, out.data, used);
    const int result = deflate(&z, flush);
    if (last && result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) return false;
    if (!last && z.avail_out != 0) break;
  }
  out.data.resize(out.data.size() - z.avail_out);
  out.crc = static_cast<std::uint32_t>(crc);
  return true;
}

void DeflatedText::append(DeflatedStretch&& stretch) {
  crc = pieces.empty()
            ? stretch.crc
            : static_cast<std::uint32_t>(crc32_combine(crc, stretch.crc, static_cast<z_off_t>(stretch.size)));
  size += stretch.size;
  pieces.push_back(std::move(stretch.data));
}

std::uint64_t DeflatedText::compressedSize() const {
  std::uint64_t n = 0;
  for (const std::string& p : pieces) n += p.size();
  return n;
}

namespace {

// Threads kept for the whole run of the program, so that a save starts none and each keeps its
// compressor. One batch of tasks at a time; a caller that finds the threads busy runs its tasks alone.
class Workers {
 public:
  static Workers& instance() {
    static Workers workers;
    return workers;
  }

  void run(std::size_t count, const std::function<void(std::size_t)>& task) {
    // A task that runs tasks of its own runs them alone: its thread may hold the threads already.
    if (inBatch) {
      Batch alone(task, count);
      alone.work();
      if (alone.failure) std::rethrow_exception(alone.failure);
      return;
    }
    std::unique_lock busy(busy_, std::try_to_lock);
    inBatch = true;
    struct Leave {
      ~Leave() { inBatch = false; }
    } leave;
    auto batch = std::make_shared<Batch>(task, count);
    if (busy && !threads_.empty() && count > 1) {
      {
        const std::lock_guard lock(lock_);
        batch_ = batch;
        ++generation_;
      }
      wake_.notify_all();
    }
    batch->work();  // the caller takes its share
    batch->wait();
    {
      const std::lock_guard lock(lock_);
      if (batch_ == batch) batch_.reset();
    }
    if (batch->failure) std::rethrow_exception(batch->failure);
  }

 private:
  // The tasks of one call; a thread that comes late finds them all taken and leaves them.
  struct Batch {
    Batch(const std::function<void(std::size_t)>& task, std::size_t count) : task(task), count(count) {}
    const std::function<void(std::size_t)>& task;
    const std::size_t count;
    std::atomic<std::size_t> next{0};
    std::size_t done = 0;
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable finished;

    void work() {
      for (std::size_t i; (i = next.fetch_add(1)) < count;) {
        std::exception_ptr thrown;
        try {
          task(i);
        } catch (...) {
          thrown = std::current_exception();
        }
        {
          const std::lock_guard guard(lock);
          if (thrown && !failure) failure = thrown;
          if (++done == count) finished.notify_all();
        }
        tavo::text::heartbeat();
      }
    }
    // The caller beats while the threads finish, so its progress display is not held up by them.
    void wait() {
      using namespace std::chrono_literals;
      std::unique_lock guard(lock);
      while (!finished.wait_for(guard, 50ms, [&] { return done == count; })) {
        guard.unlock();
        tavo::text::heartbeat();
        guard.lock();
      }
    }
  };

  Workers() {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    for (std::size_t n = 1; n < cores; ++n) {
      try {
        threads_.emplace_back([this, n] {
          char name[16];
          std::snprintf(name, sizeof name, "tavo3-pool-%u", unsigned(n % 10000));
          ::pthread_setname_np(::pthread_self(), name);
          serve();
        });
      } catch (const std::system_error&) {
        break;  // fewer threads do the same work
      }
    }
  }
  ~Workers() {
    {
      const std::lock_guard lock(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Batch> batch;
      {
        std::unique_lock lock(lock_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        batch = batch_;
      }
      inBatch = true;
      if (batch) batch->work();
    }
  }

  static thread_local bool inBatch;

  std::mutex busy_;  // held by the call whose batch the threads serve
  std::mutex lock_;
  std::condition_variable wake_;
  std::shared_ptr<Batch> batch_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

thread_local bool Workers::inBatch = false;

}  // namespace

void runParallel(std::size_t count, const std::function<void(std::size_t)>& task) {
  Workers::instance().run(count, task);
}

std::optional<std::vector<DeflatedText>> deflateTexts(const std::vector<TextPieces>& texts,
                                                      std::size_t chunkSize) {
  chunkSize = std::max<std::size_t>(chunkSize, 1);
  std::vector<Text> indexed;
  indexed.reserve(texts.size());
  std::vector<Chunk> chunks;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const Text& text = indexed.emplace_back(texts[t]);
    std::uint64_t begin = 0;
    do {
      const std::uint64_t end = std::min<std::uint64_t>(text.size(), begin + chunkSize);
      chunks.push_back(Chunk{t, begin, end, {}, false});
      begin = end;
    } while (begin < text.size());
  }
  runParallel(chunks.size(), [&](std::size_t i) {
    try {
      chunks[i].ok = deflateChunk(indexed[chunks[i].text], chunks[i]);
    } catch (const std::bad_alloc&) {
      chunks[i].ok = false;
    }
  });
  std::vector<DeflatedText> result(texts.size());
  for (Chunk& chunk : chunks) {
    if (!chunk.ok) return std::nullopt;
    result[chunk.text].append(std::move(chunk.out));
  }
  return result;
}

}  // namespace tavo::workbook::detail

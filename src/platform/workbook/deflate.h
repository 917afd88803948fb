#pragma once
// Compressing the package's changed parts on several cores at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::workbook::detail {

// A text given in pieces, read as their concatenation.
using TextPieces = std::vector<std::string_view>;

// A stretch of a text compressed as a piece of the text's stream, with its length and CRC-32.
struct DeflatedStretch {
  std::string data;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

// A text compressed as one raw deflate stream, kept in the pieces it was made in, with what the
// archive's directory records of it.
struct DeflatedText {
  std::vector<std::string> pieces;  // the stream is their concatenation
  std::uint64_t size = 0;           // of the text
  std::uint32_t crc = 0;            // CRC-32 of the text
  std::uint64_t compressedSize() const;
  // The next stretch of the text joined on.
  void append(DeflatedStretch&& stretch);
};

// Compresses a stretch of a text at the fastest level, primed with the text before it (what of that
// deflate can look back on: its last 32 KiB), as a piece of the text's stream. A stretch before the
// text's last ends on a byte boundary without ending the stream, so that the stretches compressed
// this way, joined in order, are the text's stream. False when memory runs out.
bool deflateStretch(const TextPieces& stretch, std::string_view before, bool last, DeflatedStretch& out);

// Cutting point of long texts: large enough that the dictionary each chunk starts with costs little.
constexpr std::size_t kDeflateChunk = 128 * 1024;

// Each text compressed at the fastest level. Texts longer than a chunk are cut; each chunk is
// compressed on its own, primed with the text before it, and ends on a byte boundary, so the chunks
// joined are the one stream of the text. Chunks are spread over the machine's cores. Nothing when
// memory runs out.
std::optional<std::vector<DeflatedText>> deflateTexts(const std::vector<TextPieces>& texts,
                                                      std::size_t chunkSize = kDeflateChunk);

// Runs task(0) .. task(count - 1), each once, spread over threads kept for the program's run (one
// per core, the caller's among them; the caller's alone while another call has them, or from within a
// task); rethrows the first exception a task threw, after all have ended.
void runParallel(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace tavo::workbook::detail

#pragma once
// A stable sort of items by a 64-bit key in 16-bit digits, lowest first: the work grows with the items,
// not with their logarithm too. Digits that every key shares are skipped, since they move nothing.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tavo::records {

// Puts `items` in the order of key(item), items of equal keys in the order they came. `scratch` is the
// room the passes move the items through; it is grown to the items' count.
template <class T, class Key>
void radixOrder(std::span<T> items, std::vector<T>& scratch, Key key) {
  const size_t n = items.size();
  if (n < 2048) {  // too few for the passes to pay
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return;
  }
  std::uint64_t differing = 0;  // the bits in which any key differs from the first
  const std::uint64_t first = key(items[0]);
  for (const T& item : items) differing |= key(item) ^ first;
  if (differing == 0) return;
  if (scratch.size() < n) scratch.resize(n);
  T* from = items.data();
  T* to = scratch.data();
  std::vector<std::uint32_t> counts(65537);
  for (int shift = 0; shift < 64; shift += 16) {
    if (((differing >> shift) & 0xFFFF) == 0) continue;
    std::fill(counts.begin(), counts.end(), 0);
    for (size_t i = 0; i < n; ++i) ++counts[((key(from[i]) >> shift) & 0xFFFF) + 1];
    for (size_t d = 1; d < counts.size(); ++d) counts[d] += counts[d - 1];
    for (size_t i = 0; i < n; ++i) to[counts[(key(from[i]) >> shift) & 0xFFFF]++] = std::move(from[i]);
    std::swap(from, to);
  }
  if (from != items.data()) std::move(from, from + n, items.data());
}

}  // namespace tavo::records

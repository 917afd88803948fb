#pragma once
// A list held in chunks of less than the size the process maps afresh from the system (memory.h): a list of
// many large rows (a quotation of 20,000 lines) then never needs one block the size of all of them, which
// would be mapped, faulted in page by page and handed back on every read. The chunks come from the heap and
// are reused from one list to the next. Indexing, appending and walking are those of a QList.
#include <QList>
#include <QtGlobal>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace tavo::text {

template <class T>
class ChunkedList {
  // As many elements as fit in 512 KiB, a power of two so that a chunk's own growth stops right there.
  static constexpr qsizetype chunkSize() {
    qsizetype n = 1;
    while (2 * n * qsizetype(sizeof(T)) <= (qsizetype(1) << 19)) n *= 2;
    return n;
  }

 public:
  static constexpr qsizetype Chunk = chunkSize();

  template <bool Const>
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T;
    using difference_type = qsizetype;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;
    using List = std::conditional_t<Const, const ChunkedList, ChunkedList>;

    Iterator() = default;
    Iterator(List* list, qsizetype i) : list_(list), i_(i) {}
    operator Iterator<true>() const { return {list_, i_}; }
    reference operator*() const { return (*list_)[i_]; }
    pointer operator->() const { return &(*list_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) { return {list_, i_++}; }
    Iterator& operator--() {
      --i_;
      return *this;
    }
    Iterator operator--(int) { return {list_, i_--}; }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }

   private:
    List* list_ = nullptr;
    qsizetype i_ = 0;
  };
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;
  using value_type = T;

  ChunkedList() = default;
  ChunkedList(std::initializer_list<T> items) { append(items.begin(), items.end()); }
  ChunkedList(const QList<T>& items) { append(items.begin(), items.end()); }  // NOLINT: as a QList converts

  qsizetype size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  bool empty() const { return size_ == 0; }
  T& operator[](qsizetype i) { return chunks_[size_t(i / Chunk)][size_t(i % Chunk)]; }
  const T& operator[](qsizetype i) const { return chunks_[size_t(i / Chunk)][size_t(i % Chunk)]; }
  const T& at(qsizetype i) const { return (*this)[i]; }
  T& back() { return chunks_.back().back(); }
  const T& back() const { return chunks_.back().back(); }

  iterator begin() { return {this, 0}; }
  iterator end() { return {this, size_}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // Room in the list of chunks; the chunks themselves are taken as the list grows.
  void reserve(qsizetype n) { chunks_.reserve(size_t((n + Chunk - 1) / Chunk)); }

  template <class... Args>
  T& emplaceBack(Args&&... args) {
    if (chunks_.empty() || qsizetype(chunks_.back().size()) == Chunk) {
      chunks_.emplace_back();
      if (size_ > 0) chunks_.back().reserve(size_t(Chunk));  // after the first chunk, one allocation each
    }
    ++size_;
    return chunks_.back().emplace_back(std::forward<Args>(args)...);
  }
  void append(const T& item) { emplaceBack(item); }
  void append(T&& item) { emplaceBack(std::move(item)); }
  void push_back(const T& item) { emplaceBack(item); }
  ChunkedList& operator<<(const T& item) {
    emplaceBack(item);
    return *this;
  }
  template <class It>
  void append(It first, It last) {
    for (; first != last; ++first) emplaceBack(*first);
  }

  void removeLast() {
    chunks_.back().pop_back();
    if (chunks_.back().empty()) chunks_.pop_back();
    --size_;
  }
  void resize(qsizetype n) {
    while (size_ > n) removeLast();
    while (size_ < n) emplaceBack();
  }
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

  bool operator==(const ChunkedList& o) const {
    return size_ == o.size_ && std::equal(begin(), end(), o.begin());
  }

 private:
  std::vector<std::vector<T>> chunks_;
  qsizetype size_ = 0;
};

}  // namespace tavo::text

/*
 * Records which columns of each row have been painted, one bit per column in 64-bit words. A
 * second level keeps one bit per word, set once that word is full. Reset sizes both levels and
 * sets the padding bits past the last column. Paint sets a range of columns and marks the words it
 * fills. NextOpen uses the summary to skip runs of full words, while NextPainted scans the words
 * one by one.
 */
#include "raster/written_mask.h"

#include <algorithm>

namespace pelmora {

namespace {

constexpr uint64_t kAll = ~uint64_t{0};

// The bits from bit `from` up, 0 <= from < 64.
uint64_t From(int32_t from) {
  return kAll << from;
}

}  // namespace

void WrittenMask::Reset(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  // Rounded up: a width of 100 gives 2 words, the second holding columns 64..99.
  wordsPerRow_ = (width + 63) / 64;
  // One summary bit per word, so one summary word covers 64 words (4096 columns).
  fullPerRow_ = (wordsPerRow_ + 63) / 64;
  bits_.assign(static_cast<size_t>(wordsPerRow_) * static_cast<size_t>(height), 0);
  full_.assign(static_cast<size_t>(fullPerRow_) * static_cast<size_t>(height), 0);
  // The bits beyond the last column count as painted, so that a full last word is seen as full.
  if (width % 64 != 0) {
    // For a width of 100, width % 64 is 36, so bits 36..63 of each row's last word are set.
    for (int32_t y = 0; y < height; ++y) bits_[Word(y, wordsPerRow_ - 1)] = From(width % 64);
  }
}

int32_t WrittenMask::NextOpen(int32_t y, int32_t x) const {
  if (x >= width_) return width_;
  int32_t w = x >> 6;
  // Open columns of the first word at or after x: for x = 70 this is word 1 with bits 0..5 masked
  // off.
  uint64_t open = ~bits_[Word(y, w)] & From(x & 63);
  while (open == 0) {
    // The next word that is not full, from the row's summary.
    ++w;
    int32_t s = w >> 6;
    if (s >= fullPerRow_) return width_;
    // In the summary word that holds w, only words from w onward are searched.
    uint64_t notFull = ~full_[FullWord(y, s)] & (w & 63 ? From(w & 63) : kAll);
    while (notFull == 0) {
      if (++s >= fullPerRow_) return width_;
      notFull = ~full_[FullWord(y, s)];
    }
    w = s * 64 + std::countr_zero(notFull);
    // Summary bits past the row's last word are never set, so they read as not full; landing on
    // one means the row has no open column left.
    if (w >= wordsPerRow_) return width_;
    open = ~bits_[Word(y, w)];
  }
  return std::min(w * 64 + std::countr_zero(open), width_);
}

int32_t WrittenMask::NextPainted(int32_t y, int32_t x) const {
  if (x >= width_) return width_;
  int32_t w = x >> 6;
  uint64_t painted = bits_[Word(y, w)] & From(x & 63);
  while (painted == 0) {
    // Unlike NextOpen, there is no summary of empty words, so this walks the row word by word.
    if (++w >= wordsPerRow_) return width_;
    painted = bits_[Word(y, w)];
  }
  // Padding bits count as painted, so a hit in them is clamped. For a width of 100 with nothing
  // painted in 64..99, padding bit 36 gives 64 + 36 = 100, which is width_.
  return std::min(w * 64 + std::countr_zero(painted), width_);
}

// Paints columns left up to but not including right. right must exceed left, because the last word
// is taken from right - 1.
void WrittenMask::Paint(int32_t y, int32_t left, int32_t right) {
  const int32_t first = left >> 6;
  const int32_t last = (right - 1) >> 6;
  // Keeps the bits below right & 63 in the last word. For right = 130 the last word is 2 and bits
  // 0 and 1 (columns 128, 129) are kept. A right on a word boundary, such as 128, keeps the whole
  // of word 1.
  const uint64_t tail = (right & 63) == 0 ? kAll : ~From(right & 63);
  uint64_t* row = bits_.data() + Word(y, 0);
  if (first == last) {
    row[first] |= From(left & 63) & tail;
    // A word can become full through the padding bits set by Reset, so fullness is tested after
    // the OR rather than assumed.
    if (row[first] == kAll) MarkFull(y, first);
    return;
  }
  row[first] |= From(left & 63);
  if (row[first] == kAll) MarkFull(y, first);
  for (int32_t w = first + 1; w < last; ++w) {
    row[w] = kAll;
    MarkFull(y, w);
  }
  row[last] |= tail;
  if (row[last] == kAll) MarkFull(y, last);
}

}  // namespace pelmora

// The pixels of a raster painted since underpainting began, for RasterCanvas: one bit per
// pixel, and per row one bit per 64 pixels that are all painted, so that finding the next
// unpainted pixel steps over 4096 painted ones at a time. For a 10000 x 10000 raster that is
// about 12.7 MB.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelmora {

class WrittenMask {
 public:
  // Sizes the mask to width x height and empties it. REQUIRES: width >= 0, height >= 0.
  void Reset(int32_t width, int32_t height);

  // The first pixel of row y at or after x that is not painted; width when there is none.
  // REQUIRES: 0 <= y < height, 0 <= x.
  int32_t NextOpen(int32_t y, int32_t x) const;
  // The first pixel of row y at or after x that is painted; width when there is none.
  int32_t NextPainted(int32_t y, int32_t x) const;
  bool Painted(int32_t x, int32_t y) const {
    return (bits_[Word(y, x >> 6)] >> (x & 63) & 1) != 0;
  }
  // Marks pixels left to right - 1 of row y. REQUIRES: 0 <= left < right <= width.
  void Paint(int32_t y, int32_t left, int32_t right);
  void Paint(int32_t x, int32_t y) { Paint(y, x, x + 1); }

 private:
  size_t Word(int32_t y, int32_t w) const {
    return static_cast<size_t>(y) * static_cast<size_t>(wordsPerRow_) + static_cast<size_t>(w);
  }
  size_t FullWord(int32_t y, int32_t s) const {
    return static_cast<size_t>(y) * static_cast<size_t>(fullPerRow_) + static_cast<size_t>(s);
  }
  void MarkFull(int32_t y, int32_t w) { full_[FullWord(y, w >> 6)] |= uint64_t{1} << (w & 63); }

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t wordsPerRow_ = 0;
  int32_t fullPerRow_ = 0;
  std::vector<uint64_t> bits_;  // bit x & 63 of word x >> 6: pixel x painted
  std::vector<uint64_t> full_;  // bit w & 63 of word w >> 6: word w of bits_ all painted
};

}  // namespace pelmora

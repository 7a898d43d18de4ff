/*
 * Formats text and numbers into a fixed 64 KiB buffer and hands it to the output only when the
 * next piece will not fit, or on Flush. Text copies short pieces that have no newline in one step;
 * any other text is copied one character at a time, with a CR added before each LF when the writer
 * uses CR LF. Numbers are written with std::to_chars straight into the buffer.
 */
#include "formats/dataset_writer.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace pelmora {

std::string FormatFixed2(double value) {
  // Large enough for the longest double in fixed notation with two decimals.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return std::string(text, result.ptr);
}

void DatasetWriter::Reserve(size_t size) {
  // Flush's status is dropped here because it stays visible through failed(). Flush always empties
  // the buffer, so the requested room is there afterwards.
  if (kBufferSize - used_ < size) (void)Flush();
}

DatasetWriter& DatasetWriter::Text(std::string_view text) {
  if (text.size() <= kBufferSize / 2 && text.find('\n') == std::string_view::npos) {
    Reserve(text.size());
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  for (const char c : text) {
    // Two bytes, because a newline may need room for its added CR.
    Reserve(2);
    if (c == '\n' && crlf_) buffer_[used_++] = '\r';
    buffer_[used_++] = c;
  }
  return *this;
}

DatasetWriter& DatasetWriter::Bytes(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBufferSize) (void)Flush();
    const size_t piece = std::min(bytes.size(), kBufferSize - used_);
    std::memcpy(buffer_ + used_, bytes.data(), piece);
    used_ += piece;
    bytes.remove_prefix(piece);
  }
  return *this;
}

DatasetWriter& DatasetWriter::Int(int32_t value) {
  return Int64(value);
}

DatasetWriter& DatasetWriter::Int64(int64_t value) {
  // Twenty bytes hold any int64_t: "-9223372036854775808" is exactly 20 characters.
  Reserve(20);
  const auto result = std::to_chars(buffer_ + used_, buffer_ + kBufferSize, value);
  used_ = static_cast<size_t>(result.ptr - buffer_);
  return *this;
}

DatasetWriter& DatasetWriter::Fixed2(double value) {
  return Text(FormatFixed2(value));
}

Status DatasetWriter::Flush() {
  if (used_ != 0 && output_.status().ok()) output_.Write(std::string_view(buffer_, used_));
  used_ = 0;
  return output_.status();
}

}  // namespace pelmora

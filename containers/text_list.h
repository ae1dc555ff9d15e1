// A list of texts that is only added to and read back.
//
// Layout: the texts end to end in one string, and where each ends in a second array; a text
// begins where the one before it ends. A run that keeps thousands of short texts makes two
// allocations instead of one per text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tha {

class TextList {
 public:
  // Room for `count` texts of `bytes` in all.
  void Reserve(std::size_t count, std::size_t bytes) {
    ends_.reserve(count);
    text_.reserve(bytes);
  }
  void Add(std::string_view text) {
    text_ += text;
    ends_.push_back(text_.size());
  }
  // The i-th text added; the view lasts until the next Add.
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  std::size_t Size() const { return ends_.size(); }
  // The bytes of all the texts together.
  std::size_t Bytes() const { return text_.size(); }
  bool Empty() const { return ends_.empty(); }
  void Clear() {
    ends_.clear();
    text_.clear();
  }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;
};

}  // namespace tha

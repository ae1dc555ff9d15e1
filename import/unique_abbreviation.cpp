#include "import/unique_abbreviation.h"

#include <stdexcept>

#include "text/text_encoding.h"

namespace tha {

std::string UniqueAbbreviation(std::string_view base, std::size_t prefix_length,
                               std::vector<std::string>& issued) {
  return IssuedCodes(issued).Issue(base, prefix_length);
}

IssuedCodes::IssuedCodes(std::vector<std::string>& list) : list_(list) {
  keys_.reserve(list_.size());
  for (const std::string& code : list_) keys_.insert(code);
}

std::string IssuedCodes::Issue(std::string_view base, std::size_t prefix_length) {
  std::string result(base);
  if (keys_.count(base) != 0) {
    const std::string_view prefix = base.substr(0, prefix_length);
    auto next = next_suffix_.find(prefix);
    if (next == next_suffix_.end()) next = next_suffix_.emplace(std::string(prefix), 1).first;
    unsigned long long& n = next->second;
    for (;; ++n) {
      result.assign(prefix);
      result += std::to_string(n);
      if (keys_.count(result) == 0) break;
    }
    ++n;
  }
  keys_.insert(result);
  list_.push_back(result);
  return result;
}

std::string_view AsStoredIn(std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool StoredCodes::Taken(std::string_view stored_code) const {
  return taken_.count(AsStoredIn(stored_code, kWidth)) != 0;
}

void StoredCodes::Plan(std::string_view code) { planned_.emplace(AsStoredIn(code, kWidth)); }

void StoredCodes::Reserve(std::string_view stored_code) {
  taken_.emplace(AsStoredIn(stored_code, kWidth));
}

std::string StoredCodes::Claim(std::string_view code) {
  const std::string_view stored = AsStoredIn(code, kWidth);
  if (!Taken(stored)) {
    Reserve(stored);
    return std::string(stored);
  }
  // The suffix grows by a digit where the prefix loses a character, so every candidate fits.
  std::string candidate;
  int low = 1;
  for (std::size_t digits = 1; digits <= kWidth; ++digits, low *= 10) {
    const std::string_view prefix = stored.substr(0, kWidth - digits);
    std::string run(1, static_cast<char>('0' + digits));
    run += prefix;
    auto next = next_suffix_.find(run);
    if (next == next_suffix_.end()) next = next_suffix_.emplace(std::move(run), low).first;
    for (int& n = next->second; n < low * 10; ++n) {
      candidate.assign(prefix);
      candidate += std::to_string(n);
      if (!Taken(candidate) && planned_.count(candidate) == 0) {
        Reserve(candidate);
        ++n;
        return candidate;
      }
    }
  }
  throw std::runtime_error("No queda ningún código libre de 4 caracteres para '" +
                           Cp1252ToUtf8(code) + "'.");
}

}  // namespace tha

#include "import/unique_abbreviation.h"

#include <stdexcept>

#include "text/text_encoding.h"

namespace tha {

std::string CaseKey(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return key;
}

std::string UniqueAbbreviation(std::string_view base, std::size_t prefix_length,
                               std::vector<std::string>& issued) {
  return IssuedCodes(issued).Issue(base, prefix_length);
}

IssuedCodes::IssuedCodes(std::vector<std::string>& list) : list_(list) {
  for (const std::string& code : list_) keys_.insert(CaseKey(code));
}

std::string IssuedCodes::Issue(std::string_view base, std::size_t prefix_length) {
  std::string result(base);
  std::string key = CaseKey(result);
  if (keys_.count(key) != 0) {
    const std::string prefix(base.substr(0, prefix_length));
    const std::string prefix_key = CaseKey(prefix);
    unsigned long long& n = next_suffix_.try_emplace(prefix_key, 1).first->second;
    for (;; ++n) {
      key = prefix_key + std::to_string(n);
      if (keys_.count(key) == 0) break;
    }
    result = prefix + std::to_string(n++);
  }
  keys_.insert(std::move(key));
  list_.push_back(result);
  return result;
}

std::string_view AsStoredIn(std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool StoredCodes::Taken(std::string_view stored_code) const {
  return taken_.count(CaseKey(AsStoredIn(stored_code, kWidth))) != 0;
}

void StoredCodes::Plan(std::string_view code) {
  planned_.insert(CaseKey(AsStoredIn(code, kWidth)));
}

void StoredCodes::Reserve(std::string_view stored_code) {
  taken_.insert(CaseKey(AsStoredIn(stored_code, kWidth)));
}

std::string StoredCodes::Claim(std::string_view code) {
  const std::string stored(AsStoredIn(code, kWidth));
  if (!Taken(stored)) {
    Reserve(stored);
    return stored;
  }
  int& n = next_suffix_.try_emplace(CaseKey(std::string_view(stored).substr(0, kWidth - 1)), 1)
               .first->second;
  for (; n <= 9999; ++n) {
    // The suffix grows by a digit where the prefix loses a character, so every candidate fits.
    const std::size_t digits = n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4;
    std::string candidate(std::string_view(stored).substr(0, kWidth - digits));
    candidate += std::to_string(n);
    if (!Taken(candidate) && planned_.count(CaseKey(candidate)) == 0) {
      Reserve(candidate);
      ++n;
      return candidate;
    }
  }
  throw std::runtime_error("No queda ningún código libre de 4 caracteres para '" +
                           Cp1252ToUtf8(code) + "'.");
}

}  // namespace tha

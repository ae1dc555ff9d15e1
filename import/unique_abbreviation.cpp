#include "import/unique_abbreviation.h"

#include <stdexcept>

#include "formats/text_encoding.h"

namespace tha {

std::string CaseKey(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return key;
}

std::string UniqueAbbreviation(std::string_view base, std::size_t prefix_length,
                               std::vector<std::string>& issued) {
  // The list's keys, so that each candidate is one look-up instead of a walk of the list.
  std::unordered_set<std::string> issued_keys;
  for (const std::string& code : issued) issued_keys.insert(CaseKey(code));

  std::string result(base);
  if (issued_keys.count(CaseKey(result)) != 0) {
    const std::string prefix(base.substr(0, prefix_length));
    for (unsigned long long n = 1;; ++n) {
      result = prefix + std::to_string(n);
      if (issued_keys.count(CaseKey(result)) == 0) break;
    }
  }
  issued.push_back(result);
  return result;
}

namespace {

// What a field holds once it has stored `text`: at most its width, and the trailing blanks gone,
// since the table reads them back as nothing.
std::string_view AsStored(std::string_view text) {
  text = text.substr(0, StoredCodes::kWidth);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool StoredCodes::Taken(std::string_view stored_code) const {
  return taken_.count(CaseKey(AsStored(stored_code))) != 0;
}

void StoredCodes::Plan(std::string_view code) { planned_.insert(CaseKey(AsStored(code))); }

void StoredCodes::Reserve(std::string_view stored_code) {
  taken_.insert(CaseKey(AsStored(stored_code)));
}

std::string StoredCodes::Claim(std::string_view code) {
  const std::string stored(AsStored(code));
  if (!Taken(stored)) {
    Reserve(stored);
    return stored;
  }
  // The suffix grows by a digit where the prefix loses a character, so every candidate fits.
  int digits = 1;
  for (int n = 1, next_width = 10; n <= 9999; ++n) {
    if (n == next_width) {
      ++digits;
      next_width *= 10;
    }
    std::string candidate(std::string_view(stored).substr(0, kWidth - digits));
    candidate += std::to_string(n);
    if (!Taken(candidate) && planned_.count(CaseKey(candidate)) == 0) {
      Reserve(candidate);
      return candidate;
    }
  }
  throw std::runtime_error("No queda ningún código libre de 4 caracteres para '" +
                           Cp1252ToUtf8(code) + "'.");
}

}  // namespace tha

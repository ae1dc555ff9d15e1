/*
 * Makes short codes unique under two rules. IssuedCodes appends to the caller's list, indexes its
 * positions by hash and tries a fixed prefix with 1, 2, 3 and so on, whatever the length;
 * UniqueAbbreviation does this for a single code, rebuilding the index on each call. StoredCodes
 * works on codes as a 4-character field holds them, kept as numbers, and Claim shortens the prefix
 * as the suffix grows. Plan and Hold affect only the claims made after them.
 */
#include "import/unique_abbreviation.h"

#include <stdexcept>

#include "text/text_encoding.h"

namespace tha {

std::string UniqueAbbreviation(std::string_view base, std::size_t prefix_length,
                               std::vector<std::string>& issued) {
  return IssuedCodes(issued).Issue(base, prefix_length);
}

IssuedCodes::IssuedCodes(std::vector<std::string>& list) : list_(list) {
  keys_.Reserve(list_.size());
  for (std::size_t i = 0; i < list_.size(); ++i) {
    const std::string& code = list_[i];
    // The index holds positions, not texts, so equality is checked against list_. Entries that
    // differ only in case share the first one's position.
    keys_.FindOrAdd(HashIgnoringCase{}(code), i,
                    [&](std::size_t j) { return EqualIgnoringCase(list_[j], code); });
  }
}

void IssuedCodes::Reserve(std::size_t more) {
  list_.reserve(list_.size() + more);
  keys_.Reserve(list_.size() + more);
}

std::size_t IssuedCodes::Find(std::string_view code, std::uint64_t hash) const {
  return keys_.Find(hash, [&](std::size_t i) { return EqualIgnoringCase(list_[i], code); });
}

std::string IssuedCodes::Issue(std::string_view base, std::size_t prefix_length) {
  std::string result(base);
  std::uint64_t hash = HashIgnoringCase{}(result);
  if (Find(result, hash) != HashedPlaces::kNone) {
    const std::string_view prefix = base.substr(0, prefix_length);
    auto next = next_suffix_.find(prefix);
    if (next == next_suffix_.end()) next = next_suffix_.emplace(std::string(prefix), 1).first;
    // A reference, so the count survives the call. With "MAT" and "mat1" issued, Issue("Mat", 3)
    // finds "Mat1" taken, returns "Mat2" and leaves 3 for the next call.
    unsigned long long& n = next->second;
    for (;; ++n) {
      result.assign(prefix);
      result += std::to_string(n);
      hash = HashIgnoringCase{}(result);
      if (Find(result, hash) == HashedPlaces::kNone) break;
    }
    ++n;
  }
  // The size before push_back is the position the new code is about to take, so the index must be
  // updated first.
  keys_.Add(hash, list_.size());
  list_.push_back(result);
  return result;
}

std::string_view AsStoredIn(std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

namespace {

// A text of at most StoredCodes::kWidth characters as a number: its length, then its bytes with
// their letter case folded. Texts of different lengths never share a number.
std::uint64_t CodeKey(std::string_view stored) {
  // "12" starts as 2 and becomes 0x0231, then 0x023132. Four characters need five bytes, well
  // within 64 bits.
  std::uint64_t key = stored.size();
  for (const char c : stored) key = key << 8 | FoldCase(static_cast<unsigned char>(c));
  return key;
}

}  // namespace

// A key is its own hash: a slot with the same hash holds the same key, and its place says nothing.
bool StoredCodes::CodeSet::Contains(std::uint64_t key) const {
  return keys_.Find(key, [](std::size_t) { return true; }) != HashedPlaces::kNone;
}

void StoredCodes::CodeSet::Insert(std::uint64_t key) {
  keys_.FindOrAdd(key, 0, [](std::size_t) { return true; });
}

void StoredCodes::Plan(std::string_view code) {
  planned_.Insert(CodeKey(AsStoredIn(code, kWidth)));
}

void StoredCodes::Hold(std::string_view stored_code) {
  taken_.Insert(CodeKey(AsStoredIn(stored_code, kWidth)));
}

bool StoredCodes::Stores(std::string_view code) const {
  return Taken(CodeKey(AsStoredIn(code, kWidth)));
}

std::string StoredCodes::Claim(std::string_view code) {
  const std::string_view stored = AsStoredIn(code, kWidth);
  const std::uint64_t stored_key = CodeKey(stored);
  // Planned codes are not consulted here, since the row asking may be the very one that planned
  // this code.
  if (!Taken(stored_key)) {
    taken_.Insert(stored_key);
    return std::string(stored);
  }
  // The suffix grows by a digit where the prefix loses a character, so every candidate fits.
  std::string candidate;
  int low = 1;
  for (std::size_t digits = 1; digits <= kWidth; ++digits, low *= 10) {
    const std::string_view prefix = stored.substr(0, kWidth - digits);
    // The digit count keeps runs apart when the prefix does not shrink: for "M" the prefix is "M"
    // with one, two or three digits.
    const std::uint64_t run = CodeKey(prefix) << 8 | digits;
    // After "1ES1" is stored, "1ES10" is cut to "1ES1" and gets "1ES2", or "1ES3" if "1ES2" is
    // planned. A run that is used up stays at low * 10, so later claims pass over it at once.
    int& n = next_suffix_.try_emplace(run, low).first->second;
    for (; n < low * 10; ++n) {
      candidate.assign(prefix);
      candidate += std::to_string(n);
      const std::uint64_t key = CodeKey(candidate);
      if (!Taken(key) && !planned_.Contains(key)) {
        taken_.Insert(key);
        ++n;
        return candidate;
      }
    }
  }
  throw std::runtime_error("No queda ningún código libre de 4 caracteres para '" +
                           Cp1252ToUtf8(code) + "'.");
}

}  // namespace tha

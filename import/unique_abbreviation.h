// Short codes: the rule that makes a code unique among the codes a step has issued, and the codes
// a table stores, kept unique once its 4-character field has cut them. All texts Windows-1252.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "containers/hashed_places.h"
#include "text/text_encoding.h"

namespace tha {

// `base` itself when no entry of `issued` equals it without regard to letter case; otherwise the
// first of `base`'s first `prefix_length` characters followed by 1, 2, 3 ... that equals no entry.
// The result is appended to `issued`.
std::string UniqueAbbreviation(std::string_view base, std::size_t prefix_length,
                               std::vector<std::string>& issued);

// Texts compared without regard to letter case, as EqualIgnoringCase does: a set of them is
// searched by any spelling, without a folded copy of the text searched for.
using CaselessSet = std::unordered_set<std::string, HashIgnoringCase, EqualToIgnoringCase>;
template <typename Value>
using CaselessMap = std::unordered_map<std::string, Value, HashIgnoringCase, EqualToIgnoringCase>;

// The same rule for a step that issues many codes into one list: the list is searched by key, and
// each prefix's count goes on from the first candidate that may still be free. Only Issue may
// add to the list while this object lives.
class IssuedCodes {
 public:
  explicit IssuedCodes(std::vector<std::string>& list);
  // Room for `more` codes beyond those issued, in the list and in its index.
  void Reserve(std::size_t more);
  std::string Issue(std::string_view base, std::size_t prefix_length);

 private:
  std::size_t Find(std::string_view code, std::uint64_t hash) const;

  std::vector<std::string>& list_;
  HashedPlaces keys_;  // the entries of the list, by their text without regard to letter case
  // A prefix -> the first suffix not known to be taken. Entries are never removed, so every
  // candidate below it stays taken and the first free one is never skipped.
  CaselessMap<unsigned long long> next_suffix_;
};

// A text as a field of `width` characters reads it back: cut, without trailing blanks.
std::string_view AsStoredIn(std::string_view text, std::size_t width);

// The codes stored so far in one table's 4-character code field. A code the field would cut to
// the same stored text as an earlier one (the eleventh unit "1ES10" against "1ES1") gets another.
// The codes the table's later rows will ask for are planned first, so that a replacement never
// takes a code that a later row would have kept: only the rows that collide change.
class StoredCodes {
 public:
  static constexpr std::size_t kWidth = 4;

  // A code a row of the table will claim later; replacements stay clear of it.
  void Plan(std::string_view code);

  // The code to store for `code`: its first 4 characters when no code stored so far equals them
  // without regard to letter case; otherwise the first of its first 3 characters followed by 1
  // to 9, its first 2 followed by 10 to 99, its first followed by 100 to 999, then 1000 to 9999,
  // that is neither stored nor planned. Records the result. Throws when all of them are taken.
  // Many codes sharing their first letters cost no more than a few: each run of candidates
  // (the suffixes of one length after one prefix) is walked once over all the claims.
  std::string Claim(std::string_view code);

  // Holds a code stored by someone else (a row already in the table, a code kept from the
  // replaced one): no Claim gives it.
  void Hold(std::string_view stored_code);

  // Whether a code stored so far equals `code` as the field stores it, without regard to case.
  bool Stores(std::string_view code) const;

 private:
  // Texts of at most kWidth characters, each kept as a number that two texts share exactly when
  // they are equal without regard to letter case.
  class CodeSet {
   public:
    bool Contains(std::uint64_t key) const;
    void Insert(std::uint64_t key);

   private:
    HashedPlaces keys_;
  };

  bool Taken(std::uint64_t key) const { return taken_.Contains(key); }
  CodeSet taken_;    // each stored text, trailing blanks removed
  CodeSet planned_;  // the same for the planned codes
  // The suffix's number of digits and the prefix it comes after (2 and "Ma" for Ma10 to Ma99)
  // -> the first suffix of that run not known to be stored or planned. Both sets only grow, so
  // every candidate below it stays taken and the first free one is never skipped.
  std::unordered_map<std::uint64_t, int> next_suffix_;
};

}  // namespace tha

// The report's warnings as an import gives them: a line given twice is kept once, so the list is
// searched by its text. The index holds the warnings' places in the report, never a second copy
// of a line: a school whose codes change by the thousand warns thousands of times.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/report_text.h"
#include "containers/hashed_places.h"

namespace tha {

class WarningList {
 public:
  // The report's list, with the warnings it already holds.
  explicit WarningList(std::vector<Warning>& warnings);

  // `example` names what the warning is about, briefly, for the summary's line of its kind.
  void Add(WarningKind kind, std::string utf8_line, std::string example = {}) {
    Remember(utf8_line, warnings_.size());
    Append({kind, std::move(utf8_line), std::move(example), {}});
  }

  // Adds unless the same line was given before; the example is made only for a new line.
  template <typename MakeExample>
  void AddIfNew(WarningKind kind, std::string utf8_line, const MakeExample& make_example) {
    if (!Remember(utf8_line, warnings_.size())) return;
    Append({kind, std::move(utf8_line), make_example(), {}});
  }

 private:
  // Whether the line is new; a new line's place in the report is `place`.
  bool Remember(std::string_view line, std::size_t place) {
    return index_
        .FindOrAdd(std::hash<std::string_view>{}(line), place,
                   [&](std::size_t i) { return warnings_[i].text == line; })
        .second;
  }

  void Append(Warning warning) {
    if (warnings_.size() == warnings_.capacity()) Grow();
    warnings_.push_back(std::move(warning));
  }

  // Doubles the room, and touches the new room's memory at once: it fills from the front as the
  // warnings come, one page fault at a time otherwise.
  void Grow();

  std::vector<Warning>& warnings_;
  HashedPlaces index_;
};

}  // namespace tha

// What the lessons of an export lack, counted while they are written and reported after them as
// warnings: each problem with its distinct values in the order first seen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "run/report_text.h"

namespace tha {

// One problem: how many times it occurred, and the values it occurred with.
class LessonProblem {
 public:
  void Add(std::string value) {
    ++count_;
    if (seen_.insert(value).second) values_.push_back(std::move(value));
  }

  // "3 clases con ...: "23", "58"" in UTF-8, or nothing when the problem never occurred; the
  // summary shows the first few values.
  void Report(WarningKind kind, std::string_view singular, std::string_view plural,
              std::string_view what, std::vector<Warning>& warnings) const;

 private:
  std::size_t count_ = 0;
  std::vector<std::string> values_;
  std::unordered_set<std::string> seen_;
};

struct LessonProblems {
  LessonProblem slots;
  LessonProblem units;
  LessonProblem assignments;
  LessonProblem idle_teachers;
  LessonProblem unknown_teachers;
  LessonProblem unplaced;  // lessons without a day: the platform takes none of them

  void Report(std::vector<Warning>& warnings) const;
};

}  // namespace tha

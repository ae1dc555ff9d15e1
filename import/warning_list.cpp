/*
 * Indexes the warnings a report already holds and enlarges their vector ahead of need.
 */
#include "import/warning_list.h"

#include <algorithm>

#include "storage/memory.h"

namespace tha {

WarningList::WarningList(std::vector<Warning>& warnings) : warnings_(warnings) {
  for (std::size_t i = 0; i < warnings_.size(); ++i) Remember(warnings_[i].text, i);
}

void WarningList::Grow() {
  constexpr std::size_t kFirstRoom = 64;
  // An empty vector has capacity 0, and doubling that would give no room.
  warnings_.reserve(std::max(kFirstRoom, 2 * warnings_.capacity()));
  const std::size_t given = warnings_.size();
  memory::Prefault(warnings_.data() + given, (warnings_.capacity() - given) * sizeof(Warning));
}

}  // namespace tha

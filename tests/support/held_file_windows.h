// A file held open by another Windows program, as the timetable product holds its tables.
#pragma once

#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace tha::test {

// A file held open by another Windows program (hold-table) while the object lives, with the share
// mode given: "none", "read", "write" or "readwrite".
class HeldFile {
 public:
  HeldFile(const std::filesystem::path& file, const std::string& share);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  ScratchDir signals_;
  void* process_ = nullptr;
};

}  // namespace tha::test

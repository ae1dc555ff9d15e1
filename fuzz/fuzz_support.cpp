/*
 * Gives the fuzz targets their disk and host helpers. A target makes its scratch directory once,
 * writes its input there and, where it checks for changes, compares snapshots taken before and
 * after the run. Each scratch directory is registered in one static list, whose destructor removes
 * them at normal exit.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "import/template_choice.h"
#include "storage/file_system.h"

namespace tha::fuzz {

namespace fs = std::filesystem;

namespace {

// Tables are flushed to the disk on every write; on a memory file system that costs nothing.
fs::path ScratchRoot() {
  std::error_code error;
  // The error_code overload makes a missing /dev/shm plain false instead of an exception.
  if (fs::is_directory("/dev/shm", error)) return "/dev/shm";
  return fs::temp_directory_path();
}

struct Cleanup {
  std::vector<fs::path> directories;
  ~Cleanup() {
    for (const fs::path& directory : directories) {
      // Errors are dropped here: an exception leaving a destructor would end the process.
      std::error_code ignored;
      fs::remove_all(directory, ignored);
    }
  }
};

Cleanup& Created() {
  static Cleanup cleanup;
  return cleanup;
}

}  // namespace

fs::path ScratchDirectory(std::string_view name) {
  const fs::path directory = ScratchRoot() / ("tha-fuzz-" + std::to_string(ProcessId()) + "-" +
                                              std::string(name));
  // Process ids are reused, so a folder left by an earlier process may hold stale files.
  fs::remove_all(directory);
  fs::create_directories(directory);
  Created().directories.push_back(directory);
  return directory;
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void CopyFiles(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    // Subfolders are skipped: only the files directly in the folder are copied.
    if (!entry.is_regular_file()) continue;
    WriteBytes(to / entry.path().filename(), files::ReadWholeFile(entry.path()));
  }
}

Snapshot Take(const fs::path& directory) {
  Snapshot files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    const std::string name = entry.path().lexically_relative(directory).generic_string();
    if (!entry.is_regular_file()) {
      // A folder becomes a key ending in "/" with empty bytes, so a new empty folder also makes
      // two snapshots differ.
      files[name + "/"];
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    files[name].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

void Violated(const std::string& what) {
  std::fprintf(stderr, "PROPERTY VIOLATED: %s\n", what.c_str());
  // Aborting rather than throwing keeps a target's own catch of std::exception from swallowing the
  // violation.
  std::abort();
}

std::string QuietHost::ChooseTemplate(const TemplateChoice& choice) {
  if (choice.Codes().empty()) return {};
  return TemplateChoice::Result(choice.Codes().front());
}

fs::path SourceDirectory() { return THA_SOURCE_DIR; }

}  // namespace tha::fuzz

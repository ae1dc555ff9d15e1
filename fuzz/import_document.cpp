// Fuzz target: any bytes as the exchange file of an import run into a scratch working directory.
// A run either completes or throws an error that leaves the working directory as it was.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "import/import_run.h"
#include "samples/example_nivelex.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = [] {
    const fs::path directory = tha::fuzz::ScratchDirectory("import");
    fs::create_directories(directory / "work");
    fs::create_directories(directory / "program");
    tha::example::WriteExampleNivelex(directory / "program");
    return directory;
  }();
  const fs::path input = root / "centro.xml";
  tha::fuzz::WriteBytes(input, std::string_view(reinterpret_cast<const char*>(data), size));

  tha::RunContext context{root / "work", root / "program", input.string()};
  tha::fuzz::QuietHost host(input.string());
  // Every import after the first keeps the tables it replaces: here, not in the user's folder.
  tha::ImportOptions options;
  options.backups = root / "copias";
  const tha::fuzz::Snapshot before = tha::fuzz::Take(context.working_directory);
  try {
    tha::RunImport(context, host, nullptr, options);
  } catch (const std::exception&) {
    if (tha::fuzz::Take(context.working_directory) != before) {
      tha::fuzz::Violated("a failed import changed the working directory");
    }
  }
  return 0;
}

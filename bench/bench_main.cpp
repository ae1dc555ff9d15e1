// horadex-aulexa-bench: times both directions on invented schools, each next to its floor measured
// in the same run, and the peak memory of each direction.
//
//   import floor: parse the same exchange file with pugixml, and write the same table bytes, each
//                 file flushed and renamed as the program does;
//   re-import floor: the import floor, and the replaced tables' bytes read and written once more,
//                 flushed, as the backup a re-import keeps;
//   export floor: read the same tables, and write the same output bytes, flushed and renamed.
//
// Every measurement runs in a process of its own, so that its peak memory is its own.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "bench/invented_school.h"
#include "bench/process.h"
#include "export/export_run.h"
#include "storage/file_system.h"
#include "run/paths.h"
#include "run/working_tables.h"
#include "import/import_run.h"

namespace fs = std::filesystem;
using namespace tha;

namespace {

constexpr const char* kUsage =
    "Usage: horadex-aulexa-bench [--sizes small,large,huge] [--shapes usual,collisions]\n"
    "                            [--repetitions N] [--seed N] [--dir DIR] [--keep]\n";

constexpr std::uint64_t kMiB = 1024 * 1024;

// One school's files: the exchange file, the level table beside the "program", the working
// directory, an empty one for a first import, and a scratch directory for the floors.
struct SchoolFiles {
  // Every other path derives from this one, so a measuring child process needs only the root to
  // find the whole school.
  fs::path root;
  fs::path Xml() const { return root / "centro.xml"; }
  fs::path Program() const { return root / "programa"; }
  fs::path Work() const { return root / "htemp"; }
  fs::path FirstWork() const { return root / "htemp-nuevo"; }
  fs::path Floor() const { return root / "suelo"; }
  fs::path Backups() const { return root / "copias"; }
  // Prepare takes the output's size from this path and the export floor reads its bytes there, so
  // it has to be where the export writes.
  fs::path Output() const { return DefaultOutputPath(Xml()); }
};

RunContext ContextFor(const SchoolFiles& school, const fs::path& work) {
  RunContext context;
  context.working_directory = work;
  context.program_directory = school.Program();
  return context;
}

// A run that stopped early would otherwise be timed as a very fast one; the exception ends the
// benchmark instead.
void RequireCompleted(RunOutcome outcome, const char* direction) {
  if (outcome != RunOutcome::kCompleted) {
    throw std::runtime_error(std::string("the ") + direction + " did not complete");
  }
}

// An import into `work`. Where it replaces tables it keeps them, as every import does; beside the
// school's files, not in the user's folder.
void Import(const SchoolFiles& school, const fs::path& work) {
  RunContext context = ContextFor(school, work);
  bench::SchoolHost host(school.Xml());
  ImportOptions options;
  options.backups = school.Backups();
  RequireCompleted(RunImport(context, host, nullptr, options), "import");
}

ExportReport Export(const SchoolFiles& school) {
  RunContext context = ContextFor(school, school.Work());
  bench::SchoolHost host(school.Xml());
  ExportReport report;
  RequireCompleted(RunExport(context, host, &report), "export");
  return report;
}

// The tables the import writes, and those the export reads (its eight and PERIODOS).
std::vector<std::string> ImportTables() {
  std::vector<std::string> names;
  for (const tables::WorkingTable* table : tables::kImportTables) names.emplace_back(table->file);
  return names;
}

// The export floor reads exactly these tables. If the export comes to read others, this list has
// to follow, or the ratio no longer compares like with like.
std::vector<std::string> ExportTables() {
  std::vector<std::string> names;
  for (const tables::WorkingTable* table :
       {&tables::kSoluc, &tables::kGrupost, &tables::kCursost, &tables::kProft, &tables::kAulat,
        &tables::kAsignomt, &tables::kDiashorast, &tables::kAsigt, &tables::kPeriodos}) {
    names.emplace_back(table->file);
  }
  return names;
}

struct Timing {
  double seconds = 0;      // wall clock
  double cpu_seconds = 0;  // of this process: a machine shared with others slows the first only
};

// The steady clock is not moved by changes to the system time. Setup placed before this call stays
// out of both figures, so callers do their preparation outside the function they pass.
Timing Time(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = bench::ProcessorSeconds();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          bench::ProcessorSeconds() - cpu_start};
}

// ---- One measurement, in a process of its own ----

Timing MeasureOnce(const std::string& kind, const SchoolFiles& school) {
  if (kind == "import") {
    // The directory is emptied before the clock starts, so each repetition is a first import that
    // finds no tables to replace.
    fs::remove_all(school.FirstWork());
    fs::create_directories(school.FirstWork());
    return Time([&] { Import(school, school.FirstWork()); });
  }
  // Runs over the directory Prepare has already filled, so there are tables to replace and to keep
  // as backups.
  if (kind == "reimport") return Time([&] { Import(school, school.Work()); });
  if (kind == "export") return Time([&] { Export(school); });
  // The table bytes are loaded before the clock starts: the floor charges for parsing the exchange
  // file and writing the tables, not for obtaining what to write.
  if (kind == "import-floor" || kind == "reimport-floor") {
    std::vector<std::pair<fs::path, std::string>> tables;
    for (const std::string& name : ImportTables()) {
      tables.emplace_back(school.Floor() / name, files::ReadWholeFile(school.Work() / name));
    }
    const bool backup = kind == "reimport-floor";
    return Time([&] {
      pugi::xml_document document;
      // A failed parse has to throw, because a floor that skipped the parsing would be too low and
      // make the import's ratio look worse.
      if (!document.load_file(school.Xml().c_str())) throw std::runtime_error("pugixml failed");
      for (const auto& [file, bytes] : tables) files::WriteFileAtomically(file, bytes);
      // The plain import floor ends here. The re-import floor goes on to read and write each table
      // once more, this time with the reading inside the timing.
      if (!backup) return;
      for (const std::string& name : ImportTables()) {
        files::WriteFileAtomically(school.Floor() / ("copia-" + name),
                                   files::ReadWholeFile(school.Work() / name));
      }
    });
  }
  if (kind == "export-floor") {
    // The output bytes are the export's own result, so they are loaded outside the timing. The
    // tables are read inside it and their contents dropped, since only the cost of reading them
    // counts.
    const std::string output = files::ReadWholeFile(school.Output());
    return Time([&] {
      for (const std::string& name : ExportTables()) files::ReadWholeFile(school.Work() / name);
      files::WriteFileAtomically(school.Floor() / school.Output().filename(), output);
    });
  }
  throw std::runtime_error("unknown measurement " + kind);
}

// The child's side of the exchange with MeasureInChild: one line holding seconds, CPU seconds and
// peak bytes, in that order. The peak covers the whole life of the process, including whatever a
// floor loaded before its clock started.
int RunMeasurement(const std::string& kind, const fs::path& root, const fs::path& result) {
  const Timing timing = MeasureOnce(kind, SchoolFiles{root});
  std::ofstream(result) << timing.seconds << " " << timing.cpu_seconds << " "
                        << bench::PeakMemoryBytes() << "\n";
  return 0;
}

// ---- The driver ----

struct Sample {
  double seconds = 0;
  double cpu_seconds = 0;
  std::uint64_t peak = 0;
};

// Starts this same program with --measure, the kind, the root and a result file, and reads the
// figures back from that file. A non-zero exit status or an unusable result becomes an exception,
// so no sample is silently left out of a series.
Sample MeasureInChild(const fs::path& self, const std::string& kind, const SchoolFiles& school) {
  const fs::path result = school.root / "measurement.txt";
  // Without this, a child that wrote nothing would leave the previous measurement's figures to be
  // read as its own.
  fs::remove(result);
  if (bench::RunProgram(self, {"--measure", kind, files::PathText(school.root),
                                files::PathText(result)}) != 0) {
    throw std::runtime_error("measuring " + kind + " failed");
  }
  Sample sample;
  // The fields must be read in the order RunMeasurement writes them. If the file is missing or
  // unreadable, seconds stays at 0 and the next line rejects the sample.
  std::ifstream(result) >> sample.seconds >> sample.cpu_seconds >> sample.peak;
  if (sample.seconds <= 0) throw std::runtime_error("no result for " + kind);
  return sample;
}

// The repetitions of one measurement. Times are all kept for the best and the median, while of the
// memory only the highest peak is kept.
struct Series {
  std::vector<double> seconds;
  std::vector<double> cpu_seconds;
  std::uint64_t peak = 0;
  void Add(const Sample& sample) {
    seconds.push_back(sample.seconds);
    cpu_seconds.push_back(sample.cpu_seconds);
    peak = std::max(peak, sample.peak);
  }
  // Needs at least one sample, as do Median and BestCpu. RunBenchmark guarantees it by never going
  // below one repetition.
  double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this takes the upper of the two middle values: of 4 samples it is the
    // third. Of 3 it is the second.
    return sorted[sorted.size() / 2];
  }
  double BestCpu() const { return *std::min_element(cpu_seconds.begin(), cpu_seconds.end()); }
};

struct Result {
  bench::SchoolSize size;
  bench::Shape shape = bench::Shape::kUsual;
  std::uint64_t xml_bytes = 0;
  std::uint64_t output_bytes = 0;
  std::size_t activities = 0;
  Series import, import_floor, reimport, reimport_floor, export_, export_floor;
  // Four times the exchange file plus a fixed 40 MiB: a file of 10 MiB allows a peak of 80 MiB.
  std::uint64_t MemoryLimit() const { return 4 * xml_bytes + 40 * kMiB; }
};

// Writes the school, imports it once, solves it, and exports it once: the floors copy what the
// program writes, and the first runs leave the working directory as it stays between runs.
Result Prepare(const bench::SchoolSize& size, bench::Shape shape, std::uint64_t seed,
               const SchoolFiles& school) {
  fs::remove_all(school.root);
  // The first-import directory is not among these, because each import measurement makes its own
  // afresh.
  for (const fs::path& dir : {school.root, school.Program(), school.Work(), school.Floor()}) {
    fs::create_directories(dir);
  }
  const std::string xml = bench::SchoolXml(size, shape, seed);
  files::WriteFileAtomically(school.Xml(), xml);
  bench::WriteLevelTable(size, school.Program());
  // The order of these steps is fixed: WriteSoluc picks from the tables the import leaves, the
  // export needs the SOLUC it writes, and the output's size below exists only after the export.
  Import(school, school.Work());
  bench::WriteSoluc(size, seed, school.Work());
  const ExportReport exported = Export(school);

  Result result;
  result.size = size;
  result.shape = shape;
  result.xml_bytes = xml.size();
  result.output_bytes = fs::file_size(school.Output());
  result.activities = exported.activities;
  return result;
}

std::string Megabytes(std::uint64_t bytes) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(1) << static_cast<double>(bytes) / kMiB << " MiB";
  return text.str();
}

std::string Fixed(double value, int decimals) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(decimals) << value;
  return text.str();
}

const char* Verdict(bool ok) { return ok ? "ok" : "OVER"; }

std::string Times(const Series& series) {
  return Fixed(series.Best(), 3) + " s (median " + Fixed(series.Median(), 3) + ", cpu " +
         Fixed(series.BestCpu(), 3) + ")";
}

// The most a direction may cost, in times its floor, on the large and the huge school.
constexpr double kTargetRatio = 1.5;

// Compares best with best, so one slow repetition does not decide. Against a floor of 0.20 s a run
// of 0.29 s passes and one of 0.31 s does not.
bool WithinTarget(const Series& run, const Series& floor) {
  return run.Best() <= kTargetRatio * floor.Best();
}

// "  import 0.316 s (...)  floor 0.143 s (...)  ratio 2.21  ok"
std::string Direction(const char* name, const Series& run, const Series& floor, bool checked) {
  const double ratio = run.Best() / floor.Best();
  return std::string("  ") + name + " " + Times(run) + "  floor " + Times(floor) + "  ratio " +
         Fixed(ratio, 2) + (checked ? std::string("  ") + Verdict(WithinTarget(run, floor)) : "") +
         "\n";
}

std::string SchoolName(const Result& r) {
  return r.size.name + " (" + bench::ShapeName(r.shape) + ")";
}

// Prints the figures and returns whether the large and the huge school meet every target.
bool Report(const std::vector<Result>& results) {
  bool all_ok = true;
  // Goes by the name alone: the small school's figures are printed without a verdict and do not
  // affect the exit status.
  const auto checked = [](const Result& r) { return r.size.name != "small"; };
  std::cout << "\nWall-clock times are the best of the repetitions; the process's own CPU time\n"
               "beside them shows how much of a slow run was the machine's other work.\n";
  for (const Result& r : results) {
    const bool times_ok = WithinTarget(r.import, r.import_floor) &&
                          WithinTarget(r.reimport, r.reimport_floor) &&
                          WithinTarget(r.export_, r.export_floor);
    // The first import and the re-import share one memory figure, the higher of the two. The
    // export is held to the same limit separately.
    const std::uint64_t import_peak = std::max(r.import.peak, r.reimport.peak);
    const bool memory_ok = import_peak <= r.MemoryLimit() && r.export_.peak <= r.MemoryLimit();
    if (checked(r)) all_ok = all_ok && times_ok && memory_ok;
    std::cout << "\n" << SchoolName(r) << ": " << r.size.teachers << " teachers, "
              << r.size.materias << " MATERIAS records, " << r.size.courses << " courses, "
              << r.size.units << " units, " << r.size.rooms << " rooms, " << r.size.lessons
              << " SOLUC rows; exchange file " << Megabytes(r.xml_bytes) << ", output "
              << Megabytes(r.output_bytes) << " (" << r.activities << " activities)\n"
              << Direction("import", r.import, r.import_floor, checked(r))
              << Direction("re-import", r.reimport, r.reimport_floor, checked(r))
              << Direction("export", r.export_, r.export_floor, checked(r))
              << "  peak memory: import " << Megabytes(import_peak) << ", export "
              << Megabytes(r.export_.peak) << "; limit " << Megabytes(r.MemoryLimit())
              << (checked(r) ? std::string("  ") + Verdict(memory_ok) : "") << "\n";
  }
  // Compares each result with the one before it. Results are grouped by shape, so the shape test
  // below drops the step from one shape's last size to the next shape's first.
  for (std::size_t i = 1; i < results.size(); ++i) {
    const Result& from = results[i - 1];
    const Result& to = results[i];
    if (from.shape != to.shape) continue;
    // Growth is measured in lessons. From 20000 to 200000 the data grow tenfold, so each direction
    // may take up to 12 times as long, which leaves a fifth for costs that rise faster than the
    // data.
    const double data = static_cast<double>(to.size.lessons) / from.size.lessons;
    const double import_growth = to.import.Best() / from.import.Best();
    const double export_growth = to.export_.Best() / from.export_.Best();
    const bool ok = import_growth <= 1.2 * data && export_growth <= 1.2 * data;
    // Only this step counts towards the result, and only when the two sizes were run next to each
    // other in this order. Other steps are printed without a verdict.
    if (from.size.name == "large" && to.size.name == "huge") all_ok = all_ok && ok;
    std::cout << "\n" << SchoolName(from) << " -> " << to.size.name << ": data x"
              << Fixed(data, 0) << ", import time x" << Fixed(import_growth, 1)
              << ", export time x" << Fixed(export_growth, 1)
              << (from.size.name == "large" && to.size.name == "huge"
                      ? std::string("  ") + Verdict(ok)
                      : "")
              << "\n";
  }
  return all_ok;
}

int RunBenchmark(const fs::path& self, const std::vector<std::string>& args) {
  std::vector<bench::SchoolSize> sizes;
  std::vector<bench::Shape> shapes;
  int repetitions = 3;
  std::uint64_t seed = 2026;
  fs::path dir = fs::temp_directory_path() / "horadex-aulexa-bench";
  bool keep = false;
  // An option that takes a value consumes it with ++i. If it comes last, has_value is false, no
  // branch matches, and it ends at the usage text with status 2, as an unknown option does.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--sizes" && has_value) {
      std::stringstream list(args[++i]);
      // Giving the option twice adds to the list instead of replacing it. An empty name, as
      // between two commas, is unknown and throws.
      for (std::string name; std::getline(list, name, ',');) {
        std::optional<bench::SchoolSize> size = bench::SchoolNamed(name);
        if (!size) throw std::runtime_error("unknown size " + name);
        sizes.push_back(*size);
      }
    } else if (arg == "--shapes" && has_value) {
      std::stringstream list(args[++i]);
      for (std::string name; std::getline(list, name, ',');) {
        std::optional<bench::Shape> shape = bench::ShapeNamed(name);
        if (!shape) throw std::runtime_error("unknown shape " + name);
        shapes.push_back(*shape);
      }
    } else if (arg == "--repetitions" && has_value) {
      // Zero and negative numbers become 1, because Series cannot give a best time without a
      // sample. Text that is no number makes stoi throw, which main reports with status 1.
      repetitions = std::max(1, std::stoi(args[++i]));
    } else if (arg == "--seed" && has_value) {
      seed = std::stoull(args[++i]);
    } else if (arg == "--dir" && has_value) {
      dir = args[++i];
    } else if (arg == "--keep") {
      keep = true;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (sizes.empty()) sizes = {bench::SmallSchool(), bench::LargeSchool(), bench::HugeSchool()};
  if (shapes.empty()) shapes = {bench::Shape::kUsual, bench::Shape::kCollisions};

  std::cout << "horadex-aulexa-bench: seed " << seed << ", " << repetitions << " repetitions, "
            << std::thread::hardware_concurrency() << " hardware threads, data in "
            << files::PathText(dir) << "\n";
  std::vector<Result> results;
  for (const bench::Shape shape : shapes) {
    for (const bench::SchoolSize& size : sizes) {
      // Each pair of size and shape has its own directory, such as large-collisions, so preparing
      // one leaves the others' files alone.
      const SchoolFiles school{dir / (size.name + "-" + bench::ShapeName(shape))};
      std::cout << size.name << " (" << bench::ShapeName(shape) << "): preparing..." << std::flush;
      Result result = Prepare(size, shape, seed, school);
      std::cout << " measuring" << std::flush;
      for (int rep = 0; rep < repetitions; ++rep) {
        // Each floor is measured right before its run, repetition by repetition, so that a slow
        // spell of the machine tends to fall on both and disturbs their ratio less.
        result.import_floor.Add(MeasureInChild(self, "import-floor", school));
        result.import.Add(MeasureInChild(self, "import", school));
        result.reimport_floor.Add(MeasureInChild(self, "reimport-floor", school));
        result.reimport.Add(MeasureInChild(self, "reimport", school));
        result.export_floor.Add(MeasureInChild(self, "export-floor", school));
        result.export_.Add(MeasureInChild(self, "export", school));
        std::cout << "." << std::flush;
      }
      std::cout << "\n";
      results.push_back(std::move(result));
    }
  }
  const bool ok = Report(results);
  // An exception leaves the function before this point, so after a failed measurement the files
  // stay on disk.
  if (!keep) fs::remove_all(dir);
  // Status 1 means a missed target here and an error in main; 2 is kept for wrong options.
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Every measurement, the floors' too, runs as the programs do.
  tha::KeepFreedMemoryForReuse();
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    // The form in which MeasureInChild starts this program. It has to be recognised before the
    // ordinary options, which know no --measure.
    if (args.size() == 4 && args[0] == "--measure") {
      return RunMeasurement(args[1], args[2], args[3]);
    }
    // Only the file name comes from argv[0]; the directory is asked for separately, so the
    // children start whatever the current directory is.
    const fs::path self = ExecutableDirectory() / fs::path(argv[0]).filename();
    return RunBenchmark(self, args);
  } catch (const std::exception& error) {
    std::cerr << "horadex-aulexa-bench: " << error.what() << "\n";
    return 1;
  }
}

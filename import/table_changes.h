// What a re-import changes: the set of tables it writes compared with the set it replaces, row by
// row through the platform key each table keeps beside its short code. Whatever the timetable
// product keeps by those codes (its solution above all) points at other rows when a code changes
// owner, so those changes come first.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tha {

// One row as the comparison sees it; all Windows-1252.
struct ComparedRow {
  std::string key;   // the platform's key
  std::string code;  // the short code
  std::string name;
};

struct TableChanges {
  std::string table;  // "PROFT"
  std::vector<ComparedRow> added;
  std::vector<ComparedRow> removed;
  std::vector<std::pair<ComparedRow, ComparedRow>> renamed;  // before, after: same key and code
  std::vector<std::pair<ComparedRow, ComparedRow>> recoded;  // before, after: same key
  std::vector<std::pair<ComparedRow, ComparedRow>> reowned;  // before, after: same code

  bool Empty() const {
    return added.empty() && removed.empty() && renamed.empty() && recoded.empty() &&
           reowned.empty();
  }
  // "PROFT: 1 nuevo, 1 quitado, 2 códigos cambian de dueño" (UTF-8).
  std::string CountsLine() const;
  // Every change, a line each, with both codes and names (UTF-8).
  std::vector<std::string> DetailLines() const;
};

struct TableSetChanges {
  enum class Outcome {
    kCompared,
    kNothingBefore,  // no table of the set was there: a first import
    kUnreadable,     // an old table could not be read; `error` says why
  };
  Outcome outcome = Outcome::kNothingBefore;
  std::string error;                // UTF-8
  std::vector<TableChanges> tables;  // every table compared, in the import's order

  // Whether some short code now names another row than before.
  bool CodesChangeOwner() const;
  // The summary's lines (UTF-8): one per table with changes, or one that says why there are none.
  std::vector<std::string> SummaryLines() const;
  // The report's section beneath the summary (UTF-8): every change, a line each; nothing when
  // there is none (the summary's lines say so).
  std::string Text() const;
};

// Compares the tables of `before` (the working directory, names in any case) with those of
// `after` (the new set). Never throws for a table it cannot read: it says so in the result.
TableSetChanges CompareTableSets(const std::filesystem::path& before,
                                 const std::filesystem::path& after);

}  // namespace tha

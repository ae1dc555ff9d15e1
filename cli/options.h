// How every order of horadex-aulexa reads its arguments: one operand at most, options written
// `--name VALUE` or `--name=VALUE`, `--help` for the order's own help, and one shape for every
// usage error (the problem, then the order's usage line).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tha::cli {

struct OrderSyntax {
  std::string_view usage;            // "Uso: horadex-aulexa import ARCHIVO.xml [...]"
  std::string_view help;             // what the order does, and its options, for --help
  std::vector<std::string_view> options;  // "--workdir", ...; each takes a value
  std::string_view operand_missing;  // "Falta el archivo XML"; empty: the order takes no operand
  std::vector<std::string_view> flags;  // "--verbose", ...; options without a value
  bool operand_optional = false;  // with operand_missing empty: one may still be given
};

struct OrderArguments {
  std::optional<std::string> operand;
  std::map<std::string, std::string, std::less<>> values;  // by option name, "--workdir"
  std::set<std::string, std::less<>> flags;                 // the flags given, "--verbose"

  std::optional<std::string> Value(std::string_view option) const;
  bool Has(std::string_view flag) const { return flags.find(flag) != flags.end(); }
};

// Reads `args` (the words after the order's name). Returns the arguments, or nothing after it
// has printed the help (`*exit_code` 0) or a usage error (`*exit_code` 2).
std::optional<OrderArguments> ParseOrderArguments(const OrderSyntax& syntax,
                                                  const std::vector<std::string>& args,
                                                  int* exit_code);

// Whether the working directory exists; when not, says so with how to name another, on standard
// error. The directory is never created: the timetable product owns it, and a missing one
// usually means a wrong path.
bool RequireWorkingDirectory(const std::filesystem::path& directory);

// A usage error found after parsing (a bad option value): the problem, then the usage line.
int UsageError(const OrderSyntax& syntax, const std::string& problem);

}  // namespace tha::cli

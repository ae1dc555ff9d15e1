/*
 * Sorts an order's words into an operand, option values and flags, going by the lists of names the
 * order passes in. The parser makes one pass from left to right and stops at the first problem or
 * request for help; by then it has printed its text and set the exit code, which the caller just
 * returns. The orders use the same usage error for values they reject later, and check the working
 * directory as a separate step after parsing.
 */
#include "cli/options.h"

#include <algorithm>
#include <iostream>

#include "cli/commands.h"
#include "storage/file_system.h"

namespace tha::cli {

// Nothing means the option was not given; `--output=` gives an empty string instead.
std::optional<std::string> OrderArguments::Value(std::string_view option) const {
  const auto found = values.find(option);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

bool RequireWorkingDirectory(const std::filesystem::path& directory) {
  // The overload with an error code does not throw, so a directory that cannot be examined is
  // reported like one that does not exist.
  std::error_code ignored;
  if (std::filesystem::is_directory(directory, ignored)) return true;
  std::cerr << "No existe el directorio de trabajo: " << files::PathText(directory)
            << "\nIndique el de Horadex con --workdir DIR o con la variable HORADEX_WORKDIR.\n";
  return false;
}

int UsageError(const OrderSyntax& syntax, const std::string& problem) {
  std::cerr << problem << "\n" << syntax.usage;
  return kExitUsage;
}

// On success `*exit_code` is left as it was, so it has a meaning only when nothing is returned.
std::optional<OrderArguments> ParseOrderArguments(const OrderSyntax& syntax,
                                                  const std::vector<std::string>& args,
                                                  int* exit_code) {
  const auto known = [&](std::string_view name) {
    return std::find(syntax.options.begin(), syntax.options.end(), name) != syntax.options.end();
  };
  const auto is_flag = [&](std::string_view name) {
    return std::find(syntax.flags.begin(), syntax.flags.end(), name) != syntax.flags.end();
  };
  OrderArguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << syntax.usage << "\n" << syntax.help;
      *exit_code = kExitOk;
      return std::nullopt;
    }
    if (arg.starts_with("--")) {
      const std::size_t equals = arg.find('=');
      // Only the first equals sign splits: `--workdir=a=b` gives the value a=b. Without one,
      // `equals` is npos and the name is the whole word.
      const std::string name = arg.substr(0, equals);
      if (is_flag(name) && equals == std::string::npos) {
        parsed.flags.insert(name);
        continue;
      }
      if (is_flag(name)) {
        *exit_code = UsageError(syntax, name + " no lleva valor");
        return std::nullopt;
      }
      if (!known(name)) {
        *exit_code = UsageError(syntax, "Opción desconocida: " + name);
        return std::nullopt;
      }
      if (equals != std::string::npos) {
        parsed.values[name] = arg.substr(equals + 1);
      } else if (i + 1 == args.size()) {
        *exit_code = UsageError(syntax, "Falta el valor de " + name);
        return std::nullopt;
      } else {
        // The next word is taken whatever it looks like, so in `--workdir --help` the directory is
        // "--help". A repeated option keeps its last value.
        parsed.values[name] = args[++i];
      }
    } else if (arg.size() > 1 && arg.front() == '-') {
      *exit_code = UsageError(syntax, "Opción desconocida: " + arg);
      return std::nullopt;
    } else if (parsed.operand || (syntax.operand_missing.empty() && !syntax.operand_optional)) {
      *exit_code = UsageError(syntax, "Sobra el argumento: " + arg);
      return std::nullopt;
    } else {
      parsed.operand = arg;
    }
  }
  if (!parsed.operand && !syntax.operand_missing.empty()) {
    *exit_code = UsageError(syntax, std::string(syntax.operand_missing));
    return std::nullopt;
  }
  return parsed;
}

}  // namespace tha::cli

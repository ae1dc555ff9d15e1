/*
 * Turns the parsed command line of a conversion into what its run takes: a context with the two
 * directories, withheld when the working directory does not exist, and the exchange file's path as
 * text.
 */
#include "cli/conversion_order.h"

#include "run/paths.h"
#include "storage/file_system.h"

namespace tha::cli {

std::optional<RunContext> ConversionContext(const OrderArguments& parsed) {
  const std::optional<std::string> workdir = parsed.Value("--workdir");
  RunContext context;
  context.working_directory = workdir ? files::PathFromUtf8(*workdir) : DefaultWorkingDirectory();
  context.program_directory = ExecutableDirectory();
  if (!RequireWorkingDirectory(context.working_directory)) return std::nullopt;
  return context;
}

std::string ExchangeFileText(const std::string& operand) {
  return files::PathText(files::PathFromUtf8(operand));
}

}  // namespace tha::cli

// The subcommands of horadex-aulexa. Each takes the arguments after its own name and returns the
// process's exit code: 0 done, 1 an error, 2 bad usage, 3 a precondition failed.
#pragma once

#include <string>
#include <vector>

namespace tha::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitPrecondition = 3;

int RunDumpCommand(const std::vector<std::string>& args);
int RunImportCommand(const std::vector<std::string>& args);
int RunExportCommand(const std::vector<std::string>& args);
int RunRecoverCommand(const std::vector<std::string>& args);
int RunRestoreCommand(const std::vector<std::string>& args);

}  // namespace tha::cli

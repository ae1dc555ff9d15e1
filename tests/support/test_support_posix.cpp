// The tests' POSIX half: programs run through sh, Python among them.
#include <cstdlib>

#include <sys/wait.h>

#include "support/test_support.h"

namespace tha::test {

namespace fs = std::filesystem;

std::string Quote(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) {
    // Inside single quotes sh takes everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string WithVariable(const std::string& name, const std::string& value) {
  return name + "=" + Quote(value) + " ";
}

std::string InDirectory(const fs::path& directory) { return "cd " + Quote(Utf8(directory)) + " && "; }

ProcessResult RunCommand(const std::string& command_line) {
  ScratchDir scratch;
  const fs::path out = scratch / "out";
  const fs::path err = scratch / "err";
  // In a chain such as "cd dir && program" the redirections bind to the last command only.
  const std::string full = command_line + " >" + Quote(out.string()) + " 2>" + Quote(err.string()) +
                           " </dev/null";
  ProcessResult result;
  const int status = std::system(full.c_str());
  // Any status other than a normal exit, such as a shell ended by a signal, becomes -1, which
  // KilledByFault counts as a kill.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = fs::exists(out) ? ReadFile(out) : "";
  result.err = fs::exists(err) ? ReadFile(err) : "";
  return result;
}

ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args) {
  ScratchDir scratch;
  // The script lives in `scratch`, which must outlast RunCommand's wait for Python.
  const fs::path file = scratch / "script.py";
  WriteFile(file, script);
  std::string command = Quote(THA_PYTHON) + " " + Quote(file.string());
  for (const auto& arg : args) command += " " + Quote(arg);
  return RunCommand(command);
}

bool KilledByFault(const ProcessResult& result) {
  return result.exit_code == 137 || result.exit_code == -1;
}

}  // namespace tha::test

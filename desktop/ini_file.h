// "Horadex.ini", where the host reads the outcome of the embedded mode. The file is edited line
// by line: the one key is replaced or added and every other byte of the file stays as it was.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tha::desktop {

// The INI file could not be read or replaced; what() is "Unable to write to " and the full path.
class IniWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's bytes with `key=value` set in `[section]`. Section and key names match without
// regard to the case of A to Z, as Windows' own INI functions match them; the first section of
// that name counts. An existing key line is replaced in place (the first one, keeping its line
// end); a missing key is added after the section's last non-blank line; a missing section is
// added at the end. New lines end like the file's first line, or with CR LF in an empty file.
std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value);

// Applies SetIniValue to a file, creating it when missing, and replaces the file through a
// temporary file beside it, so that the host never reads half a file.
void WriteIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value);

}  // namespace tha::desktop

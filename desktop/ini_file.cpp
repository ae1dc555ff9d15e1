/*
 * Sets one key in INI text by splicing bytes, not by parsing and rewriting the file. SplitLines
 * records where each line starts, SectionName and IsKeyLine classify the lines, and SetIniValue
 * uses the offsets to copy the untouched text before and after the change. WriteIniValue wraps
 * this in a read and an atomic write, and reports failures there as one exception type.
 */
#include "desktop/ini_file.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "storage/file_system.h"
#include "text/ascii.h"

namespace tha::desktop {
namespace {

struct Line {
  std::size_t begin = 0;  // offset of the line's text in the content
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\n" or empty on a last line without one
};

// The lines are views into `content`, which must outlive them. "a\r\nb" gives "a" at 0 ending in
// CR LF and "b" at 3 with an empty end; a final line end adds no extra empty line.
std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  std::size_t begin = 0;
  while (begin < content.size()) {
    std::size_t newline = content.find('\n', begin);
    if (newline == std::string_view::npos) {
      lines.push_back({begin, content.substr(begin), {}});
      break;
    }
    std::size_t text_end = newline;
    // The bound keeps an empty line from looking back into the line before it.
    if (text_end > begin && content[text_end - 1] == '\r') --text_end;
    lines.push_back({begin, content.substr(begin, text_end - begin),
                     content.substr(text_end, newline + 1 - text_end)});
    begin = newline + 1;
  }
  return lines;
}

std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The name of a section header line, or nothing when the line is no header.
bool SectionName(std::string_view text, std::string_view* name) {
  text = Trim(text);
  if (text.empty() || text.front() != '[') return false;
  // Without a closing bracket the find gives npos and the rest of the line is the name. "[ Main ]
  // x" gives "Main".
  text.remove_prefix(1);
  *name = Trim(text.substr(0, text.find(']')));
  return true;
}

bool IsKeyLine(std::string_view text, std::string_view key) {
  text = Trim(text);
  // A line starting with ';' is a comment, so ";key=1" is left alone and does not count as the
  // key.
  if (text.empty() || text.front() == ';') return false;
  const std::size_t equals = text.find('=');
  return equals != std::string_view::npos && EqualIgnoringAsciiCase(Trim(text.substr(0, equals)), key);
}

}  // namespace

std::string SetIniValue(std::string_view content, std::string_view section, std::string_view key,
                        std::string_view value) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  const std::string entry = std::string(key) + "=" + std::string(value);
  std::vector<Line> lines = SplitLines(content);
  // Trim removes only spaces and tabs, so a UTF-8 mark would hide a header on the first line. The
  // offset moves along with the text, which keeps the mark in the output when that line is
  // replaced.
  if (!lines.empty() && lines.front().text.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    lines.front().text.remove_prefix(kUtf8Mark.size());
    lines.front().begin += kUtf8Mark.size();
  }
  std::string_view line_end = "\r\n";
  if (!lines.empty() && !lines.front().end.empty()) line_end = lines.front().end;

  std::size_t header = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionName(lines[i].text, &name) && EqualIgnoringAsciiCase(name, section)) {
      header = i;
      break;
    }
  }

  std::string result;
  if (header == lines.size()) {
    result.assign(content);
    // An unfinished last line is ended first, or the new header would be joined to it.
    if (!result.empty() && result.back() != '\n') result += line_end;
    result += "[" + std::string(section) + "]" + std::string(line_end) + entry +
              std::string(line_end);
    return result;
  }

  // Starts at the header, so a section that is empty or holds only blank lines gets the key
  // directly below its header.
  std::size_t last_filled = header;
  for (std::size_t i = header + 1; i < lines.size(); ++i) {
    std::string_view name;
    if (SectionName(lines[i].text, &name)) break;
    if (IsKeyLine(lines[i].text, key)) {
      result.assign(content.substr(0, lines[i].begin));
      result += entry;
      // Copying resumes at the old line end, so that is kept, while the whole old text goes,
      // indentation included.
      result.append(content.substr(lines[i].begin + lines[i].text.size()));
      return result;
    }
    if (!Trim(lines[i].text).empty()) last_filled = i;
  }

  // The key goes after the section's last non-blank line, which may be the file's last line
  // without a line end.
  const Line& after = lines[last_filled];
  // For y added to [a] in "[a]\r\nx=1\r\n\r\n[b]", the last filled line starts at 5 with 3
  // characters and a 2-byte end, so the key goes in at 10, before the blank line.
  const std::size_t insert_at = after.begin + after.text.size() + after.end.size();
  result.assign(content.substr(0, insert_at));
  if (after.end.empty()) result += line_end;
  result += entry + std::string(line_end);
  result.append(content.substr(insert_at));
  return result;
}

void WriteIniValue(const std::filesystem::path& file, std::string_view section,
                   std::string_view key, std::string_view value) {
  // Made absolute before the try so that the message can name the full path; an error from this
  // call itself is not turned into IniWriteError.
  const std::filesystem::path full_path = std::filesystem::absolute(file);
  try {
    std::string content;
    if (std::filesystem::exists(full_path)) content = files::ReadWholeFile(full_path);
    files::WriteFileAtomically(full_path, SetIniValue(content, section, key, value));
  } catch (const std::exception&) {
    throw IniWriteError("Unable to write to " + files::PathText(full_path));
  }
}

}  // namespace tha::desktop

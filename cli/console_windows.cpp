// The console on Windows. A console shows bytes in its own code page (850 or 1252 in a Spanish
// Windows), and the C runtime hands it one byte at a time, so the program's UTF-8 would come out
// garbled: text for a console goes to it as UTF-16, and answers typed there are read as UTF-16.
#include <cstddef>
#include <iostream>
#include <streambuf>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "cli/console.h"
#include "text/wide_text.h"

namespace tha::cli {

namespace {

// A stream buffer that writes its text to a console as UTF-16, whole characters at a time.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= kChunk) Write();
    return c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, static_cast<std::size_t>(count));
    if (pending_.size() >= kChunk) Write();
    return count;
  }
  int sync() override { return Write() ? 0 : -1; }

 private:
  static constexpr std::size_t kChunk = 4096;

  // Writes what is pending but an unfinished character at its end, whose bytes are yet to come.
  bool Write() {
    std::size_t complete = pending_.size();
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length > back) complete = pending_.size() - back;
      break;
    }
    if (complete == 0) return true;
    const std::wstring text = WideFromUtf8(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
    const wchar_t* next = text.data();
    DWORD left = static_cast<DWORD>(text.size());
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(console_, next, left, &written, nullptr) || written == 0) return false;
      next += written;
      left -= written;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

// ConsoleBuffer under one stream that goes to a console, the stream's own buffer put back at the
// end.
class AttachedBuffer {
 public:
  AttachedBuffer(std::ostream& stream, DWORD which) : stream_(stream) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;
    stream.flush();
    buffer_ = std::make_unique<ConsoleBuffer>(handle);
    previous_ = stream.rdbuf(buffer_.get());
  }
  ~AttachedBuffer() {
    if (!buffer_) return;
    stream_.flush();
    stream_.rdbuf(previous_);
  }
  AttachedBuffer(const AttachedBuffer&) = delete;
  AttachedBuffer& operator=(const AttachedBuffer&) = delete;

 private:
  std::ostream& stream_;
  std::unique_ptr<ConsoleBuffer> buffer_;
  std::streambuf* previous_ = nullptr;
};

}  // namespace

struct ConsoleStreams::Buffers {
  AttachedBuffer out{std::cout, STD_OUTPUT_HANDLE};
  AttachedBuffer err{std::cerr, STD_ERROR_HANDLE};
};

ConsoleStreams::ConsoleStreams() : buffers_(std::make_unique<Buffers>()) {}
ConsoleStreams::~ConsoleStreams() = default;

bool IsInteractiveTerminal() {
  // _isatty is also true for the NUL device; only a console has a console mode.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// A console hands narrow reads over in its own code page, so an accented code typed there is read
// as UTF-16 instead.
bool ReadAnswer(std::string& line) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return static_cast<bool>(std::getline(std::cin, line));
  std::wstring typed;
  for (;;) {
    wchar_t unit = 0;
    DWORD read = 0;
    if (!ReadConsoleW(input, &unit, 1, &read, nullptr) || read == 0) {
      if (typed.empty()) return false;
      break;
    }
    if (unit == L'\n') break;
    typed += unit;
  }
  if (!typed.empty() && typed.back() == L'\r') typed.pop_back();
  if (!typed.empty() && typed.front() == L'\x1A') return false;  // Ctrl+Z: the end of input
  line = Utf8FromWide(typed);
  return true;
}

}  // namespace tha::cli

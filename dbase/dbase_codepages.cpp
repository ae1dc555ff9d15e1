/*
 * Works out which code page a table's text is in and turns that text into Windows-1252 one byte at
 * a time. CodePageOfDriver gets a code page number from the header's driver byte or driver name,
 * TextMapForCodePage turns the number into a 256-entry map or null, and AppendAsCp1252 applies the
 * map, taking null to mean that the bytes stay as they are. Maps are built on first request and
 * kept in a cache shared under a mutex, so a pointer handed out can be used without holding the
 * lock.
 */
#include "dbase/dbase_codepages.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <span>

#include "text/single_byte_charsets.h"
#include "text/text_encoding.h"

namespace tha::dbase::detail {

namespace {

// The language driver bytes of dBase and FoxPro headers and their code pages.
struct DriverCodePage {
  unsigned char id;
  int code_page;
};
constexpr DriverCodePage kDrivers[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},  {0x09, 437},
    {0x0A, 850},  {0x0B, 437},  {0x0D, 437},  {0x0E, 850},   {0x0F, 437},  {0x10, 850},
    {0x11, 437},  {0x12, 850},  {0x13, 932},  {0x14, 850},   {0x15, 437},  {0x16, 850},
    {0x17, 865},  {0x18, 437},  {0x19, 437},  {0x1A, 850},   {0x1B, 437},  {0x1C, 863},
    {0x1D, 850},  {0x1F, 852},  {0x22, 852},  {0x23, 852},   {0x24, 860},  {0x25, 850},
    {0x26, 866},  {0x37, 850},  {0x40, 852},  {0x4D, 936},   {0x4E, 949},  {0x4F, 950},
    {0x50, 874},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252},  {0x64, 852},  {0x65, 866},
    {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x78, 950},  {0x79, 949},
    {0x7A, 936},  {0x7B, 932},  {0x7C, 874},  {0x7D, 1255},  {0x7E, 1256}, {0x96, 10007},
    {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253},
    {0xCC, 1257},
};

// Code pages translated letter by letter into Windows-1252, through their tables in text/.
constexpr int kTranslatedCodePages[] = {437,  850,  852,   857,  860,  861,
                                        863,  865,  10000, 1250, 1254, 1257};

// Code pages whose letters are not Windows-1252 ones: only their ASCII is kept.
constexpr int kForeignCodePages[] = {737,  866,  874,  932,  936,   949,   950,  1251,
                                     1253, 1255, 1256, 10006, 10007, 10029};

bool Contains(std::span<const int> code_pages, int code_page) {
  return std::find(code_pages.begin(), code_pages.end(), code_page) != code_pages.end();
}

// `charset` null: every byte above ASCII becomes '?'.
TextMap BuildMap(const SingleByteCharset* charset) {
  TextMap map{};
  for (int byte = 0; byte < 0x80; ++byte) map[byte] = static_cast<unsigned char>(byte);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const char32_t code_point = charset == nullptr
                                    ? kInvalidCodePoint
                                    : charset->CodePoint(static_cast<unsigned char>(byte));
    // A byte with no code point in the charset and a character that CodePointToCp1252 refuses both
    // end up negative, so a single test gives them '?'.
    const int converted = code_point == kInvalidCodePoint ? -1 : CodePointToCp1252(code_point);
    map[byte] = static_cast<unsigned char>(converted < 0 ? '?' : converted);
  }
  return map;
}

}  // namespace

int CodePageOfDriver(unsigned char driver_id, std::string_view driver_name) {
  // dBase 7 names its driver: "DBWIN..." is Windows ANSI, "DBnnn..." the DOS code page nnn.
  if (driver_name.size() >= 5 && driver_name.substr(0, 5) == "DBWIN") return 1252;
  // "DB850ES0" builds 8, 85, 850 from its three digits. A non-digit among them, or "000", leaves 0
  // and the driver byte decides instead. The size test guarantees that the three characters exist.
  if (driver_name.size() >= 5 && driver_name.substr(0, 2) == "DB") {
    int code_page = 0;
    for (char c : driver_name.substr(2, 3)) {
      if (c < '0' || c > '9') {
        code_page = 0;
        break;
      }
      code_page = code_page * 10 + (c - '0');
    }
    if (code_page != 0) return code_page;
  }
  for (const DriverCodePage& driver : kDrivers) {
    if (driver.id == driver_id) return driver.code_page;
  }
  return 1252;
}

const TextMap* TextMapForCodePage(int code_page) {
  static std::mutex mutex;
  static std::map<int, TextMap> built;
  const bool translated = Contains(kTranslatedCodePages, code_page);
  // 1252 and unknown numbers leave here without taking the lock.
  if (!translated && !Contains(kForeignCodePages, code_page)) return nullptr;
  // The lock covers both the insertion and the filling, so no other thread can get an entry that
  // is still empty.
  std::lock_guard<std::mutex> lock(mutex);
  auto [entry, inserted] = built.try_emplace(code_page);
  if (inserted) entry->second = BuildMap(translated ? CodePageCharset(code_page) : nullptr);
  // A std::map never moves its nodes and nothing here erases or rewrites one, so the address
  // outlives the lock.
  return &entry->second;
}

void AppendAsCp1252(std::string& out, std::string_view raw, const TextMap* map) {
  if (map == nullptr) {
    out.append(raw);
    return;
  }
  const std::size_t start = out.size();
  // The resize may reallocate, so `raw` must not point into `out`.
  out.resize(start + raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    out[start + i] = static_cast<char>((*map)[static_cast<unsigned char>(raw[i])]);
  }
}

}  // namespace tha::dbase::detail

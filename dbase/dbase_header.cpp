// The header and the field descriptors: parsing them with every length checked against the file,
// and building them for a new table.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <stdexcept>

#include "dbase/dbase_format.h"
#include "text/ascii.h"
#include "text/text_encoding.h"

namespace tha::dbase::detail {

namespace {

// The bytes every dialect's header begins with: version, date, counts and lengths, driver.
constexpr std::size_t kFixedHeader = 32;

// The low byte comes first: 0x34 0x12 reads as 0x1234. The casts through unsigned char keep bytes
// above 0x7F from being sign-extended into the high half. The offset is not checked, so callers
// make sure that both bytes exist.
std::uint16_t ReadLittle16(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                    static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

void PutLittle16(std::string& bytes, std::size_t offset, std::size_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void PutLittle32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A name stored in a fixed slot: up to the first NUL, trailing blanks dropped.
std::string SlotText(std::string_view slot) {
  // Without a NUL, find gives npos and substr keeps the whole slot, which is how a name that fills
  // its slot is read.
  slot = slot.substr(0, slot.find('\0'));
  while (!slot.empty() && slot.back() == ' ') slot.remove_suffix(1);
  return std::string(slot);
}

// Messages longer than 255 characters are cut. The values go through C varargs, so strings must be
// passed as c_str() and each type must match its format letter.
std::string Format(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// ---- Reading ----

// The descriptors from the end of the fixed header up to the terminator, each checked to lie
// inside the header; fills the header's fields and returns the record length they add up to.
std::size_t ReadDescriptors(std::string_view header_bytes, Header& header) {
  const Dialect& dialect = *header.dialect;
  // Field names are in the table's own code page, so they are translated with the same map as its
  // text would be.
  const TextMap* names_map =
      TextMapForCodePage(CodePageOfDriver(header.language_driver, header.language_driver_name));
  // Starting at 1 puts the first field after the deletion flag: lengths 10 and 5 give the offsets
  // 1 and 11 and a total of 16.
  std::size_t record_length = 1;  // the deletion flag
  int null_bits = 0;
  for (std::size_t position = dialect.header_size;; position += dialect.descriptor_size) {
    // The header's length says where the descriptors end: a terminator must be met by then.
    // Reading on without one would take whatever follows for fields.
    if (position + 1 == header_bytes.size() || position == header_bytes.size()) {
      // Two ends are possible: `position` on the last byte, which must then be the terminator, or
      // just past it, which is an error. It cannot jump further, because the check below requires
      // a whole descriptor to fit before the loop steps over it.
      if (position < header_bytes.size() && header_bytes[position] == kHeaderTerminator) break;
      throw CorruptTable("los descriptores de campos no terminan en 0x0D donde la cabecera dice");
    }
    // An earlier terminator also ends the list, so a header may go on after its descriptors, as
    // Visual FoxPro's does.
    if (header_bytes[position] == kHeaderTerminator) break;
    if (position + dialect.descriptor_size > header_bytes.size()) {
      throw CorruptTable("las descripciones de campos se salen de la cabecera");
    }
    const std::string_view descriptor = header_bytes.substr(position, dialect.descriptor_size);
    Field field;
    AppendAsCp1252(field.info.name, SlotText(descriptor.substr(0, dialect.name_size)), names_map);
    field.info.type = descriptor[dialect.type_offset];
    // An unknown letter is another program's type and reads as text; a byte that is no letter at
    // all means the descriptors are not what they claim.
    if (field.info.type < '!' || field.info.type > '~') {
      throw CorruptTable(Format("el campo '%s' tiene un tipo no válido (0x%02X)",
                                Cp1252ToUtf8(field.info.name).c_str(),
                                static_cast<unsigned char>(field.info.type)));
    }
    field.info.length = static_cast<unsigned char>(descriptor[dialect.length_offset]);
    field.info.decimals = static_cast<unsigned char>(descriptor[dialect.length_offset + 1]);
    // No writer makes an empty field; one means the descriptors are not what they claim.
    if (field.info.length == 0) {
      throw CorruptTable(Format("el campo '%s' tiene longitud 0",
                                Cp1252ToUtf8(field.info.name).c_str()));
    }
    const unsigned char flags =
        dialect.flags_offset ? static_cast<unsigned char>(descriptor[dialect.flags_offset]) : 0;
    field.codec = &FindCodec(dialect, field.info.type);
    field.offset = record_length;
    // A codec with length 0 accepts any length; the others decode a fixed number of bytes, so a
    // different length is refused here.
    if (field.codec->length != 0 &&
        static_cast<std::size_t>(field.info.length) != field.codec->length) {
      throw CorruptTable(Format("el campo '%s' de tipo %c tiene longitud %d",
                                Cp1252ToUtf8(field.info.name).c_str(), field.info.type,
                                field.info.length));
    }
    record_length += static_cast<std::size_t>(field.info.length);
    constexpr unsigned char kSystemField = 0x01, kNullable = 0x02;
    // Tested after the length has been added: a hidden field still takes up room in the record,
    // and leaving it out would shift the offsets of the fields behind it. Of the hidden fields,
    // only type '0' is remembered, as the place of the null bits.
    if (field.info.type == '0' || (flags & kSystemField)) {
      if (field.info.type == '0') {
        header.null_flags_offset = field.offset;
        header.null_flags_length = static_cast<std::size_t>(field.info.length);
      }
      continue;
    }
    // Bits are handed out in file order. A nullable C, a nullable V and another nullable C get 0,
    // 1 and 3, since the V takes bit 2 for its length. A V or Q that is not nullable still uses up
    // one bit.
    if (flags & kNullable) field.null_bit = null_bits++;
    if (field.info.type == 'V' || field.info.type == 'Q') ++null_bits;  // its length bit
    header.fields.push_back(std::move(field));
  }
  // A null bit that _NullFlags cannot hold would read past the field.
  for (Field& field : header.fields) {
    // This waits until the loop is over because the flags field may come after the fields that use
    // it. A flags field of one byte holds bits 0 to 7, so bit 8 becomes -1; with no flags field,
    // every null bit is dropped.
    if (field.null_bit >= static_cast<int>(header.null_flags_length * 8)) field.null_bit = -1;
  }
  return record_length;
}

}  // namespace

Header ParseHeader(std::string_view file) { return ParseHeader(file, file.size()); }

Header ParseHeader(std::string_view file, std::uint64_t file_size) {
  // A head that is too short is the caller's mistake, not a damaged table, hence the different
  // exception. The header's length is a 16-bit number, so kLongestHeader bytes are enough to cover
  // any header.
  if (file.size() < std::min<std::uint64_t>(file_size, kLongestHeader)) {
    throw std::logic_error("ParseHeader: the head of the file is too short");
  }
  // The fixed offsets below, up to byte 29, are read without further checks and depend on this
  // one.
  if (file_size < kFixedHeader) throw CorruptTable("la cabecera está incompleta");
  Header header;
  header.version = static_cast<unsigned char>(file[0]);
  header.dialect = DialectOfVersion(header.version);
  if (header.dialect == nullptr) {
    throw CorruptTable(Format("no es una tabla dBase (versión 0x%02X)", header.version));
  }
  header.record_count = ReadLittle32(file, 4);
  header.header_length = ReadLittle16(file, 8);
  header.record_length = ReadLittle16(file, 10);
  header.language_driver = static_cast<unsigned char>(file[29]);
  const Dialect& dialect = *header.dialect;
  // Must come before the driver's name is read, because that name lies beyond the fixed 32 bytes.
  if (file_size < dialect.header_size) throw CorruptTable("la cabecera está incompleta");
  if (dialect.driver_name_size > 0) {
    header.language_driver_name = SlotText(file.substr(kFixedHeader, dialect.driver_name_size));
  }
  // The extra byte is the terminator. This also guarantees that ReadDescriptors starts inside the
  // header.
  if (header.header_length < dialect.header_size + 1) {
    throw CorruptTable(
        Format("la longitud de la cabecera (%zu) no es válida", header.header_length));
  }
  if (header.header_length > file_size) {
    throw CorruptTable("las descripciones de campos se salen del archivo");
  }
  const std::size_t fields_length = ReadDescriptors(file.substr(0, header.header_length), header);
  if (header.fields.empty()) throw CorruptTable("la tabla no tiene campos");
  // The two lengths come from different parts of the header. If they disagreed, the field offsets
  // would not match the step from one record to the next.
  if (fields_length != header.record_length) {
    throw CorruptTable(
        Format("la longitud de registro (%zu) no coincide con la de los campos (%zu)",
               header.record_length, fields_length));
  }
  // Computed in 64 bits, since a 32-bit count times a 16-bit length can exceed 32 bits. A header
  // of 97 bytes and 10 records of 16 end at 257; a longer file is accepted, which leaves room for
  // the end-of-file mark.
  const std::uint64_t records_end =
      header.header_length +
      static_cast<std::uint64_t>(header.record_count) * header.record_length;
  if (records_end > file_size) {
    throw CorruptTable(Format("el número de registros (%u) no cabe en el archivo",
                              static_cast<unsigned>(header.record_count)));
  }
  return header;
}

// ---- Creating ----

namespace {

struct Layout {
  const Dialect* dialect;
  unsigned char version;
  const char* driver_name;  // where the dialect names the language driver too
};

Layout LayoutOf(Level level) {
  if (level == Level::kDbase7) {
    return {.dialect = &Dbase7(), .version = 0x04, .driver_name = "DBWINUS0"};
  }
  return {.dialect = &DbaseIII(), .version = 0x03, .driver_name = nullptr};
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void CheckName(const std::string& name, const Dialect& dialect) {
  // The emptiness test comes first so that name[0] is read only when there is one.
  bool valid = !name.empty() && name.size() <= dialect.max_name_length && IsAsciiLetter(name[0]);
  for (char c : name) valid = valid && (IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_');
  if (!valid) {
    throw std::invalid_argument(
        Format("el nombre de campo '%s' no es válido (letras, cifras y '_', hasta %zu caracteres)",
               Cp1252ToUtf8(name).c_str(), dialect.max_name_length));
  }
}

// A requested field as its descriptor stores it: the type letter, the length and the decimals.
struct Physical {
  char type;
  int length;
  int decimals;
};

Physical PhysicalOf(const FieldSpec& spec) {
  switch (spec.kind) {
    case FieldKind::kText:
      if (spec.width < 1 || spec.width > 254) {
        throw std::invalid_argument(Format("el campo '%s' tiene una anchura no válida (%d)",
                                           spec.name.c_str(), spec.width));
      }
      return {'C', spec.width, 0};
    case FieldKind::kInteger:
      // Eleven characters hold the longest 32-bit number, -2147483648, with its sign.
      return {'N', 11, 0};
    case FieldKind::kFloat: {
      // Width 0 asks for the default of 19 with 4 decimals, and the decimals in the request are
      // then ignored.
      const int width = spec.width == 0 ? 19 : spec.width;
      const int decimals = spec.width == 0 ? 4 : spec.decimals;
      if (width < 1 || width > 19 || decimals < 0 || decimals > 15 ||
          (decimals > 0 && decimals > width - 2)) {
        throw std::invalid_argument(Format("el campo '%s' tiene una anchura no válida (%d, %d)",
                                           spec.name.c_str(), width, decimals));
      }
      return {'N', width, decimals};
    }
    case FieldKind::kLogical:
      return {'L', 1, 0};
  }
  // Reached only by a value outside the listed kinds, which a cast can produce.
  throw std::invalid_argument("tipo de campo desconocido");
}

}  // namespace

std::string DateAndCount(std::uint32_t record_count) {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // The seven bytes belong at header offset 1, so position 3 here is the record count at offset 4.
  // If the local time cannot be had, the date stays zero.
  std::string bytes(7, '\0');
  if (local != nullptr) {
    bytes[0] = static_cast<char>(local->tm_year & 0xFF);  // years since 1900
    bytes[1] = static_cast<char>(local->tm_mon + 1);
    bytes[2] = static_cast<char>(local->tm_mday);
  }
  PutLittle32(bytes, 3, record_count);
  return bytes;
}

std::string BuildHeader(const std::vector<FieldSpec>& fields, Level level) {
  const Layout layout = LayoutOf(level);
  const Dialect& dialect = *layout.dialect;
  if (fields.empty()) throw std::invalid_argument("la tabla no tiene campos");
  // One descriptor per field, plus a byte for the terminator. Filling with NULs also ends the
  // names that are shorter than their slot, which is where SlotText stops reading.
  const std::size_t header_length = dialect.header_size + fields.size() * dialect.descriptor_size + 1;
  std::string header(header_length, '\0');
  header[0] = static_cast<char>(layout.version);
  header.replace(kDateOffset, 7, DateAndCount(0));
  PutLittle16(header, 8, header_length);
  header[29] = static_cast<char>(kWindowsAnsiDriver);
  if (layout.driver_name != nullptr) {
    header.replace(kFixedHeader, std::char_traits<char>::length(layout.driver_name),
                   layout.driver_name);
  }
  std::set<std::string> names;
  std::size_t record_length = 1;
  std::size_t position = dialect.header_size;
  for (const FieldSpec& spec : fields) {
    // Names are put in upper case before the duplicate check, so "Total" and "TOTAL" count as the
    // same field.
    const std::string name = UpperAscii(spec.name);
    CheckName(name, dialect);
    if (!names.insert(name).second) {
      throw std::invalid_argument(Format("el campo '%s' está repetido", name.c_str()));
    }
    const Physical physical = PhysicalOf(spec);
    header.replace(position, name.size(), name);
    header[position + dialect.type_offset] = physical.type;
    // PhysicalOf keeps lengths to 254 at most, so they fit in the descriptor's single byte.
    header[position + dialect.length_offset] = static_cast<char>(physical.length);
    header[position + dialect.length_offset + 1] = static_cast<char>(physical.decimals);
    record_length += static_cast<std::size_t>(physical.length);
    position += dialect.descriptor_size;
  }
  // Checked before the length is written, because PutLittle16 would silently drop the higher bits.
  if (record_length > 0xFFFF) throw std::invalid_argument("los registros son demasiado largos");
  PutLittle16(header, 10, record_length);
  // After the last field `position` is header_length - 1, so the terminator lands on the header's
  // last byte.
  header[position] = kHeaderTerminator;
  return header;
}

}  // namespace tha::dbase::detail

// Cross-checks with readers and writers nobody here wrote: dbfread reads every table we write,
// we read what python-dbf writes, and a dBase 7 table built byte by byte from the format's rules.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dbase/dbase.h"
#include "text/text_encoding.h"
#include "run/working_tables.h"
#include "support/test_support.h"

namespace tha::dbase {
namespace {

namespace fs = std::filesystem;
using test::RunPython;
using test::ScratchDir;

// Passes table files between this library and Python scripts run as separate processes. In one
// direction the library writes a table and a script prints what it finds; the printed lines are
// compared as a whole list, so a missing, extra or reordered line fails too. In the other
// direction a script writes the file and a Table opened on it is checked value by value, moving
// through the rows with Next or Locate. The dBase 7 scripts pack and unpack the bytes themselves,
// so they share no code with the library.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Prints what dbfread sees: encoding, fields, then each record with values in a plain form.
constexpr const char* kDbfreadDump = R"(
import sys, dbfread
sys.stdout.reconfigure(encoding='utf-8')
def plain(v):
    if v is None: return '<null>'
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, float): return repr(v)
    return str(v)
for path in sys.argv[1:]:
    table = dbfread.DBF(path, load=True)
    print('TABLE', table.encoding, len(table.records))
    for f in table.fields:
        print('F', f.name, f.type, f.length, f.decimal_count)
    for record in table.records:
        print('R', '|'.join(plain(v) for v in record.values()))
)";

// The field list is held by reference, so it has to outlive the row.
struct WorkingTable {
  std::string name;
  const std::vector<FieldSpec>& fields;
};

// The expected lines are built while the tables are written, in the order the dump prints them:
// the TABLE line, a line per field, the filled row, the blank row. A single Python run at the end
// then reads all the paths in that same order.
TEST(DbaseInterop, DbfreadReadsEveryWorkingTableAsWritten) {
  THA_NEEDS_PYTHON();
  ScratchDir dir;
  const std::vector<WorkingTable> working{
      {"ASIGNOMT", tables::Asignomt()}, {"PROFT", tables::Proft()},
      {"AULAT", tables::Aulat()},       {"CURSOST", tables::Cursost()},
      {"GRUPOST", tables::Grupost()},   {"ASIGT", tables::Asigt()},
      {"DIASHORAST", tables::Diashorast()}, {"DIASHORAST2", tables::Diashorast2()},
      {"PERIODOS", tables::Periodos()}};
  std::vector<std::string> paths;
  std::vector<std::string> expected;
  for (const WorkingTable& table_spec : working) {
    // DIASHORAST2 is created with an index and the rest without, so dbfread meets both kinds of
    // table.
    CreateTable(dir.path(), table_spec.name, table_spec.fields,
                table_spec.name == "DIASHORAST2" ? std::vector<IndexSpec>{tables::kOrdenIndex}
                                                 : std::vector<IndexSpec>{});
    Table table(dir.path(), table_spec.name + ".DBF");
    table.Open(OpenMode::kShared);
    std::string full_row, blank_row;
    // Written before any row exists: two records are appended below, one filled and one blank.
    // dbfread takes the encoding from the language byte of the header, so this line checks that
    // byte as well.
    expected.push_back("TABLE cp1252 2");
    for (std::size_t i = 0; i < table_spec.fields.size(); ++i) {
      const FieldSpec& spec = table_spec.fields[i];
      const std::string separator = i == 0 ? "" : "|";
      // Text takes its width from the spec. The numeric and logical kinds are expected at fixed
      // sizes, N 11 0, N 19 4 and L 1 0, whatever width the spec gives.
      switch (spec.kind) {
        case FieldKind::kText:
          expected.push_back("F " + spec.name + " C " + std::to_string(spec.width) + " 0");
          break;
        case FieldKind::kInteger:
          expected.push_back("F " + spec.name + " N 11 0");
          break;
        case FieldKind::kFloat:
          expected.push_back("F " + spec.name + " N 19 4");
          break;
        case FieldKind::kLogical:
          expected.push_back("F " + spec.name + " L 1 0");
          break;
      }
    }
    table.Append();
    for (std::size_t i = 0; i < table_spec.fields.size(); ++i) {
      const FieldSpec& spec = table_spec.fields[i];
      full_row += i == 0 ? "R " : "|";
      blank_row += i == 0 ? "R " : "|";
      switch (spec.kind) {
        // Adds nothing to the blank row but its separator, since dbfread gives a blank text as an
        // empty string and not as null.
        case FieldKind::kText: {
          // Accents, the euro sign and a text longer than most fields.
          const std::string value = "\xD1" "and\xFA \x80 " + spec.name + " m\xE1s texto largo ";
          table.SetText(spec.name, value);
          // The cut comes before the change to UTF-8 because widths count Windows-1252 bytes,
          // where Ñ takes one byte and not two. A field of width 8 keeps "Ñandú € ", and dbfread,
          // which drops trailing blanks, shows "Ñandú €".
          std::string kept = value.substr(0, static_cast<std::size_t>(spec.width));
          while (!kept.empty() && kept.back() == ' ') kept.pop_back();
          full_row += Cp1252ToUtf8(kept);
          break;
        }
        case FieldKind::kInteger:
          // -1234567890 has eleven characters and fills the N 11 slot completely. Adding the
          // field's position gives the integer fields of a row different values, so two swapped
          // columns would show.
          table.SetInteger(spec.name, -1234567890 + static_cast<int>(i));
          full_row += std::to_string(-1234567890 + static_cast<int>(i));
          blank_row += "<null>";
          break;
        case FieldKind::kFloat:
          // 2.5 is exact in binary, so Python's repr prints it back with the same digits.
          table.SetFloat(spec.name, 2.5);
          full_row += "2.5";
          blank_row += "<null>";
          break;
        case FieldKind::kLogical:
          table.SetLogical(spec.name, true);
          full_row += "T";
          // dbfread shows an unset logical as null, so the F here means that a row posted with no
          // values has a real F stored in it.
          blank_row += "F";
          break;
      }
    }
    table.Post();
    // Posted with no field set, to show what the layer stores for values nobody gave.
    table.Append();
    table.Post();
    table.Close();
    expected.push_back(full_row);
    expected.push_back(blank_row);
    paths.push_back((dir / (table_spec.name + ".DBF")).string());
  }
  const test::ProcessResult result = RunPython(kDbfreadDump, paths);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(Lines(result.out), expected);
}

// NIVELEX is a dBase 7 table, which dbfread does not read: a reader written here from the
// level-7 layout (68-byte header, 48-byte descriptors) checks it instead.
TEST(DbaseInterop, Level7TableMatchesTheLayout) {
  THA_NEEDS_PYTHON();
  ScratchDir dir;
  CreateTable(dir.path(), "NIVELEX",
              {{"X_OFERTAMATRIG", FieldKind::kInteger, 11, 0},
               {"NIVEL_ABREV", FieldKind::kText, 5, 0},
               {"ESTUDIO", FieldKind::kText, 40, 0}},
              {}, Level::kDbase7);
  {
    // The inner block destroys the table, which has no explicit Close here, before the script
    // opens the file.
    Table table(dir.path(), "NIVELEX.DBF");
    table.Open(OpenMode::kShared);
    table.Append();
    table.SetInteger("X_OFERTAMATRIG", 4711);
    table.SetText("NIVEL_ABREV", "ESO");
    table.SetText("ESTUDIO", "Educaci\xF3n Secundaria");
    table.Post();
  }
  // Reads the sizes from the header, then walks the descriptors up to the 0x0D mark. The
  // comparison printed after the fields checks that the records start right behind that mark, and
  // the last line printed checks that a single 0x1A follows the last record.
  const test::ProcessResult result = RunPython(R"(
import struct, sys
sys.stdout.reconfigure(encoding='utf-8')
data = open(sys.argv[1], 'rb').read()
version, count, header_length, record_length = data[0], *struct.unpack('<IHH', data[4:12])
print(hex(version), count, header_length, record_length, data[29], data[32:40].decode())
fields, pos = [], 68
while data[pos] != 0x0D:
    name = data[pos:pos+32].split(b'\0')[0].decode()
    fields.append((name, chr(data[pos+32]), data[pos+33], data[pos+34]))
    pos += 48
print(fields, pos + 1 == header_length)
offset = header_length
for _ in range(count):
    record = data[offset:offset+record_length]
    at, values = 1, []
    for name, kind, length, decimals in fields:
        values.append(record[at:at+length].decode('cp1252').strip())
        at += length
    print(record[0:1].decode(), values)
    offset += record_length
print(data[offset:] == b'\x1a')
)",
                                               {(dir / "NIVELEX.DBF").string()});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The header length 213 is 68 + 3 * 48 + 1 for the end mark; the record length 57 is 1 for the
  // deletion mark + 11 + 5 + 40. The record line starts with two spaces: the mark of a live record
  // and the separator that print adds.
  EXPECT_EQ(Lines(result.out),
            (std::vector<std::string>{
                "0x4 1 213 57 3 DBWINUS0",
                "[('X_OFERTAMATRIG', 'N', 11, 0), ('NIVEL_ABREV', 'C', 5, 0), ('ESTUDIO', 'C', "
                "40, 0)] True",
                "  ['4711', 'ESO', 'Educación Secundaria']", "True"}));
}

TEST(DbaseInterop, ReadsDbaseIIIWrittenByPythonDbf) {
  THA_NEEDS_PYTHON();
  ScratchDir dir;
  // The same rows in Windows ANSI and in the DOS code page 850.
  for (const std::string code_page : {"cp1252", "cp850"}) {
    // The code page is part of the name so that the two tables can share the directory.
    const std::string file = "DB3_" + code_page + ".DBF";
    const test::ProcessResult made = RunPython(R"(
import sys, datetime, dbf
table = dbf.Table(sys.argv[1], 'NOMBRE C(20); CANT N(5,0); PRECIO N(8,2); ACTIVO L; FECHA D',
                  dbf_type='db3', codepage=sys.argv[2])
table.open(dbf.READ_WRITE)
table.append(('Educación Física', 12, 3.75, True, datetime.date(2024, 9, 16)))
table.append(('Borrada', 1, 1, False, None))
table.append(('Ñoño', -7, -0.5, False, None))
dbf.delete(table[1])
table.close()
)",
                                               {(dir / file).string(), code_page});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    Table table(dir.path(), file);
    table.Open(OpenMode::kShared);
    EXPECT_EQ(table.RecordCount(), 2u) << code_page;  // the deleted row is not read
    // Both files must give the same Windows-1252 bytes: ó is stored as 0xA2 in code page 850 and
    // has to come out as 0xF3. Open has already placed the cursor on the first row.
    EXPECT_EQ(table.AsText("NOMBRE"), "Educaci\xF3n F\xEDsica") << code_page;
    EXPECT_EQ(table.AsInteger("CANT"), 12);
    EXPECT_EQ(table.AsFloat("PRECIO"), 3.75);
    EXPECT_TRUE(table.AsLogical("ACTIVO"));
    const Value date = table.GetValue(table.FieldIndex("FECHA"));
    EXPECT_EQ(date.kind, Value::Kind::kDate);
    EXPECT_EQ(date.text, "2024-09-16");
    // Goes from the first row straight to the third, since the deleted one between them is
    // skipped.
    table.Next();
    EXPECT_EQ(table.AsText("NOMBRE"), "\xD1o\xF1o") << code_page;
    EXPECT_EQ(table.AsInteger("CANT"), -7);
    // The field has two decimals, but the text of the number carries no trailing zeros.
    EXPECT_EQ(table.AsText("PRECIO"), "-0.5");
    EXPECT_FALSE(table.AsLogical("ACTIVO"));
    EXPECT_EQ(table.GetValue(table.FieldIndex("FECHA")).kind, Value::Kind::kNull);
    table.Next();
    EXPECT_TRUE(table.Eof());
  }
}

TEST(DbaseInterop, ReadsVisualFoxProWrittenByPythonDbf) {
  THA_NEEDS_PYTHON();
  ScratchDir dir;
  const test::ProcessResult made = RunPython(R"(
import sys, datetime, decimal, dbf
table = dbf.Table(sys.argv[1],
                  'NOMBRE C(10); NUM I; DBL B; DINERO Y; MOMENTO T; FLAG L; DIA D; NUMN N(6,2); '
                  'OPC I NULL', dbf_type='vfp', codepage='cp1252')
table.open(dbf.READ_WRITE)
table.append(('Pérez', -5, 3.25, decimal.Decimal('12.3456'),
              datetime.datetime(2023, 9, 14, 8, 30, 15), True, datetime.date(2023, 1, 2), -1.5, 7))
table.append(('x', 2147483646, -1e-3, decimal.Decimal('-922337203685477.5807'), None, False,
              None, None, -2147483647))
table.close()
)",
                                             {(dir / "VFP.DBF").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // python-dbf leaves _NullFlags clear; set OPC's bit (the first nullable field's) in the last
  // row, whose two flag bytes end the record.
  std::string bytes = test::ReadFile(dir / "VFP.DBF");
  // The casts matter where char is signed: a byte over 127 would otherwise count as negative and
  // give a wrong offset.
  auto little16 = [&](std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) + 256 * static_cast<unsigned char>(bytes[at + 1]);
  };
  // The header length is at byte 8 and the record length at byte 10. With two rows, this is the
  // position just past the last record, so two bytes back is the first flag byte.
  const std::size_t end_of_records = little16(8) + 2 * little16(10);
  ASSERT_LE(end_of_records, bytes.size());
  bytes[end_of_records - 2] |= 0x01;
  test::WriteFile(dir / "VFP.DBF", bytes);

  Table table(dir.path(), "VFP.DBF");
  table.Open(OpenMode::kShared);
  std::vector<std::string> names;
  for (const FieldInfo& field : table.Fields()) names.push_back(field.name + field.type);
  // _NullFlags is the format's own, not a field of the table.
  EXPECT_EQ(names, (std::vector<std::string>{"NOMBREC", "NUMI", "DBLB", "DINEROY", "MOMENTOT",
                                             "FLAGL", "DIAD", "NUMNN", "OPCI"}));
  EXPECT_EQ(table.AsText("NOMBRE"), "P\xE9rez");
  EXPECT_EQ(table.AsInteger("NUM"), -5);
  EXPECT_EQ(table.AsFloat("DBL"), 3.25);
  // Currency is a 64-bit integer counting ten-thousandths, here 123456. The comparison is exact,
  // so the reader has to arrive at the same double as the literal.
  EXPECT_EQ(table.AsFloat("DINERO"), 12.3456);
  EXPECT_EQ(table.AsText("DINERO"), "12.3456");
  const Value moment = table.GetValue(table.FieldIndex("MOMENTO"));
  EXPECT_EQ(moment.kind, Value::Kind::kTimestamp);
  EXPECT_EQ(moment.text, "2023-09-14T08:30:15");
  EXPECT_TRUE(table.AsLogical("FLAG"));
  EXPECT_EQ(table.GetValue(table.FieldIndex("DIA")).text, "2023-01-02");
  EXPECT_EQ(table.AsFloat("NUMN"), -1.5);
  EXPECT_EQ(table.AsInteger("OPC"), 7);
  table.Next();
  EXPECT_EQ(table.AsInteger("NUM"), 2147483646);
  EXPECT_EQ(table.AsFloat("DBL"), -1e-3);
  // The stored integer is -9223372036854775807, one step from the lowest a 64-bit integer holds,
  // so a reader that negates or scales it carelessly would overflow.
  EXPECT_EQ(table.AsFloat("DINERO"), -922337203685477.5807);
  EXPECT_EQ(table.GetValue(table.FieldIndex("MOMENTO")).kind, Value::Kind::kNull);
  EXPECT_EQ(table.GetValue(table.FieldIndex("DIA")).kind, Value::Kind::kNull);
  EXPECT_EQ(table.AsText("NUMN"), "");
  // The slot still holds -2147483647. The flag bit set above has to win over those bytes, which
  // makes the value null and its integer 0.
  EXPECT_EQ(table.GetValue(table.FieldIndex("OPC")).kind, Value::Kind::kNull);
  EXPECT_EQ(table.AsInteger("OPC"), 0);
}

// A dBase 7 table made byte by byte: I and + are big-endian with the sign bit flipped, O and @
// are big-endian doubles stored so that their bytes sort (positive: sign bit set; negative: every
// bit inverted), @ counting milliseconds from the day before 0001-01-01; all-zero bytes are blank.
constexpr const char* kDbase7Builder = R"(
import struct, sys, datetime
fields = [('NOMBRE', 'C', 12), ('X_OFERTAMATRIG', 'I', 4), ('DOBLE', 'O', 8),
          ('CONTADOR', '+', 4), ('MOMENTO', '@', 8), ('NIVEL_ABREV', 'C', 5), ('DIA', 'D', 8),
          ('CANTIDAD', 'N', 6)]
def long7(v): return struct.pack('>I', (v & 0xFFFFFFFF) ^ 0x80000000)
def double7(v):
    bits = struct.unpack('>Q', struct.pack('>d', v))[0]
    bits = bits ^ 0x8000000000000000 if v >= 0 else bits ^ 0xFFFFFFFFFFFFFFFF
    return struct.pack('>Q', bits)
def stamp7(moment):
    days = moment.toordinal()
    ms = ((moment.hour * 60 + moment.minute) * 60 + moment.second) * 1000
    return double7(float(days * 86400000 + ms))
rows = [
    [b'Ib\xe1\xf1ez'.ljust(12), long7(1001), double7(3.75), long7(1),
     stamp7(datetime.datetime(2024, 2, 29, 13, 45, 30)), b'ESO'.ljust(5), b'20240229', b'    42'],
    [b'Negativos'.ljust(12), long7(-2147483647), double7(-1234.5), long7(2),
     stamp7(datetime.datetime(1999, 12, 31, 23, 59, 59)), b'BACH ', b'19991231', b'  -3.5'],
    [b''.ljust(12), b'\0' * 4, b'\0' * 8, long7(3), b'\0' * 8, b''.ljust(5), b' ' * 8, b' ' * 6],
]
record_length = 1 + sum(length for _, _, length in fields)
header_length = 68 + 48 * len(fields) + 1
out = bytearray(struct.pack('<BBBBIHH', 0x04, 124, 5, 6, len(rows) + 1, header_length,
                            record_length))
out += bytes(17) + bytes([0x03]) + bytes(2)
out += b'DBWINES0'.ljust(32, b'\0') + bytes(4)
for name, kind, length in fields:
    out += name.encode().ljust(32, b'\0') + kind.encode() + bytes([length, 1 if kind == 'N' else 0])
    out += bytes(13)
out += b'\r'
for row in rows:
    out += b' ' + b''.join(row)
out += b'*' + b'Borrado'.ljust(12) + b'\0' * (record_length - 13)
out += b'\x1a'
open(sys.argv[1], 'wb').write(out)
)";

TEST(DbaseInterop, ReadsAHandBuiltDbase7Table) {
  THA_NEEDS_PYTHON();
  ScratchDir dir;
  const test::ProcessResult made = RunPython(kDbase7Builder, {(dir / "NIVELEX.DBF").string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // The script wrote NIVELEX.DBF, so opening it in lower case also checks that the name is matched
  // without regard to case.
  Table table(dir.path(), "nivelex.dbf", "wwTableNIVELEX");
  table.Open(OpenMode::kShared);
  // The header counts four records, so its number cannot be passed on as it stands.
  ASSERT_EQ(table.RecordCount(), 3u);  // the deleted fourth row is not read
  ASSERT_EQ(table.Fields().size(), 8u);
  EXPECT_EQ(table.Fields()[1].name, "X_OFERTAMATRIG");
  EXPECT_EQ(table.Fields()[4].type, '@');

  EXPECT_EQ(table.AsText("NOMBRE"), "Ib\xE1\xF1" "ez");
  // 1001 is stored as 80 00 03 E9: big-endian 00 00 03 E9 with the top bit flipped.
  EXPECT_EQ(table.AsInteger("X_OFERTAMATRIG"), 1001);
  EXPECT_EQ(table.AsFloat("DOBLE"), 3.75);
  EXPECT_EQ(table.AsInteger("CONTADOR"), 1);
  EXPECT_EQ(table.GetValue(table.FieldIndex("MOMENTO")).text, "2024-02-29T13:45:30");
  EXPECT_EQ(table.GetValue(table.FieldIndex("MOMENTO")).kind, Value::Kind::kTimestamp);
  EXPECT_EQ(table.AsText("NIVEL_ABREV"), "ESO");
  EXPECT_EQ(table.AsText("DIA"), "2024-02-29");
  EXPECT_EQ(table.AsFloat("CANTIDAD"), 42);
  // Moves the cursor to the second row, which the checks below read. This key is stored as 00 00
  // 00 01, right next to the all-zero bytes that mean blank, so it shows that a very low number is
  // not taken for a missing one.
  EXPECT_TRUE(table.Locate("X_OFERTAMATRIG", -2147483647));

  EXPECT_EQ(table.AsText("NOMBRE"), "Negativos");
  // A negative double has all its bits inverted, not just the sign, so undoing the sign bit alone
  // would give a wrong number here.
  EXPECT_EQ(table.AsFloat("DOBLE"), -1234.5);
  EXPECT_EQ(table.AsText("DOBLE"), "-1234.5");
  EXPECT_EQ(table.AsInteger("CONTADOR"), 2);
  EXPECT_EQ(table.GetValue(table.FieldIndex("MOMENTO")).text, "1999-12-31T23:59:59");
  EXPECT_EQ(table.AsText("NIVEL_ABREV"), "BACH");
  EXPECT_EQ(table.AsFloat("CANTIDAD"), -3.5);

  table.Next();
  // Blank has two forms in this row: spaces in the C, D and N fields, zero bytes in the I, O and @
  // fields. CONTADOR is left out because it holds 3.
  for (const std::string field : {"NOMBRE", "X_OFERTAMATRIG", "DOBLE", "MOMENTO", "NIVEL_ABREV",
                                  "DIA", "CANTIDAD"}) {
    EXPECT_EQ(table.GetValue(table.FieldIndex(field)).kind, Value::Kind::kNull) << field;
  }
  // A null integer reads as 0 through AsInteger, so telling it from a stored 0 takes GetValue and
  // its kind.
  EXPECT_EQ(table.AsInteger("X_OFERTAMATRIG"), 0);
  EXPECT_EQ(table.AsInteger("CONTADOR"), 3);
}

}  // namespace
}  // namespace tha::dbase

// Fuzz target: any bytes as a dBase table, opened, walked, read field by field, filtered, walked
// in index order, then appended to; a table the layer accepted and appended to opens again.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "dbase/dbase.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using tha::dbase::OpenMode;
using tha::dbase::Table;

namespace {

void ReadEveryField(const Table& table) {
  for (std::size_t i = 0; i < table.Fields().size(); ++i) {
    // Every field's bytes can be shown, whatever its type.
    if (table.RawAt(i).size() != static_cast<std::size_t>(table.Fields()[i].length)) {
      tha::fuzz::Violated("a field's bytes are not as long as the field");
    }
    // A field of a type the layer does not read fails every read; the other fields go on.
    try {
      (void)table.GetValue(i);
      (void)table.TextAt(i);
    } catch (const tha::dbase::TableError&) {
      if (table.IsReadable(i)) tha::fuzz::Violated("a field of a type the layer reads fails");
      continue;
    }
    try {
      (void)table.IntegerAt(i);
    } catch (const std::exception&) {
    }
    try {
      (void)table.FloatAt(i);
      (void)table.LogicalAt(i);
    } catch (const std::exception&) {
    }
  }
}

std::size_t WalkAll(Table& table) {
  std::size_t rows = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    ReadEveryField(table);
    ++rows;
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path directory = tha::fuzz::ScratchDirectory("dbase");
  tha::fuzz::WriteBytes(directory / "T.DBF",
                        std::string_view(reinterpret_cast<const char*>(data), size));
  Table table(directory, "T.DBF");
  try {
    table.Open(OpenMode::kExclusive);
  } catch (const std::exception&) {
    return 0;
  }
  try {
    const std::size_t rows = WalkAll(table);
    if (rows != table.RecordCount()) tha::fuzz::Violated("the walk and the record count disagree");
    const std::string first_field = table.Fields().front().name;
    table.First();
    const std::string text = table.Eof() ? std::string() : table.TextAt(0);
    table.SetFilter(tha::dbase::FilterExpression(first_field, text));
    table.SetFiltered(true);
    WalkAll(table);
    table.SetFiltered(false);
    table.SetIndexOrder(first_field);
    if (WalkAll(table) != rows) tha::fuzz::Violated("the index order lost rows");
    (void)table.Locate(first_field, 1);
    table.SetIndexOrder("");

    table.Append();
    for (const tha::dbase::FieldInfo& field : table.Fields()) {
      try {
        table.SetText(field.name, "7");
      } catch (const std::exception&) {
      }
    }
    table.Post();
    table.Close();
  } catch (const std::exception&) {
    return 0;
  }
  Table again(directory, "T.DBF");
  try {
    again.Open(OpenMode::kShared);
  } catch (const std::exception& error) {
    tha::fuzz::Violated(std::string("a table the layer wrote does not open: ") + error.what());
  }
  if (again.RecordCount() == 0) tha::fuzz::Violated("the appended row is missing");
  WalkAll(again);
  return 0;
}

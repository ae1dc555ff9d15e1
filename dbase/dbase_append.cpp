// Appending: a new row filled through the field codecs, posted into the walk at its place, and
// the posted rows written after the file's own at Close, the header's count last.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "dbase/dbase.h"
#include "dbase/dbase_format.h"
#include "dbase/dbase_table.h"
#include "storage/file_system.h"
#include "storage/memory.h"
#include "text/text_encoding.h"

namespace tha::dbase {

// A pending new row is stored before the walk moves, as posting on scrolling does.
void Table::Impl::PostPending() {
  if (editing) Post();
}

void Table::Impl::Post() {
  if (!editing) throw TableError("La tabla " + Name() + " no está en modo de inserción");
  // The row's key first: a field that cannot be read leaves the table as it was.
  std::optional<std::pair<std::size_t, Key>> keyed;
  if (!index_field.empty()) {
    const std::size_t index = FieldIndex(index_field);
    keyed.emplace(index, KeyOfRecord(edit, index));
  }
  if (appended_count % rows_per_block == 0) {
    std::string& block = appended.emplace_back();
    block.reserve(rows_per_block * header.record_length);
    // A table that has filled a block of new rows is a large one: its next blocks will be filled
    // too, and take their memory at once.
    if (appended.size() > 1) memory::Prefault(block.data(), block.capacity());
  }
  appended.back() += edit;
  ++appended_count;
  editing = false;
  const std::uint32_t number = RecordTotal() - 1;
  auto position = order.end();
  if (keyed) {
    const std::size_t index = keyed->first;
    position = std::upper_bound(order.begin(), order.end(), keyed->second,
                                [&](const Key& k, std::uint32_t other) {
                                  return k < KeyOf(other, index);
                                });
  }
  const auto inserted = order.insert(position, number);
  current = static_cast<std::size_t>(inserted - order.begin());
  eof = false;
}

std::span<char> Table::Impl::EditSlot(std::size_t index) {
  if (!editing) throw TableError("La tabla " + Name() + " no está en modo de inserción");
  RequireField(index);
  const Field& field = header.fields[index];
  return std::span<char>(edit).subspan(field.offset, static_cast<std::size_t>(field.info.length));
}

void Table::Impl::ThrowDoesNotFit(const std::string& value, std::size_t index) const {
  throw TableError("El valor " + value + " no cabe en el campo '" +
                   Cp1252ToUtf8(header.fields[index].info.name) + "' de la tabla " + Name());
}

void Table::Impl::ThrowCannotWrite(std::size_t index) const {
  const FieldInfo& info = header.fields[index].info;
  throw TableError("El campo '" + Cp1252ToUtf8(info.name) + "' (tipo " +
                   std::string(1, info.type) + ") de la tabla " + Name() +
                   " no admite ese valor");
}

// A setter's value into the new row, through the field's codec. A text that is not the field's
// kind of value is refused naming the field and the row the new row becomes.
void Table::Impl::Write(std::size_t index, const detail::NewValue& value) {
  const std::span<char> slot = EditSlot(index);
  const Field& field = header.fields[index];
  if (field.codec->encode == nullptr) ThrowCannotWrite(index);
  detail::Encoded encoded;
  try {
    encoded = field.codec->encode(slot, field.info.decimals, value);
  } catch (const ConversionError& error) {
    throw ConversionError("No se puede escribir en el campo '" + Cp1252ToUtf8(field.info.name) +
                          "' de la fila " + std::to_string(RowNumber()) + " de la tabla " +
                          Name() + ": " + error.what());
  }
  switch (encoded.outcome) {
    case detail::Encoded::Outcome::kWritten:
      return;
    case detail::Encoded::Outcome::kDoesNotFit:
      ThrowDoesNotFit(encoded.shown, index);
    case detail::Encoded::Outcome::kNotAccepted:
      ThrowCannotWrite(index);
  }
}

// Writes the posted rows after the rows the file holds now, then the header's count: at every
// moment the file is a table that others can read.
void Table::Impl::WriteAppended() {
  const std::string now = file.ReadAt(0, 12);
  if (now.size() < 12 || now[0] != image[0] || now.substr(8, 4) != image.substr(8, 4)) {
    throw TableError("No se pueden guardar las filas nuevas de la tabla " + Name() +
                     ": la tabla ha cambiado en el disco");
  }
  const std::uint32_t on_disk = detail::ReadLittle32(now, detail::kRecordCountOffset);
  const std::uint64_t offset =
      header.header_length + static_cast<std::uint64_t>(on_disk) * header.record_length;
  if (offset > file.Size()) {
    throw TableError("No se pueden guardar las filas nuevas de la tabla " + Name() +
                     ": la tabla está dañada en el disco");
  }
  std::uint64_t end = offset;
  for (const std::string& block : appended) {
    file.WriteAt(end, block);
    end += block.size();
  }
  file.WriteAt(end, std::string_view(&detail::kEndOfFile, 1));
  file.Truncate(end + 1);
  if (flush == files::Flush::kNow) file.Flush();
  file.WriteAt(detail::kDateOffset,
               detail::DateAndCount(on_disk + static_cast<std::uint32_t>(appended_count)));
  if (flush == files::Flush::kNow) file.Flush();
}

void Table::Append() {
  Impl& t = *impl_;
  t.RequireOpen();
  if (!t.file.Writable()) {
    throw TableError("La tabla " + t.Name() + " es de solo lectura: no se pueden añadir filas");
  }
  t.PostPending();
  t.edit = t.new_record;
  t.editing = true;
}

void Table::AppendCopy() {
  Append();
  Impl& t = *impl_;
  if (t.appended_count == 0) return;
  const std::string& block = t.appended.back();
  t.edit.assign(block, block.size() - t.header.record_length, t.header.record_length);
}

void Table::SetText(std::string_view field, std::string_view value) {
  SetTextAt(impl_->FieldIndex(field), value);
}

void Table::SetTextAt(std::size_t index, std::string_view value) {
  Impl& t = *impl_;
  // A text into a character field, by far the commonest write, goes straight into the new row,
  // cut or padded with blanks as the field's codec writes it.
  if (t.editing && t.IsOpen() && index < t.header.fields.size() &&
      t.header.fields[index].codec->type == 'C') {
    const detail::Field& field = t.header.fields[index];
    const auto width = static_cast<std::size_t>(field.info.length);
    char* const slot = t.edit.data() + field.offset;
    const std::size_t kept = std::min(width, value.size());
    // An empty view may point nowhere, and memcpy must not be given that even for no bytes.
    if (kept != 0) std::memcpy(slot, value.data(), kept);
    std::memset(slot + kept, ' ', width - kept);
    return;
  }
  t.Write(index, detail::NewValue(std::in_place_type<std::string_view>, value));
}

void Table::SetInteger(std::string_view field, std::int64_t value) {
  impl_->Write(impl_->FieldIndex(field), detail::NewValue(std::in_place_type<std::int64_t>, value));
}

void Table::SetFloat(std::string_view field, double value) {
  SetFloatAt(impl_->FieldIndex(field), value);
}

void Table::SetFloatAt(std::size_t index, double value) {
  impl_->Write(index, detail::NewValue(std::in_place_type<double>, value));
}

void Table::SetLogical(std::string_view field, bool value) {
  impl_->Write(impl_->FieldIndex(field), detail::NewValue(std::in_place_type<bool>, value));
}

void Table::Post() {
  impl_->RequireOpen();
  impl_->Post();
}

}  // namespace tha::dbase

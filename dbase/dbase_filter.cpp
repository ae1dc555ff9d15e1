// The filter: its expression `FIELD= 'text'` parsed and built, and the test that hides the rows
// whose field reads otherwise.
#include <optional>
#include <string>
#include <string_view>

#include "dbase/dbase.h"
#include "dbase/dbase_format.h"
#include "dbase/dbase_table.h"
#include "text/text_encoding.h"

namespace tha::dbase {

using detail::FilterCondition;

namespace {

std::string_view TrimBlanksRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Accepts a field name, '=', and a text in single or double quotes, with blanks allowed between
// the parts and after the last one. For example, CITY= 'L''Or ' gives the field CITY and the text
// L'Or. Anything else returns nothing.
std::optional<FilterCondition> ParseFilter(std::string_view expression) {
  auto skip_blanks = [&] {
    while (!expression.empty() && expression.front() == ' ') expression.remove_prefix(1);
  };
  skip_blanks();
  // The first '=' ends the name, so an '=' inside the quoted text is kept as text.
  const std::size_t equals = expression.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  FilterCondition condition;
  condition.field = std::string(TrimBlanksRight(expression.substr(0, equals)));
  if (condition.field.empty()) return std::nullopt;
  expression.remove_prefix(equals + 1);
  skip_blanks();
  if (expression.empty() || (expression.front() != '\'' && expression.front() != '"')) {
    return std::nullopt;
  }
  const char quote = expression.front();
  expression.remove_prefix(1);
  for (;;) {
    if (expression.empty()) return std::nullopt;
    const char c = expression.front();
    expression.remove_prefix(1);
    if (c != quote) {
      condition.text += c;
      continue;
    }
    // Two quotes in a row stand for one in the text; a single one closes it. The other kind of
    // quote needs no doubling.
    if (!expression.empty() && expression.front() == quote) {
      condition.text += quote;
      expression.remove_prefix(1);
      continue;
    }
    break;
  }
  skip_blanks();
  if (!expression.empty()) return std::nullopt;
  // A stored text never keeps trailing blanks, so neither may the text it is compared with.
  condition.text = std::string(TrimBlanksRight(condition.text));
  return condition;
}

}  // namespace

// The reverse of ParseFilter: doubling the single quotes in the text keeps them from ending it
// early. The field name is copied as given.
std::string FilterExpression(std::string_view field, std::string_view text) {
  std::string expression(field);
  expression += "= '";
  for (char c : text) {
    if (c == '\'') expression += '\'';
    expression += c;
  }
  expression += '\'';
  return expression;
}

// The filter's test, on the raw bytes where the field is plain text.
bool Table::Impl::Visible(std::uint32_t number) const {
  if (!filtered || !filter) return true;
  const std::string_view record = Record(number);
  const Field& field = header.fields[filter_field];
  // Raw bytes can be compared only when no translation and no null bit could change what the field
  // reads as; otherwise the row is decoded first.
  if (field.info.type == 'C' && text_map == nullptr && field.null_bit < 0) {
    return detail::StoredText(Raw(record, field)) == filter->text;
  }
  return ValueText(Decode(record, filter_field)) == filter->text;
}

void Table::Impl::ResolveFilter() {
  // The name is turned into an index once, so that Visible does not look it up for every row.
  if (filter && filtered) filter_field = FieldIndex(filter->field);
}

void Table::SetFilter(std::string_view expression) {
  Impl& t = *impl_;
  std::optional<FilterCondition> condition = ParseFilter(expression);
  if (!condition) {
    throw TableError("Expresión de filtro no válida para la tabla " + t.Name() + ": " +
                     Cp1252ToUtf8(expression));
  }
  if (t.IsOpen() && t.filtered) {
    // A pending row is posted before First changes the current row. The index is found before the
    // old filter is replaced, so if the lookup throws, the old filter stays in force.
    t.PostPending();
    const std::size_t index = t.FieldIndex(condition->field);
    t.filter = std::move(condition);
    t.filter_field = index;
    t.First();
  } else {
    // With the table closed or filtering off, the condition is only stored; its field is looked up
    // later, by SetFiltered or ResolveFilter.
    t.filter = std::move(condition);
  }
}

void Table::SetFiltered(bool on) {
  Impl& t = *impl_;
  if (t.IsOpen()) {
    t.PostPending();
    // Looked up before the flag changes, so if the lookup throws, filtering keeps its former
    // state.
    if (on && t.filter) t.filter_field = t.FieldIndex(t.filter->field);
  }
  t.filtered = on;
  if (t.IsOpen()) t.First();
}

}  // namespace tha::dbase

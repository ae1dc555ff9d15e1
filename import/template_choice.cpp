#include "import/template_choice.h"

#include "formats/text_encoding.h"

namespace tha {

TemplateChoice::TemplateChoice(const std::filesystem::path& exchange_file) {
  // The dialog never fails on its file: one that vanished or does not parse shows nothing to
  // choose, and the person's typed text is the result.
  try {
    document_ = ExchangeDocument::Load(exchange_file);
  } catch (const ExchangeError&) {
    document_ = ExchangeDocument();
  }
  const NodeList records = SectionRecords(document_, sections::kJornadas);
  if (records.size() > 1) {
    for (const pugi::xml_node record : records) {
      codes_.push_back(RawFieldText(RecordFields(record), 0));
    }
  }
}

TemplateChoice::Labels TemplateChoice::LabelsFor(const std::string& text) const {
  Labels labels;
  const NodeList records = SectionRecords(document_, sections::kJornadas);
  if (records.size() < 2) return labels;
  // No early exit: with a code given twice, the later record is the one shown.
  for (const pugi::xml_node record : records) {
    const NodeList fields = RecordFields(record);
    if (RawFieldText(fields, 0) != text) continue;
    labels.name = RawFieldText(fields, 1);
    labels.start = RawFieldText(fields, 2);
    labels.end = RawFieldText(fields, 3);
  }
  return labels;
}

std::optional<std::vector<std::string>> TemplateChoice::SlotsFor(const std::string& text) const {
  const NodeList records = SectionRecords(document_, sections::kTramos);
  if (records.size() < 2) return std::nullopt;
  std::vector<std::string> slots;
  for (const pugi::xml_node record : records) {
    const NodeList fields = RecordFields(record);
    if (RawFieldText(fields, 4) == text) slots.push_back(RawFieldText(fields, 1));
  }
  return slots;
}

std::string TemplateChoice::Result(const std::string& text) {
  return std::string(TrimControl(text));
}

}  // namespace tha

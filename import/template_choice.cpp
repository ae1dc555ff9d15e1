#include "import/template_choice.h"

#include <algorithm>

#include "import/read_sections.h"
#include "import/repeated_records.h"
#include "text/text_encoding.h"

namespace tha {

namespace {

// The dialog never fails on its file: one that vanished, does not parse or cannot be read safely
// shows nothing to choose, and the person's typed text is the result.
ExchangeDocument LoadOrEmpty(const std::filesystem::path& exchange_file) {
  try {
    ExchangeDocument document = ExchangeDocument::Load(exchange_file);
    CheckSectionFields(document, sections::kAll);
    return document;
  } catch (const ExchangeError&) {
    return ExchangeDocument();
  }
}

}  // namespace

TemplateChoice::TemplateChoice(const ExchangeDocument& document) {
  const std::vector<NodeList> templates = ReadSectionOnce(document, sections::kJornadas);
  if (templates.size() > 1) {
    for (const NodeList& fields : templates) {
      codes_.push_back(RawFieldText(fields, sections::jornada::kClave));
      labels_.push_back(
          {RawFieldText(fields, sections::jornada::kNombre),
           RawFieldText(fields, sections::jornada::kInicio),
           RawFieldText(fields, sections::jornada::kFin)});
    }
  }
  const std::vector<NodeList> slots = ReadSectionOnce(document, sections::kTramos);
  if (slots.size() > 1) {
    slots_.emplace();
    for (const NodeList& fields : slots) {
      slots_->push_back({RawFieldText(fields, sections::tramo::kTexto),
                         RawFieldText(fields, sections::tramo::kJornada)});
    }
  }
}

TemplateChoice::TemplateChoice(const std::filesystem::path& exchange_file)
    : TemplateChoice(LoadOrEmpty(exchange_file)) {}

TemplateChoice::Labels TemplateChoice::LabelsFor(const std::string& text) const {
  Labels labels;
  // No early exit: with a code given twice, the later record is the one shown.
  for (std::size_t i = 0; i < codes_.size(); ++i) {
    if (codes_[i] == text) labels = labels_[i];
  }
  return labels;
}

std::optional<std::vector<std::string>> TemplateChoice::SlotsFor(const std::string& text) const {
  if (!slots_) return std::nullopt;
  std::vector<std::string> texts;
  for (const Slot& slot : *slots_) {
    if (slot.code == text) texts.push_back(slot.text);
  }
  return texts;
}

std::string TemplateChoice::Result(const std::string& text) {
  return std::string(TrimControl(text));
}

// A code the import cannot match writes no slots and no period: Horadex would have nothing to
// schedule, so such a code is refused rather than handed on.
bool TemplateChoice::Offers(const std::string& text) const {
  if (codes_.empty()) return true;
  const std::string wanted = Result(text);
  for (const std::string& code : codes_) {
    if (Result(code) == wanted) return true;
  }
  return false;
}

std::string TemplateChoice::RefusalText(const std::string& text) const {
  std::vector<std::string> listed;
  std::string list;
  for (const std::string& code : codes_) {
    const std::string shown = Cp1252ToUtf8(Result(code));
    if (std::find(listed.begin(), listed.end(), shown) != listed.end()) continue;
    listed.push_back(shown);
    list += (list.size() ? ", " : "") + shown;
  }
  return "No hay ninguna jornada escolar con el código '" + Cp1252ToUtf8(Result(text)) +
         "'. Jornadas del archivo: " + list + ".";
}

}  // namespace tha

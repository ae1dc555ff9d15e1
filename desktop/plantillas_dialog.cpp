#include "desktop/plantillas_dialog.h"

#include "import/template_choice.h"
#include "text/text_encoding.h"

namespace tha::desktop {

PlantillasModel::PlantillasModel(const TemplateChoice& choice) : choice_(choice) {}

std::vector<std::string> PlantillasModel::ComboEntries() const {
  std::vector<std::string> entries;
  for (const std::string& code : choice_.Codes()) entries.push_back(Cp1252ToUtf8(code));
  return entries;
}

PlantillasModel::Shown PlantillasModel::ComboBoxPlantillaChange(
    const std::string& combo_text) const {
  const std::string text = Utf8ToCp1252(combo_text);
  const TemplateChoice::Labels labels = choice_.LabelsFor(text);
  Shown shown{Cp1252ToUtf8(labels.name), Cp1252ToUtf8(labels.start), Cp1252ToUtf8(labels.end),
              std::nullopt};
  if (const auto slot_texts = choice_.SlotsFor(text)) {
    shown.list_box1.emplace();
    for (const std::string& slot : *slot_texts) shown.list_box1->push_back(Cp1252ToUtf8(slot));
  }
  return shown;
}

std::optional<std::string> PlantillasModel::Close(const std::string& combo_text, bool dismissed) {
  const std::string text = Utf8ToCp1252(combo_text);
  // The dialog stays open for a code the file has.
  if (!dismissed && !choice_.Offers(text)) return choice_.RefusalText(text);
  plantilla_elegida_ = TemplateChoice::Result(text);
  return std::nullopt;
}

}  // namespace tha::desktop

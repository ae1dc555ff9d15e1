// TPlantillas' behaviour without a toolkit, over the import's TemplateChoice: what the combo box
// offers, what the labels and the list show for the combo's text, and whether a close is taken.
// All texts here are UTF-8, as the windows show them; the choice's own are Windows-1252.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tha {
class TemplateChoice;
}

namespace tha::desktop {

class PlantillasModel {
 public:
  explicit PlantillasModel(const TemplateChoice& choice);

  // The combo box's entries, the template codes in document order (untrimmed). Empty when the
  // file offers no choice: the combo box then keeps what it holds. The first entry is selected.
  std::vector<std::string> ComboEntries() const;

  // What the window shows for the combo's text, at every change of it.
  struct Shown {
    std::string label_nombre;     // the template's name
    std::string label_plan_fec1;  // its first day
    std::string label_plan_fec2;  // its last day
    // The template's slots; none when the file has fewer than two slots, and the list keeps what
    // it showed.
    std::optional<std::vector<std::string>> list_box1;
  };
  Shown ComboBoxPlantillaChange(const std::string& combo_text) const;

  // A close was asked for, however (Continuar, Enter, Escape, the close box); there is no
  // cancelling. A text that names no template of the file is refused: the refusal's message
  // comes back, the dialog stays open with the combo box in focus. Otherwise the dialog closes and
  // PlantillaElegida holds the trimmed text. Once the host window is gone (`dismissed`) any text
  // is taken.
  std::optional<std::string> Close(const std::string& combo_text, bool dismissed = false);

  // The chosen template code, trimmed, in Windows-1252 as the import takes it; empty until the
  // dialog closes.
  const std::string& PlantillaElegida() const { return plantilla_elegida_; }

 private:
  const TemplateChoice& choice_;
  std::string plantilla_elegida_;
};

}  // namespace tha::desktop

// TPlantillas: the choice of the school-day template, a view over desktop::PlantillasModel.
#pragma once

#include <string>

#include <windows.h>

#include "desktop/plantillas_dialog.h"
#include "win32/window.h"

namespace tha {
class TemplateChoice;
}

namespace tha::win32 {

class TPlantillas : public Window {
 public:
  // Modal over `owner`. Once `*dismissed` is set (the host window went away), any text closes it.
  TPlantillas(const TemplateChoice& choice, HWND owner, const bool* dismissed);

  // Shows the dialog until it closes and returns PlantillaElegida: the combo text, trimmed, as
  // Windows-1252. There is no cancelling: every way of closing hands back the combo text, once it
  // names a template of the file; another text is refused with a message and the dialog stays.
  std::string ShowModal();

 private:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override;
  void FormActivate();
  void ComboBoxPlantillaChange(const std::string& text);
  std::string ComboText() const;
  void Close();

  desktop::PlantillasModel model_;
  HWND owner_;
  const bool* dismissed_;
  bool done_ = false;

  HWND ComboBoxPlantilla = nullptr;
  HWND LabelNombre = nullptr;
  HWND LabelPlanFec1 = nullptr;
  HWND LabelPlanFec2 = nullptr;
  HWND ListBox1 = nullptr;
  HWND BitBtnContinuar = nullptr;
};

}  // namespace tha::win32

// TPlantillas: the choice of the school-day template, a view over the import's TemplateChoice.
#pragma once

#include <string>

#include <windows.h>

namespace tha {
class TemplateChoice;
}

namespace tha::win32 {

class TPlantillas {
 public:
  // Modal over `owner`. Once `*dismissed` is set (the host window went away), any text closes it.
  TPlantillas(const TemplateChoice& choice, HWND owner, const bool* dismissed);
  ~TPlantillas();
  TPlantillas(const TPlantillas&) = delete;
  TPlantillas& operator=(const TPlantillas&) = delete;

  // Shows the dialog until it closes and returns PlantillaElegida: the combo text, trimmed, as
  // Windows-1252. There is no cancelling: every way of closing hands back the combo text, once it
  // names a template of the file; another text is refused with a message and the dialog stays.
  std::string ShowModal();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void FormActivate();
  void ComboBoxPlantillaChange(const std::string& text);
  std::string ComboText() const;
  void Close();

  const TemplateChoice& choice_;
  HWND owner_;
  const bool* dismissed_;
  std::string plantilla_elegida_;
  bool done_ = false;

  HWND window_ = nullptr;
  HWND Draw3D4 = nullptr;
  HWND LabelPlantillas = nullptr;
  HWND ComboBoxPlantilla = nullptr;
  HWND LabelNombre = nullptr;
  HWND LabelPlanFec1 = nullptr;
  HWND LabelPlanFec2 = nullptr;
  HWND Label1 = nullptr;
  HWND ListBox1 = nullptr;
  HWND BitBtnContinuar = nullptr;
};

}  // namespace tha::win32

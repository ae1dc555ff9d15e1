// TPlantillas: the choice of the school-day template, a view over the import's TemplateChoice.
#pragma once

#include <string>

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tha {
class TemplateChoice;
}

namespace tha::app {

class GradientPanel;

class TPlantillas : public QDialog {
  Q_OBJECT

 public:
  explicit TPlantillas(const TemplateChoice& choice, QWidget* parent = nullptr);

  // The combo text, trimmed, as Windows-1252; set whichever way the dialog closes.
  const std::string& PlantillaElegida() const { return plantilla_elegida_; }

  // Fills the combo with the template codes, selects the first and shows its template.
  void FormActivate();

  // There is no cancelling: every way of closing hands back the combo text, once it names a
  // template of the file; another text is refused with a message and the dialog stays open.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ComboBoxPlantillaChange();
  std::string ComboText() const;

  const TemplateChoice& choice_;
  std::string plantilla_elegida_;
  bool activated_ = false;

  GradientPanel* Draw3D4 = nullptr;
  QLabel* LabelPlantillas = nullptr;
  QComboBox* ComboBoxPlantilla = nullptr;
  QLabel* LabelNombre = nullptr;
  QLabel* LabelPlanFec1 = nullptr;
  QLabel* LabelPlanFec2 = nullptr;
  QLabel* Label1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* BitBtnContinuar = nullptr;
};

}  // namespace tha::app

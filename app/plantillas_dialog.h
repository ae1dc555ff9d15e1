// TPlantillas: the choice of the school-day template, a view over desktop::PlantillasModel.
#pragma once

#include <string>

#include <QDialog>

#include "desktop/plantillas_dialog.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tha {
class TemplateChoice;
}

namespace tha::app {

class TPlantillas : public QDialog {
  Q_OBJECT

 public:
  explicit TPlantillas(const TemplateChoice& choice, QWidget* parent = nullptr);

  // The combo text, trimmed, as Windows-1252; set whichever way the dialog closes.
  const std::string& PlantillaElegida() const { return model_.PlantillaElegida(); }

  // Fills the combo with the template codes, selects the first and shows its template.
  void FormActivate();

  // There is no cancelling: every way of closing hands back the combo text, once it names a
  // template of the file; another text is refused with a message and the dialog stays open.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ComboBoxPlantillaChange();

  desktop::PlantillasModel model_;
  bool activated_ = false;

  QComboBox* ComboBoxPlantilla = nullptr;
  QLabel* LabelNombre = nullptr;
  QLabel* LabelPlanFec1 = nullptr;
  QLabel* LabelPlanFec2 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QPushButton* BitBtnContinuar = nullptr;
};

}  // namespace tha::app

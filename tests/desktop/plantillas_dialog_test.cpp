// The template dialog's behaviour without a window: the combo box's entries, what the labels and
// the list show for the combo's text, and which texts a close takes or refuses.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/plantillas_dialog.h"
#include "import/template_choice.h"
#include "support/template_document.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

using Strings = std::vector<std::string>;

// A code with blanks around it, a code given twice, and one beyond ASCII.
const std::string kTemplates = Record({" M1 ", "Mañana", "01/09/2026", "30/06/2027"}) +
                               Record({"T1", "Tarde", "02/09/2026", "29/06/2027"}) +
                               Record({"T1", "Tarde bis", "03/09/2026", "28/06/2027"}) +
                               Record({"Ñ", "Año", "04/09/2026", "27/06/2027"});
// The last slot's code differs from T1 only in letter case.
const std::string kSlots = Record({"1", "08:00", "480", "540", " M1 "}) +
                           Record({"2", "1ª hora", "540", "600", "Ñ"}) +
                           Record({"3", "15:00", "900", "960", "T1"}) +
                           Record({"4", "16:00", "960", "1020", "t1"});

class PlantillasDialog : public testing::Test {
 protected:
  desktop::PlantillasModel& Open(const std::string& xml) {
    WriteFile(dir / "centro.xml", xml);
    choice.emplace(dir / "centro.xml");
    dialog.emplace(*choice);
    return *dialog;
  }

  ScratchDir dir;
  std::optional<TemplateChoice> choice;
  std::optional<desktop::PlantillasModel> dialog;
};

TEST_F(PlantillasDialog, TheComboOffersTheCodesAsTheFileHoldsThem) {
  EXPECT_EQ(Open(Document(kTemplates, kSlots)).ComboEntries(),
            (Strings{" M1 ", "T1", "T1", "Ñ"}));
  // One template is no choice: the combo keeps what it holds.
  EXPECT_TRUE(Open(Document(Record({"M1", "Mañana", "01/09/2026", "30/06/2027"}), kSlots))
                  .ComboEntries()
                  .empty());
}

TEST_F(PlantillasDialog, TheLabelsAndTheListShowTheTemplateOfTheComboText) {
  const struct {
    const char* text;
    Strings labels;  // LabelNombre, LabelPlanFec1, LabelPlanFec2
    Strings list;
  } cases[] = {
      {" M1 ", {"Mañana", "01/09/2026", "30/06/2027"}, {"08:00"}},
      // A code given twice shows the later record; letter case counts for the list.
      {"T1", {"Tarde bis", "03/09/2026", "28/06/2027"}, {"15:00"}},
      {"Ñ", {"Año", "04/09/2026", "27/06/2027"}, {"1ª hora"}},
      // Blanks count; a text that names nothing shows nothing.
      {"M1", {"-", "-", "-"}, {}},
      {"", {"-", "-", "-"}, {}},
  };
  desktop::PlantillasModel& model = Open(Document(kTemplates, kSlots));
  for (const auto& c : cases) {
    const desktop::PlantillasModel::Shown shown = model.ComboBoxPlantillaChange(c.text);
    EXPECT_EQ(Strings({shown.label_nombre, shown.label_plan_fec1, shown.label_plan_fec2}),
              c.labels)
        << c.text;
    EXPECT_EQ(shown.list_box1, c.list) << c.text;
  }
  // A single slot record never fills the list: it keeps what it showed.
  EXPECT_EQ(Open(Document(kTemplates, Record({"1", "08:00", "480", "540", " M1 "})))
                .ComboBoxPlantillaChange(" M1 ")
                .list_box1,
            std::nullopt);
}

// A code the file does not hold would import no slots and no period: the dialog says which codes
// there are and stays open. Once the host is gone any text is taken.
TEST_F(PlantillasDialog, ACloseTakesOnlyACodeOfTheFile) {
  const struct {
    const char* text;
    bool dismissed;
    std::optional<std::string> refusal;
    std::string plantilla_elegida;  // Windows-1252
  } cases[] = {
      {" M1 ", false, std::nullopt, "M1"},
      {"  T1 ", false, std::nullopt, "T1"},
      {"Ñ", false, std::nullopt, "\xD1"},
      {"ZZ", false, "No hay ninguna jornada escolar con el código 'ZZ'. Jornadas del archivo: M1, T1, Ñ.", ""},
      {"", false, "No hay ninguna jornada escolar con el código ''. Jornadas del archivo: M1, T1, Ñ.", ""},
      {"m1", false, "No hay ninguna jornada escolar con el código 'm1'. Jornadas del archivo: M1, T1, Ñ.", ""},
      {" ZZ ", true, std::nullopt, "ZZ"},
  };
  for (const auto& c : cases) {
    desktop::PlantillasModel& model = Open(Document(kTemplates, kSlots));
    EXPECT_EQ(model.Close(c.text, c.dismissed), c.refusal) << c.text;
    EXPECT_EQ(model.PlantillaElegida(), c.plantilla_elegida) << c.text;
  }
  // A refused text leaves the dialog to take a later one.
  desktop::PlantillasModel& model = Open(Document(kTemplates, kSlots));
  ASSERT_TRUE(model.Close("ZZ"));
  EXPECT_EQ(model.Close("T1 "), std::nullopt);
  EXPECT_EQ(model.PlantillaElegida(), "T1");
}

TEST_F(PlantillasDialog, AFileThatIsGoneShowsNothingAndTakesTheTypedText) {
  const TemplateChoice gone(dir / "ninguno.xml");
  desktop::PlantillasModel model(gone);
  EXPECT_TRUE(model.ComboEntries().empty());
  const desktop::PlantillasModel::Shown shown = model.ComboBoxPlantillaChange("9");
  EXPECT_EQ(shown.label_nombre, "-");
  EXPECT_EQ(shown.list_box1, std::nullopt);
  EXPECT_EQ(model.Close(" 9 "), std::nullopt);
  EXPECT_EQ(model.PlantillaElegida(), "9");
}

}  // namespace
}  // namespace tha::test

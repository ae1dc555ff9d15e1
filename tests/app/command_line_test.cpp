// The command line: the two parameters that make the embedded mode, and the run a word starts.
#include <optional>
#include <stdexcept>
#include <string>

#include <QTest>

#include <gtest/gtest.h>

#include "app/app_test_support.h"

namespace tha::test {
namespace {

TEST(CommandLine, OnlyTwoParametersWithAHexHandleEmbedTheWindow) {
  const struct {
    QStringList parameters;
    bool embedded;
    std::int64_t id;
  } cases[] = {
      {{}, false, -1},
      {{"exportar"}, false, -1},
      {{"exportar", "1A2B", "x"}, false, -1},
      {{"exportar", "1a2b"}, true, 0x1A2B},
      {{"otra cosa", "ff"}, true, 0xFF},  // the word does not matter for the embedding
  };
  for (const auto& c : cases) {
    FormFixture fixture;
    ModalScript person;  // nothing may be asked: a window would be recorded
    auto form = fixture.MakeForm(c.parameters);
    const std::string name = c.parameters.join(' ').toStdString();
    EXPECT_EQ(form->EmbeddedMode(), c.embedded) << name;
    EXPECT_EQ(fixture.embedded_id, c.id) << name;
    EXPECT_EQ(form->RunResult(), 0) << name;
    EXPECT_EQ(bool(form->windowFlags() & Qt::FramelessWindowHint), c.embedded) << name;
    EXPECT_TRUE(person.Shown().empty()) << name;
  }
}

TEST(CommandLine, ANonHexHandleIsReportedAndTheWindowOpensOnItsOwn) {
  FormFixture fixture;
  ModalScript person;
  person.Then(PressOk());
  auto form = fixture.MakeForm({"exportar", "12G"});
  ASSERT_EQ(person.Shown().size(), 1u);
  EXPECT_EQ(person.Shown()[0].text, "'$12G' no es un valor entero válido.");
  EXPECT_EQ(person.Shown()[0].title, "TransHoradexAulexa");
  EXPECT_EQ(person.Shown()[0].icon, QMessageBox::Critical);
  EXPECT_FALSE(form->EmbeddedMode());
  EXPECT_EQ(fixture.embedded_id, -1);
  EXPECT_FALSE(form->windowFlags() & Qt::FramelessWindowHint);

  // The run still starts, since two parameters were given; it does not close the window and
  // nothing is written at close.
  person.Then(Cancel()).Then(PressOk());
  form->show();
  EXPECT_EQ(person.Texts(), QStringList({"'$12G' no es un valor entero válido.", "", "No existe archivo"}));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->RunResult(), 0);
  form->close();
  EXPECT_FALSE(std::filesystem::exists(fixture.IniFile()));
}

TEST(CommandLine, AHandleNamingNoWindowEndsTheProgramWithAMessage) {
  FormFixture fixture;
  ModalScript person;
  person.Then(PressOk());
  app::Startup startup;
  startup.parameters = QStringList{"exportar", "7FFFFFF"};
  startup.context.program_directory = fixture.program.path();
  startup.context.working_directory = fixture.work.path();
  // The offscreen platform embeds nothing: the real embedding says so.
  app::TMForm form(std::move(startup));
  EXPECT_TRUE(form.Abandoned());
  EXPECT_FALSE(form.EmbeddedMode());
  ASSERT_EQ(person.Shown().size(), 1u);
  EXPECT_EQ(person.Shown()[0].icon, QMessageBox::Critical);
  EXPECT_FALSE(std::filesystem::exists(fixture.IniFile()));
}

// Which run a word starts is told by its first message after a chosen file when the level table
// and the working tables are missing.
TEST(CommandLine, TheWordStartsItsRunWhenTheWindowIsFirstShown) {
  const struct {
    QStringList parameters;
    const char* first_message;  // nullptr: no run starts
  } cases[] = {
      {{"EXPORTAR", "1A"}, "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale TRANSHORADEXAULEXA"},
      {{"Exportar", "zz"}, "ATENCIÓN - NIVELEX.DBF No encontrado - Reinstale TRANSHORADEXAULEXA"},
      {{"importar", "1A"}, ""},  // the export stops at its first missing table: an error
      {{"exportar.", "1A"}, nullptr},
      {{" importar", "1A"}, nullptr},
      {{"exportar"}, nullptr},
      {{"exportar", "1A", "2B"}, nullptr},
  };
  for (const auto& c : cases) {
    const std::string name = c.parameters.join('|').toStdString();
    FormFixture fixture(/*with_nivelex=*/false);
    ModalScript person;
    const bool bad_handle = c.parameters.size() == 2 && c.parameters[1] == "zz";
    if (bad_handle) person.Then(PressOk());
    auto form = fixture.MakeForm(c.parameters);
    person.Then(ChooseFile(fixture.ExampleFile())).Then(PressOk());
    form->show();
    std::vector<Seen> shown = person.Shown();
    if (bad_handle) shown.erase(shown.begin());
    if (c.first_message == nullptr) {
      EXPECT_TRUE(shown.empty()) << name;
    } else {
      ASSERT_EQ(shown.size(), 2u) << name;
      EXPECT_EQ(shown[0].kind, "file") << name;
      if (*c.first_message != '\0') {
        EXPECT_EQ(shown[1].text.toStdString(), c.first_message) << name;
      } else {
        EXPECT_EQ(shown[1].icon, QMessageBox::Critical) << name;
      }
    }
    // Each run that stopped leaves the window open and its outcome at 0.
    EXPECT_TRUE(form->isVisible()) << name;
    EXPECT_EQ(form->RunResult(), 0) << name;
    form->close();
  }
}

}  // namespace
}  // namespace tha::test

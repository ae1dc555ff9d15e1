// The template choice: what the dialog lists and shows for a text, and the result it hands back.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/import_fixtures.h"
#include "import/template_choice.h"

namespace tha::test {
namespace {

using Strings = std::vector<std::string>;

// Each test writes its own document here and builds the choice from its path. The folder member is
// already constructed when the constructor's body asks for the path.
struct ChoiceFile {
  explicit ChoiceFile(const std::vector<Section>& sections) {
    WriteFile(file(), ExchangeXml(sections));
  }
  std::filesystem::path file() const { return dir / "centro.xml"; }
  ScratchDir dir;
};

// A dash means that no template matches the text. A matching record with a missing field shows an
// empty label instead, so the two cases can be told apart.
void ExpectNoLabels(const TemplateChoice::Labels& labels) {
  EXPECT_EQ(labels.name, "-");
  EXPECT_EQ(labels.start, "-");
  EXPECT_EQ(labels.end, "-");
}

// The second code has blanks around it, and the slots below refer to it once with them and once
// without, to show which comparisons trim.
const Section kTemplates{"JORNADAS_ESCOLARES",
                         {{"301", "Mañana", "15/09/2026", "22/06/2027"},
                          {" 302 ", "Tarde", "16/09/2026", "18/06/2027"}}};
const Section kSlots{"TRAMOS_HORARIOS",
                     {{"401", " 1ª hora", "480", "535", "301"},
                      {"411", "1ª tarde", "900", "955", " 302 "},
                      {"402", "2ª hora", "535", "590", "301"},
                      {"412", "2ª tarde", "955", "1010", "302"}}};

TEST(TemplateChoice, ShowsTheTemplateWhoseCodeIsTheTextExactly) {
  ChoiceFile file({kTemplates, kSlots});
  const TemplateChoice choice(file.file());
  // Codes and texts keep their blanks (Windows-1252).
  EXPECT_EQ(choice.Codes(), (Strings{"301", " 302 "}));
  const TemplateChoice::Labels morning = choice.LabelsFor("301");
  // The literal is split because a hexadecimal escape takes in as many hex digits as follow, and
  // the "a" after F1 is one of them.
  EXPECT_EQ(morning.name, "Ma\xF1" "ana");
  EXPECT_EQ(morning.start, "15/09/2026");
  EXPECT_EQ(morning.end, "22/06/2027");
  EXPECT_EQ(choice.SlotsFor("301"), (Strings{" 1\xAA hora", "2\xAA hora"}));

  EXPECT_EQ(choice.LabelsFor(" 302 ").name, "Tarde");
  EXPECT_EQ(choice.SlotsFor(" 302 "), (Strings{"1\xAA tarde"}));
  // Only the result is trimmed. The lookups above need the text exactly as the list shows it.
  EXPECT_EQ(TemplateChoice::Result(" 302 "), "302");

  // Blanks and letter case count: the trimmed code is another text.
  ExpectNoLabels(choice.LabelsFor("302"));
  // Slots are matched against the text on their own, without asking whether a template has that
  // code, so "302" finds a slot even though its labels are dashes.
  EXPECT_EQ(choice.SlotsFor("302"), (Strings{"2\xAA tarde"}));
}

// A template or slot record the file holds twice is offered once; a file whose only template
// comes twice has one template, and nothing to choose.
TEST(TemplateChoice, RecordsSentTwiceAreOfferedOnce) {
  Section templates = kTemplates;
  templates.records.push_back(templates.records.front());
  Section slots = kSlots;
  slots.records.push_back(slots.records.front());
  ChoiceFile file({templates, slots});
  const TemplateChoice choice(file.file());
  EXPECT_EQ(choice.Codes(), (Strings{"301", " 302 "}));
  EXPECT_EQ(choice.SlotsFor("301"), (Strings{" 1\xAA hora", "2\xAA hora"}));

  // The copy is dropped before the templates are counted, so two equal records count as one and
  // the list stays empty as it does for a single template.
  ChoiceFile one({{"JORNADAS_ESCOLARES", {kTemplates.records[0], kTemplates.records[0]}}});
  EXPECT_TRUE(TemplateChoice(one.file()).Codes().empty());
}

TEST(TemplateChoice, TypedCodeMatchingNothingShowsNothing) {
  ChoiceFile file({kTemplates, kSlots});
  const TemplateChoice choice(file.file());
  ExpectNoLabels(choice.LabelsFor("999"));
  // An empty list and no value mean different things: here the slot list is filled with nothing,
  // while no value leaves it as it was.
  EXPECT_EQ(choice.SlotsFor("999"), Strings{});
  ExpectNoLabels(choice.LabelsFor(""));
  // The typed text is trimmed of tabs and line ends as well as blanks, and is handed back without
  // a check that the code exists.
  EXPECT_EQ(TemplateChoice::Result(" \t999\r\n"), "999");
  EXPECT_EQ(TemplateChoice::Result(""), "");
}

TEST(TemplateChoice, CodeGivenTwiceShowsTheLaterRecordAndAllItsSlots) {
  // The two templates share a code but differ in their other fields, so neither is a copy and both
  // stay listed. The slot for "a" belongs to another code because case counts.
  ChoiceFile file({{"JORNADAS_ESCOLARES",
                    {{"A", "Primero", "01/09/2026", "31/01/2027"},
                     {"A", "Segundo", "01/02/2027", "30/06/2027"}}},
                   {"TRAMOS_HORARIOS",
                    {{"1", "T1", "480", "535", "A"},
                     {"2", "T1 bis", "480", "535", "a"},
                     {"3", "T2", "535", "590", "A"}}}});
  const TemplateChoice choice(file.file());
  EXPECT_EQ(choice.Codes(), (Strings{"A", "A"}));
  const TemplateChoice::Labels labels = choice.LabelsFor("A");
  EXPECT_EQ(labels.name, "Segundo");
  EXPECT_EQ(labels.start, "01/02/2027");
  EXPECT_EQ(labels.end, "30/06/2027");
  EXPECT_EQ(choice.SlotsFor("A"), (Strings{"T1", "T2"}));
  EXPECT_EQ(choice.SlotsFor("a"), (Strings{"T1 bis"}));
}

// No record test: short records count and read their missing positions as empty.
TEST(TemplateChoice, CountsEveryRecordWhateverItsFields) {
  // Neither slot reaches the position of its template code, so both belong to the empty code, and
  // the second also lacks a name and shows as an empty text.
  ChoiceFile file({{"JORNADAS_ESCOLARES", {{"A"}, {"B", "Tarde"}}},
                   {"TRAMOS_HORARIOS", {{"1", "T1"}, {"2"}}}});
  const TemplateChoice choice(file.file());
  EXPECT_EQ(choice.Codes(), (Strings{"A", "B"}));
  const TemplateChoice::Labels labels = choice.LabelsFor("B");
  EXPECT_EQ(labels.name, "Tarde");
  EXPECT_EQ(labels.start, "");
  EXPECT_EQ(choice.SlotsFor(""), (Strings{"T1", ""}));
}

// With a single record the dialog fills neither list; the slot list then keeps what it showed.
TEST(TemplateChoice, SingleRecordFillsNothing) {
  ChoiceFile file({{"JORNADAS_ESCOLARES", {{"A", "Mañana", "01/09/2026", "30/06/2027"}}},
                   {"TRAMOS_HORARIOS", {{"1", "T1", "480", "535", "A"}}}});
  const TemplateChoice choice(file.file());
  EXPECT_TRUE(choice.Codes().empty());
  ExpectNoLabels(choice.LabelsFor("A"));
  // No value is returned although a slot for "A" exists, because a lone template stops the list
  // from being filled at all.
  EXPECT_EQ(choice.SlotsFor("A"), std::nullopt);
}

TEST(TemplateChoice, FileMissingOrNotParsingGivesAnEmptyChoice) {
  ScratchDir dir;
  // The document stops inside an open section, so it cannot parse. The other path is never
  // written. The constructor must accept both without throwing.
  WriteFile(dir / "roto.xml", "<SERVICIO><BLOQUE_DATOS><grupo_datos seq=\"JORNADAS_ESCOLARES\">");
  for (const std::filesystem::path& file : {dir / "roto.xml", dir / "no-existe.xml"}) {
    const TemplateChoice choice(file);
    EXPECT_TRUE(choice.Codes().empty());
    ExpectNoLabels(choice.LabelsFor(""));
    EXPECT_EQ(choice.SlotsFor(""), std::nullopt);
  }
}

}  // namespace
}  // namespace tha::test

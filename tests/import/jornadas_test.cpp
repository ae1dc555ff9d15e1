// TransformarJornadas: which template, the slot numbers by start time, DIHO, clock texts and the
// period row.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "import/import_fixtures.h"

namespace tha::test {
namespace {

// Runs TransformarJornadas on small documents built in memory and reads back the tables it writes.
// A StepWorld takes the template and slot sections, its host supplies the template answer where a
// test needs one, and the context then holds the chosen code. DIASHORAST2 receives the slots in
// document order, DIASHORAST the same slots numbered by start minute, and PERIODOS the chosen
// template's dates. The field lists fix the column order in which rows are read, so the expected
// rows must list their values in that order.
const std::vector<std::string> kSlotFields{"DIHO",      "CODDIHO",   "DIA",     "TEXTODIA", "HORA",
                                           "TEXTOHOR",  "HORADESDE", "HORAHASTA", "MINUTOS"};
const std::vector<std::string> kScratchFields{"DIHO", "CODDIHO", "HORA", "ORDEN"};
const std::vector<std::string> kPeriodFields{"CJORNADA", "JORNADA", "FECINI", "FECFIN"};

// A record holds the template code, its name, and its first and last day; the tests shorten it to
// see what missing values do.
Section Jornadas(std::vector<Record> records) { return {"JORNADAS_ESCOLARES", std::move(records)}; }
// A record holds the slot key, its name, the start and end in minutes after midnight, and the code
// of the template it belongs to. The code comes last, so a shortened record has none.
Section Tramos(std::vector<Record> records) { return {"TRAMOS_HORARIOS", std::move(records)}; }

// The rows one slot gives on the seven weekdays, DIHO d followed by the slot number.
Rows Week(const std::string& slot, const std::string& key, const std::string& text,
          const std::string& from, const std::string& to, const std::string& minutes) {
  Rows rows;
  for (int d = 1; d <= 7; ++d) {
    const std::string day = std::to_string(d);
    // DIHO is joined as text, not added: day 3 with slot 2 gives '32'. The empty fourth value is
    // TEXTODIA.
    rows.push_back({day + slot, key, day, "", slot, text, from, to, minutes});
  }
  return rows;
}

// Keeps the order of the parts, which matters because the tables are compared row by row.
Rows Join(std::vector<Rows> parts) {
  Rows all;
  for (Rows& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(MinutesToClock, WritesHoursAndMinutesWithTwoDigitsEach) {
  // 485 is 8 hours and 5 minutes, so both parts need a leading zero. 1500 gives '25:00' because
  // the hours do not wrap at 24, and 6000 shows that two digits are a minimum, not a limit.
  const struct {
    int minutes;
    const char* clock;
  } cases[] = {{0, "00:00"},   {485, "08:05"},  {540, "09:00"},
               {750, "12:30"}, {1500, "25:00"}, {6000, "100:00"}};
  for (const auto& c : cases) EXPECT_EQ(MinutesToClock(c.minutes), c.clock) << c.minutes;
}

// The worked example: four slot records, out of time order, one of another template.
TEST(TransformarJornadas, NumbersTheChosenTemplatesSlotsByStartMinute) {
  StepWorld world({Jornadas({{"A", "Mañana", "01/09/2026", "30/06/2027"},
                             {"B", "Tarde", "01/09/2026", "30/06/2027"}}),
                   Tramos({{"101", "T1", "480", "535", "A"},
                           {"201", "T1", "500", "555", "B"},
                           {"103", "T3", "610", "665", "A"},
                           {"102", "T2", "535", "590", "A"}})});
  // With two templates in the document the host is asked, so the test has to provide the answer.
  world.host.template_answer = "A";
  TransformarJornadas(world.context);

  EXPECT_EQ(world.host.template_questions, 1);
  EXPECT_EQ(world.context.selected_jornada, "A");
  EXPECT_EQ(world.report.selected_jornada, "A");

  // First pass: HORA is the record number r, which record 2 advances without writing.
  Rows scratch;
  // Record 2 belongs to template B, which is why HORA goes from 1 to 3. ORDEN keeps the start
  // minute, from which the final numbers are derived.
  for (const auto& [r, key, orden] : {std::tuple{"1", "101", "480"}, std::tuple{"3", "103", "610"},
                                      std::tuple{"4", "102", "535"}}) {
    for (int d = 1; d <= 7; ++d) scratch.push_back({std::to_string(d) + r, key, r, orden});
  }
  EXPECT_EQ(world.Read("DIASHORAST2", kScratchFields), scratch);

  // Sorted by start, the minutes 480, 535 and 610 become slots 1, 2 and 3. Key 102, the fourth
  // record in the document, therefore moves from HORA 4 to HORA 2.
  EXPECT_EQ(world.Read("DIASHORAST", kSlotFields),
            Join({Week("1", "101", "T1", "08:00", "08:55", "55"),
                  Week("2", "102", "T2", "08:55", "09:50", "55"),
                  Week("3", "103", "T3", "10:10", "11:05", "55")}));
  EXPECT_EQ(world.Read("PERIODOS", kPeriodFields),
            (Rows{{"A", "Mañana", "01/09/2026", "30/06/2027"}}));
  EXPECT_TRUE(world.report.warnings.empty());
}

TEST(TransformarJornadas, SlotsSharingAStartMinuteShareTheirNumber) {
  StepWorld world({Jornadas({{"A", "Única", "01/09/2026", "30/06/2027"}}),
                   Tramos({{"101", "Primera", "485", "540", "A"},
                           {"109", "Guardia", "485", "510", "A"},
                           {"10200000009", "Segunda", "540", "535", "A"}})});
  TransformarJornadas(world.context);

  EXPECT_EQ(world.host.template_questions, 0);
  // Slots 101 and 109 both start at minute 485 and both get number 1, so each DIHO from '11' to
  // '71' appears twice. The rows of one slot stay together, all seven days of 101 before those of
  // 109.
  Rows expected;
  for (int d = 1; d <= 7; ++d) {
    const std::string day = std::to_string(d);
    expected.push_back({day + "1", "101", day, "", "1", "Primera", "08:05", "09:00", "55"});
  }
  for (int d = 1; d <= 7; ++d) {
    const std::string day = std::to_string(d);
    expected.push_back({day + "1", "109", day, "", "1", "Guardia", "08:05", "08:30", "25"});
  }
  // An end before the start keeps its minus sign; a key longer than CODDIHO is cut.
  expected = Join({expected, Week("2", "1020000000", "Segunda", "09:00", "08:55", "-5")});
  EXPECT_EQ(world.Read("DIASHORAST", kSlotFields), expected);
  // One warning is for the cut key and one for the shared start, in that order. The end before the
  // start gives none.
  ASSERT_EQ(world.report.warnings.size(), 2u);
  EXPECT_NE(world.report.warnings[0].text.find("'10200000009'"), std::string::npos)
      << world.report.warnings[0].text;
  EXPECT_NE(world.report.warnings[1].text.find("'101', '109'"), std::string::npos)
      << world.report.warnings[1].text;
}

TEST(TransformarJornadas, RecordWithOneDatoNeitherWritesNorCounts) {
  StepWorld world({Jornadas({{"A", "Única", "01/09/2026", "30/06/2027"}}),
                   Tramos({{"999"}, {"101", "Primera", "480", "535", "A"}})});
  TransformarJornadas(world.context);
  // The skipped record comes first, yet the next one still gets HORA 1. This differs from a
  // complete record of another template, which does advance the number.
  EXPECT_EQ(world.Read("DIASHORAST2", {"DIHO", "HORA"})[0], (std::vector<std::string>{"11", "1"}));
  EXPECT_EQ(world.Read("DIASHORAST", kSlotFields),
            Week("1", "101", "Primera", "08:00", "08:55", "55"));
}

// Codes and texts are compared trimmed, letter case significant.
TEST(TransformarJornadas, OnlyTemplateIsTakenWithoutAskingEvenWithASingleDato) {
  // The codes '  A ' with a line break and ' A ' both trim to 'A' and match, while the slot with
  // 'a' is left out. The template has no name or dates, so its period row has empty texts.
  StepWorld world({Jornadas({{"  A \n"}}),
                   Tramos({{"101", "Primera", "480", "535", " A "},
                           {"102", "Segunda", "535", "590", "a"}})});
  TransformarJornadas(world.context);
  EXPECT_EQ(world.host.template_questions, 0);
  EXPECT_EQ(world.context.selected_jornada, "A");
  EXPECT_EQ(world.Read("DIASHORAST", kSlotFields),
            Week("1", "101", "Primera", "08:00", "08:55", "55"));
  EXPECT_EQ(world.Read("PERIODOS", kPeriodFields), (Rows{{"A", "", "", ""}}));
}

TEST(TransformarJornadas, TemplateWithoutSlotsStillGivesItsPeriod) {
  // Both slots belong to a code that no template has. They must not be taken in place of the
  // missing ones, and the period does not depend on any slot being found.
  StepWorld world({Jornadas({{"A", "Sin tramos", "01/09/2026", "30/06/2027"}}),
                   Tramos({{"201", "T1", "480", "535", "B"}, {"202", "T2", "535", "590", "B"}})});
  TransformarJornadas(world.context);
  EXPECT_TRUE(world.Read("DIASHORAST", kSlotFields).empty());
  EXPECT_TRUE(world.Read("DIASHORAST2", kScratchFields).empty());
  EXPECT_EQ(world.Read("PERIODOS", kPeriodFields),
            (Rows{{"A", "Sin tramos", "01/09/2026", "30/06/2027"}}));
  ASSERT_EQ(world.report.warnings.size(), 1u);
  EXPECT_NE(world.report.warnings[0].text.find("'A' no tiene tramos"), std::string::npos);
}

TEST(TransformarJornadas, EveryTemplateRecordWithTheChosenCodeGivesAPeriodRow) {
  // The code A appears twice with different dates. Both rows are kept in document order instead of
  // the first match ending the search, and the record of B between them is passed over.
  StepWorld world({Jornadas({{"A", "Primera", "01/09/2026", "31/01/2027"},
                             {"B", "Otra", "01/09/2026", "30/06/2027"},
                             {"A", "Segunda", "01/02/2027", "30/06/2027"}}),
                   Tramos({{"101", "T1", "480", "535", "A"}, {"102", "T2", "535", "590", "A"}})});
  world.host.template_answer = "A";
  TransformarJornadas(world.context);
  EXPECT_EQ(world.Read("PERIODOS", kPeriodFields),
            (Rows{{"A", "Primera", "01/09/2026", "31/01/2027"},
                  {"A", "Segunda", "01/02/2027", "30/06/2027"}}));
}

TEST(TransformarJornadas, CodeMatchingNothingLeavesBothTablesEmpty) {
  StepWorld world({Jornadas({{"A", "Mañana", "", ""}, {"B", "Tarde", "", ""}}),
                   Tramos({{"101", "T1", "480", "535", "A"}, {"201", "T1", "900", "955", "B"}})});
  // The answer differs from 'B' in letter case alone. It is kept as given, without being corrected
  // or refused, and so matches no slot and no template.
  world.host.template_answer = "b";
  TransformarJornadas(world.context);
  EXPECT_EQ(world.context.selected_jornada, "b");
  EXPECT_TRUE(world.Read("DIASHORAST", kSlotFields).empty());
  EXPECT_TRUE(world.Read("PERIODOS", kPeriodFields).empty());
  // One more than for a template that merely lacks slots, since here the period is missing too.
  EXPECT_EQ(world.report.warnings.size(), 2u);
}

TEST(TransformarJornadas, MinuteThatIsNotWholeFailsOnlyInTheChosenTemplate) {
  const Section jornadas = Jornadas({{"A", "Mañana", "", ""}, {"B", "Tarde", "", ""}});
  const Section tramos =
      Tramos({{"101", "T1", "480", "535", "A"}, {"201", "T1", "15:00", "955", "B"},
              {"102", "T2", "8:00", "590", "A"}});
  {
    // Record 102 belongs to the chosen template, so its '8:00' stops the step. The message names
    // that value and not '15:00', which comes earlier but belongs to B.
    StepWorld world({jornadas, tramos});
    world.host.template_answer = "A";
    try {
      TransformarJornadas(world.context);
      FAIL() << "no error";
    } catch (const dbase::ConversionError& error) {
      EXPECT_STREQ(error.what(), "'8:00' no es un valor entero válido");
    }
    // Slot 101 was valid and came before the failing record, yet neither the final slot table nor
    // the period table has received a row.
    EXPECT_TRUE(world.Read("DIASHORAST", kSlotFields).empty());
    EXPECT_TRUE(world.Read("PERIODOS", kPeriodFields).empty());
  }
  {
    // Drops the failing record of A and keeps B's '15:00', which does no harm because the minutes
    // of a template that was not chosen are not converted.
    StepWorld world({jornadas, Tramos({tramos.records[0], tramos.records[1]})});
    world.host.template_answer = "A";
    TransformarJornadas(world.context);
    EXPECT_EQ(world.Read("DIASHORAST", kSlotFields),
              Week("1", "101", "T1", "08:00", "08:55", "55"));
  }
}

// Without any template code, the slots and templates that lack one must not be taken.
TEST(TransformarJornadas, DocumentWithoutTemplateWritesEmptyTablesAndWarns) {
  const std::vector<Record> no_record;
  // One record with no values at all, as opposed to no record. Both must count as having no
  // template.
  const std::vector<Record> record_without_dato{Record{}};
  for (const std::vector<Record>& templates : {no_record, record_without_dato}) {
    // The chosen code ends up empty, and one slot has an empty code while the other has none.
    // Comparing codes alone could match them to it, so the step has to tell a missing template
    // from one whose code is empty.
    StepWorld world({Jornadas(templates), Tramos({{"101", "T1", "480", "535", ""},
                                                  {"102", "T2", "535", "590"}})});
    TransformarJornadas(world.context);
    EXPECT_EQ(world.context.selected_jornada, "");
    EXPECT_TRUE(world.Read("DIASHORAST", kSlotFields).empty());
    EXPECT_TRUE(world.Read("DIASHORAST2", kScratchFields).empty());
    EXPECT_TRUE(world.Read("PERIODOS", kPeriodFields).empty());
    // Just the one warning about the missing template, with none added for the missing slots or
    // period.
    ASSERT_EQ(world.report.warnings.size(), 1u);
    EXPECT_NE(world.report.warnings[0].text.find("ninguna plantilla"), std::string::npos);
  }
}

TEST(TransformarJornadas, OneTemplateWithAnEmptyCodeTakesTheSlotsWithoutCode) {
  // The counterpart of the test above: here a template record does exist and its code is empty, so
  // the slot with an empty code belongs to it and the slot of A does not.
  StepWorld world({Jornadas({{"", "Única", "15/09/2026", "22/06/2027"}}),
                   Tramos({{"101", "T1", "480", "535", ""}, {"102", "T2", "535", "590", "A"}})});
  TransformarJornadas(world.context);
  EXPECT_EQ(world.context.selected_jornada, "");
  EXPECT_EQ(world.Read("DIASHORAST", kSlotFields), Week("1", "101", "T1", "08:00", "08:55", "55"));
  EXPECT_EQ(world.Read("PERIODOS", kPeriodFields),
            (std::vector<std::vector<std::string>>{{"", "Única", "15/09/2026", "22/06/2027"}}));
  EXPECT_EQ(world.host.template_questions, 0);
}

}  // namespace
}  // namespace tha::test

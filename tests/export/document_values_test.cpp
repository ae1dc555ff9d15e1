// The values the export computes on its own: minutes from clock text, the academic year and the
// date of the run.
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "export/document_frame.h"
#include "export/transformar_horarios.h"
#include "dbase/dbase.h"
#include "exchange/exchange_document.h"
#include "text/text_encoding.h"

namespace tha {
namespace {

TEST(ClockToMinutes, TurnsClockTextIntoMinutes) {
  const struct {
    const char* clock;
    const char* minutes;
  } cases[] = {
      {"08:30", "510"}, {"8:30", "510"}, {"13:05", "785"}, {"", "0"},
      {"25:00", "1500"}, {"00:00", "0"}, {"5", "305"},  // "05": hours and minutes both 05
      {"08.30", "510"},                                  // the middle is never looked at
  };
  for (const auto& c : cases) EXPECT_EQ(ClockToMinutes(c.clock), c.minutes) << c.clock;
}

TEST(ClockToMinutes, AClockThatIsNoNumberFailsQuotingThePart) {
  const struct {
    const char* clock;
    const char* error;
  } cases[] = {
      {"ab:cd", "'ab' no es un valor entero válido"},
      {"08:3x", "'3x' no es un valor entero válido"},
  };
  for (const auto& c : cases) {
    try {
      ClockToMinutes(c.clock);
      ADD_FAILURE() << c.clock << " converted";
    } catch (const dbase::ConversionError& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST(AcademicYear, IsTheFirstChildsTextUntrimmedCutToFiveCharacters) {
  const struct {
    const char* block;
    const char* year;  // UTF-8
  } cases[] = {
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato>2026-2027</dato></grupo_datos>", "2026-"},
      {"<grupo_datos><dato>2026</dato></grupo_datos><grupo_datos><dato>x</dato></grupo_datos>",
       "2026"},
      {"<grupo_datos><dato> 2026-27</dato></grupo_datos>", " 2026"},
      {"<grupo_datos><dato>20</dato><dato>26/27</dato></grupo_datos>", "2026/"},
      {"<grupo_datos><dato>Año 2026</dato></grupo_datos>", "Año 2"},
      {"2025/26<grupo_datos><dato>x</dato></grupo_datos>", "2025/"},
      {"<grupo_datos/>", ""},
  };
  for (const auto& c : cases) {
    const ExchangeDocument document = ExchangeDocument::Parse(
        std::string("<SERVICIO><BLOQUE_DATOS>") + c.block + "</BLOQUE_DATOS></SERVICIO>",
        "centro.xml");
    EXPECT_EQ(Cp1252ToUtf8(AcademicYear(document, "centro.xml")), c.year) << c.block;
  }
}

// Schools' files hold the period's dates beside C_ANNO; only a group that says unambiguously which
// field is the year gives that field, anything else is read as the first child's text.
TEST(AcademicYear, IsTheCAnnoFieldOfAnAnnoAcademicoGroupFirstInTheBlock) {
  const std::string dates = "<dato nombre_dato=\"F_INIHORREG\">01/09/2023</dato>"
                            "<dato nombre_dato=\"F_FINHORREG\">30/06/2024</dato>";
  const struct {
    std::string block;
    const char* year;  // UTF-8
  } cases[] = {
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2023</dato>" + dates +
           "</grupo_datos>",
       "2023"},
      {"<grupo_datos seq=\"ANNO_ACADEMICO\">" + dates +
           "<dato nombre_dato=\"C_ANNO\"> 2023-2024</dato></grupo_datos>",
       " 2023"},  // wherever it stands in the group, untrimmed and cut as before
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\"/>" + dates +
           "</grupo_datos>",
       ""},
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2026-2027</dato>"
       "</grupo_datos>",
       "2026-"},
      // Indented, as schools receive the file: the whitespace forms no node before the group.
      {"\r\n    <grupo_datos seq=\"ANNO_ACADEMICO\">\r\n      <dato nombre_dato=\"C_ANNO\">2023"
       "</dato>\r\n      <dato nombre_dato=\"F_INIHORREG\">01/09/2023</dato>\r\n    "
       "</grupo_datos>\r\n  ",
       "2023"},
      // Not exactly one C_ANNO directly in the group: the group's whole text.
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2023</dato>"
       "<dato nombre_dato=\"C_ANNO\">2024</dato>" + dates + "</grupo_datos>",
       "20232"},
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"c_anno\">2023</dato>" + dates +
           "</grupo_datos>",
       "20230"},
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO \">2023</dato>" + dates +
           "</grupo_datos>",
       "20230"},
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><dato>2023</dato>" + dates + "</grupo_datos>",
       "20230"},
      {"<grupo_datos seq=\"ANNO_ACADEMICO\"><grupo_datos><dato nombre_dato=\"C_ANNO\">2023"
       "</dato></grupo_datos>" + dates + "</grupo_datos>",
       "20230"},
      // Not the ANNO_ACADEMICO group first in the block: its first child's text.
      {"<grupo_datos seq=\"anno_academico\"><dato nombre_dato=\"C_ANNO\">2023</dato>" + dates +
           "</grupo_datos>",
       "20230"},
      {"<grupo seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2023</dato>" + dates +
           "</grupo>",
       "20230"},
      {"<grupo_datos seq=\"MATERIAS\"><dato>Matemáticas</dato></grupo_datos>"
       "<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2023</dato>" + dates +
           "</grupo_datos>",
       "Matem"},
      {"<!--curso 2023--><grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2023"
       "</dato>" + dates + "</grupo_datos>",
       "curso"},
      {"Año<grupo_datos seq=\"ANNO_ACADEMICO\"><dato nombre_dato=\"C_ANNO\">2023</dato>" +
           dates + "</grupo_datos>",
       "Año"},
  };
  for (const auto& c : cases) {
    const ExchangeDocument document = ExchangeDocument::Parse(
        "<SERVICIO>\r\n  <BLOQUE_DATOS>" + c.block + "</BLOQUE_DATOS>\r\n</SERVICIO>",
        "centro.xml");
    EXPECT_EQ(Cp1252ToUtf8(AcademicYear(document, "centro.xml")), c.year) << c.block;
  }
}

TEST(FechaText, IsDayMonthYearAndTwentyFourHourTime) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 7;
  when.tm_sec = 9;
  when.tm_isdst = -1;
  EXPECT_EQ(FechaText(std::mktime(&when)), "05/03/2026 14:07:09");
}

}  // namespace
}  // namespace tha

// The general error message adds a full stop when the text's last character, in Windows-1252,
// comes after ".".
#include <gtest/gtest.h>

#include "app/qt_run_host.h"

namespace tha::test {
namespace {

TEST(GeneralError, FullStopFollowsTheLastCharacterAfterTheFullStop) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"No existe la tabla SOLUC", "No existe la tabla SOLUC."},
      {"No se encuentra el campo 'PROF'", "No se encuentra el campo 'PROF'"},  // "'" is 0x27
      {"Ya termina.", "Ya termina."},
      {"Termina en barra/", "Termina en barra/."},       // "/" is 0x2F
      {"Termina en guion-", "Termina en guion-"},        // "-" is 0x2D
      {"¿Cuál?", "¿Cuál?."},                             // "?" is 0x3F
      {"Paréntesis (x)", "Paréntesis (x)"},              // ")" is 0x29
      {"Termina en blanco ", "Termina en blanco "},
      {"válido", "válido."},
      {"Comilla ”", "Comilla ”."},                       // 0x94 in Windows-1252
      {"Emoji 😀", "Emoji 😀."},                          // no Windows-1252 form: "?"
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::GeneralErrorText(c.text), QString::fromUtf8(c.shown)) << c.text;
  }
}

}  // namespace
}  // namespace tha::test

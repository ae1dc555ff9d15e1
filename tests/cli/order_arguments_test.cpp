// Every order of horadex-aulexa reads its arguments the same way: its own --help, options as
// `--name VALUE` or `--name=VALUE`, and one shape of usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace tha::test {
namespace {

// Passes each argument through Quote and joins them with spaces into one command line, which runs
// as it stands through RunCommand.
ProcessResult RunOrder(const std::vector<std::string>& args) {
  std::string line = Quote((BinaryDir() / "horadex-aulexa").string());
  for (const std::string& arg : args) line += " " + Quote(arg);
  return RunCommand(line);
}

TEST(OrderArgumentsTest, EachOrderHasItsOwnHelpAndTheSameUsageErrors) {
  for (const std::string order : {"import", "export", "recover", "restore", "dump"}) {
    const ProcessResult help = RunOrder({order, "--help"});
    EXPECT_EQ(help.exit_code, 0) << order;
    // rfind with start 0 can match at position 0 alone, so a result of 0 means the output starts
    // with this text; whatever follows may vary.
    EXPECT_EQ(help.out.rfind("Uso: horadex-aulexa " + order, 0), 0u) << help.out;

    const ProcessResult bogus = RunOrder({order, "--bogus=1"});
    EXPECT_EQ(bogus.exit_code, 2) << order;
    // The message names the option without its `=1`, and the usage line under it must be that of
    // the order given.
    EXPECT_EQ(bogus.err.rfind("Opción desconocida: --bogus\nUso: horadex-aulexa " + order, 0), 0u)
        << bogus.err;
  }
  const ProcessResult extra = RunOrder({"recover", "sobra"});
  EXPECT_EQ(extra.exit_code, 2);
  EXPECT_EQ(extra.err.rfind("Sobra el argumento: sobra\nUso: horadex-aulexa recover", 0), 0u)
      << extra.err;
}

TEST(OrderArgumentsTest, AnOptionTakesItsValueAfterAnEqualsSignToo) {
  ScratchDir work;
  // Both spellings run on the same empty directory, so each must find nothing to recover and print
  // the same line.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"recover", "--workdir", work.path().string()},
        std::vector<std::string>{"recover", "--workdir=" + work.path().string()}}) {
    const ProcessResult result = RunOrder(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "No había nada que recuperar.\n");
  }
  // Here the option is well formed but its directory does not exist, which gives exit code 1
  // instead of the 2 of a usage error.
  const ProcessResult missing = RunOrder({"recover", "--workdir=" + (work / "falta").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("No existe el directorio de trabajo"), std::string::npos);
}

}  // namespace
}  // namespace tha::test

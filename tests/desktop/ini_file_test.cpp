// "Horadex.ini": the one key is set and every other byte of the file stays.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "desktop/ini_file.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

// Two layers are tested here: SetIniValue, which edits the text in memory, and WriteIniValue,
// which applies such an edit to a file on disk. The first is checked by comparing whole strings,
// so a changed byte anywhere fails the row. The second is checked for its result, for leftovers in
// the folder and for the error it throws when the path cannot be written.
struct IniCase {
  const char* name;
  std::string before;
  std::string after;
};

// A replaced line takes the caller's spelling of the key and loses the blanks around the equals
// sign, but keeps its own line end, even in a file of mixed ends. A missing key goes after the
// section's last line that is not blank, so it lands before the empty line that precedes [Otra].
// Added lines follow the file's line ends, and an empty file gets CR LF.
TEST(IniFile, SetsTheKeyAndKeepsEveryOtherByte) {
  const IniCase cases[] = {
      {"empty file", "", "[Transformadores]\r\nTransformado=1\r\n"},
      {"other sections, comments and CR LF kept; key replaced in place",
       "; Horadex\r\n[General]\r\nRuta=C:\\HTEMP\\\r\n\r\n[Transformadores]\r\nTransformado=0\r\n"
       "Otro=x\r\n[Final]\r\nA=1",
       "; Horadex\r\n[General]\r\nRuta=C:\\HTEMP\\\r\n\r\n[Transformadores]\r\nTransformado=1\r\n"
       "Otro=x\r\n[Final]\r\nA=1"},
      {"names match whatever their case and blanks; the line end of the old line stays",
       "[transformadores]\nTRANSFORMADO = -1\r\nOtro=x\n",
       "[transformadores]\nTransformado=1\r\nOtro=x\n"},
      {"a commented key is not the key", "[Transformadores]\n;Transformado=5\n",
       "[Transformadores]\n;Transformado=5\nTransformado=1\n"},
      {"only the first section of the name counts",
       "[Transformadores]\nA=1\n[Transformadores]\nTransformado=7\n",
       "[Transformadores]\nA=1\nTransformado=1\n[Transformadores]\nTransformado=7\n"},
      {"a key of another section is not touched",
       "[General]\nTransformado=9\n[Transformadores]\nA=1\n\n[Otra]\nB=2\n",
       "[General]\nTransformado=9\n[Transformadores]\nA=1\nTransformado=1\n\n[Otra]\nB=2\n"},
      {"missing key after a last line without line end", "[Transformadores]\r\nA=1",
       "[Transformadores]\r\nA=1\r\nTransformado=1\r\n"},
      {"missing section after a file without final line end", "[General]\nA=1",
       "[General]\nA=1\n[Transformadores]\nTransformado=1\n"},
      {"a key whose name only begins alike is another key", "[Transformadores]\nTransformados=3\n",
       "[Transformadores]\nTransformados=3\nTransformado=1\n"},
      {"UTF-8 mark before the first section", "\xEF\xBB\xBF[Transformadores]\nTransformado=0\n",
       "\xEF\xBB\xBF[Transformadores]\nTransformado=1\n"},
  };
  for (const IniCase& c : cases) {
    EXPECT_EQ(desktop::SetIniValue(c.before, "Transformadores", "Transformado", "1"), c.after)
        << c.name;
  }
}

TEST(IniFile, CreatesAMissingFileAndReplacesAnExistingOne) {
  ScratchDir dir;
  const auto ini = dir / "Horadex.ini";
  desktop::WriteIniValue(ini, "Transformadores", "Transformado", "-1");
  EXPECT_EQ(ReadFile(ini), "[Transformadores]\r\nTransformado=-1\r\n");

  // The section before the target shows that the rewrite on disk carries the rest of the file
  // over.
  WriteFile(ini, "[Horadex]\r\nVersion=11\r\n[Transformadores]\r\nTransformado=-1\r\n");
  desktop::WriteIniValue(ini, "Transformadores", "Transformado", "0");
  EXPECT_EQ(ReadFile(ini), "[Horadex]\r\nVersion=11\r\n[Transformadores]\r\nTransformado=0\r\n");
  // No temporary file is left beside it.
  EXPECT_EQ(Snapshot(dir.path()).size(), 1u);
}

TEST(IniFile, AFailedWriteNamesTheFullPathAndLeavesTheFileAlone) {
  ScratchDir dir;
  // A folder where the file should be can be neither read nor replaced.
  const auto ini = dir / "Horadex.ini";
  std::filesystem::create_directory(ini);
  try {
    desktop::WriteIniValue(ini, "Transformadores", "Transformado", "1");
    FAIL() << "no error";
  } catch (const desktop::IniWriteError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + ini.string());
  }
  EXPECT_TRUE(std::filesystem::is_directory(ini));

  // A relative path is reported in full.
  const auto previous = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is put back at the end. The folder
  // named Horadex.ini still stands here, which makes the relative write fail too.
  std::filesystem::current_path(dir.path());
  try {
    desktop::WriteIniValue("Horadex.ini", "Transformadores", "Transformado", "1");
    // ADD_FAILURE lets the test run on to restore the working directory; FAIL would return at once
    // and leave later tests in the scratch folder.
    ADD_FAILURE() << "no error";
  } catch (const desktop::IniWriteError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + ini.string());
  }
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace tha::test

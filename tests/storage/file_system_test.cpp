// The conversion of paths to and from UTF-8, locks that hold between two opens of one process, safe
// replacement of files, and the lock that keeps a second instance out of a directory.
#include "storage/file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/faults/fault_injection.h"
#include "storage/memory.h"
#include "support/test_support.h"

namespace tha::files {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// A path typed as UTF-8 comes back as the same text, accents and all, with the system's separator:
// on Windows a '/' becomes '\'; elsewhere a '\' is part of a name.
TEST(PathText, PathFromUtf8GivesBackTheTextWithTheSystemsSeparator) {
  const bool windows = fs::path::preferred_separator == '\\';
  struct Case {
    std::string text;
    std::string on_posix;
    std::string on_windows;
  };
  const std::vector<Case> cases = {
      {"centro.xml", "centro.xml", "centro.xml"},
      {"Año 2026/1º/centro ñ.xml", "Año 2026/1º/centro ñ.xml", "Año 2026\\1º\\centro ñ.xml"},
      {"C:/HTEMP\\Datos", "C:/HTEMP\\Datos", "C:\\HTEMP\\Datos"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathText(PathFromUtf8(c.text)), windows ? c.on_windows : c.on_posix) << c.text;
  }
  // The text's characters, not a code page's reading of its bytes.
  EXPECT_EQ(PathFromUtf8("Año 2026/1º/centro ñ.xml").filename(), fs::path(u8"centro ñ.xml"));
}

// Whether a second open in `second` mode succeeds while a first one in `first` mode is held.
bool SecondOpenSucceeds(const fs::path& file, LockMode first, LockMode second) {
  LockedFile held = LockedFile::Open(file, first);
  try {
    LockedFile other = LockedFile::Open(file, second);
    return true;
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileError::Kind::kInUse);
    EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
    return false;
  }
}

// Memory given its pages ahead keeps every byte it held, whole pages and the ends beside them.
TEST(Prefault, LeavesWhatTheMemoryHoldsAsItWas) {
  std::vector<char> buffer(5 * 4096 + 123);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<char>(i * 7 + 1);
  const std::vector<char> before = buffer;
  memory::Prefault(buffer.data() + 5, buffer.size() - 10);
  memory::Prefault(buffer.data() + 1, 0);
  memory::Prefault(nullptr, 0);
  EXPECT_EQ(buffer, before);
}

TEST(LockedFile, OpensConflictAsTheirModesSay) {
  ScratchDir dir;
  WriteFile(dir / "T.DBF", "data");
  const fs::path file = dir / "T.DBF";
  EXPECT_TRUE(SecondOpenSucceeds(file, LockMode::kShared, LockMode::kShared));
  EXPECT_FALSE(SecondOpenSucceeds(file, LockMode::kShared, LockMode::kExclusive));
  EXPECT_FALSE(SecondOpenSucceeds(file, LockMode::kExclusive, LockMode::kShared));
  EXPECT_FALSE(SecondOpenSucceeds(file, LockMode::kExclusive, LockMode::kExclusive));
  // Released on close: an exclusive open works again.
  LockedFile again = LockedFile::Open(file, LockMode::kExclusive);
  EXPECT_TRUE(again.IsOpen());
}

TEST(LockedFile, ReadsAndWritesInPlace) {
  ScratchDir dir;
  WriteFile(dir / "F", "0123456789");
  LockedFile file = LockedFile::Open(dir / "F", LockMode::kExclusive);
  EXPECT_TRUE(file.Writable());
  EXPECT_EQ(file.ReadAll(), "0123456789");
  EXPECT_EQ(file.ReadAt(8, 10), "89");
  file.WriteAt(8, "abcd");
  file.Truncate(11);
  file.Flush();
  EXPECT_EQ(file.Size(), 11u);
  file.Close();
  file.Close();
  EXPECT_EQ(ReadFile(dir / "F"), "01234567abc");
}

TEST(LockedFile, MissingFileIsNotFound) {
  ScratchDir dir;
  try {
    LockedFile::Open(dir / "missing.dbf", LockMode::kShared);
    FAIL();
  } catch (const FileError& error) {
    EXPECT_EQ(error.kind(), FileError::Kind::kNotFound);
    EXPECT_NE(std::string(error.what()).find("missing.dbf"), std::string::npos);
  }
}

TEST(AtomicFileWriter, ReplacesTheTargetOnlyOnCommit) {
  ScratchDir dir;
  const fs::path target = dir / "out.xml";
  WriteFile(target, "old");
  {
    AtomicFileWriter writer(target);
    writer.Write("half of the ne");
    EXPECT_TRUE(fs::exists(writer.TemporaryPath()));
    EXPECT_EQ(writer.TemporaryPath().parent_path(), dir.path());
    EXPECT_EQ(ReadFile(target), "old");
    // Abandoned, as when the producer of the bytes fails half-way.
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);  // no temporary file left behind

  WriteFileAtomically(target, "new contents");
  EXPECT_EQ(ReadFile(target), "new contents");
  WriteFileAtomically(dir / "fresh.ini", "created");
  EXPECT_EQ(ReadFile(dir / "fresh.ini"), "created");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 2u);
}

// A writer killed before Commit leaves its temporary file; the next save of the same target
// removes it, but not the temporary of a writer still at work, nor any other file.
TEST(AtomicFileWriter, AbandonedTemporariesGoThoseAtWorkStay) {
  ScratchDir dir;
  const fs::path target = dir / "out.xml";
  WriteFile(target, "old");
  AtomicFileWriter at_work(target);
  at_work.Write("new ");
  WriteFile(dir / "out.xml.4194305-7.tmp", "left by a killed writer");
  const std::vector<std::string> others = {"out.xml.tmp", "out.xml.12-x.tmp", "other.xml.1-1.tmp",
                                           "out.xml.1-1.tmp.bak"};
  for (const std::string& name : others) WriteFile(dir / name, "not ours to remove");

  EXPECT_EQ(RemoveAbandonedTemporaries(target), 1u);
  EXPECT_FALSE(fs::exists(dir / "out.xml.4194305-7.tmp"));
  EXPECT_TRUE(fs::exists(at_work.TemporaryPath()));
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(dir / name)) << name;
  at_work.Write("contents");
  at_work.Commit();
  EXPECT_EQ(ReadFile(target), "new contents");
  EXPECT_EQ(RemoveAbandonedTemporaries(target), 0u);
  EXPECT_EQ(RemoveAbandonedTemporaries(dir / "missing" / "out.xml"), 0u);
}

TEST(AtomicFileWriter, FailuresNameTheTarget) {
  ScratchDir dir;
  try {
    WriteFileAtomically(dir / "missing" / "out.xml", "x");
    FAIL();
  } catch (const FileError& error) {
    EXPECT_NE(std::string(error.what()).find("out.xml"), std::string::npos) << error.what();
  }
  // A directory in the target's place cannot be replaced; it stays as it was.
  fs::create_directory(dir / "taken");
  WriteFile(dir / "taken" / "inside", "kept");
  EXPECT_THROW(WriteFileAtomically(dir / "taken", "x"), FileError);
  EXPECT_EQ(ReadFile(dir / "taken" / "inside"), "kept");
  EXPECT_EQ(test::Snapshot(dir.path()).size(), 1u);
}

// Tables are found under the name they have on disk, whatever the case the caller spells it in;
// only files count, and only ASCII letters pair up.
TEST(FindFileIgnoringCase, FindsTheSpellingOnDisk) {
  ScratchDir dir;
  WriteFile(dir / "proft.dbf", "");
  WriteFile(dir / "Grupost.Dbf", "");
  fs::create_directory(dir / "ASIGT.DBF");
  const std::vector<std::pair<std::string, std::string>> cases = {
      // asked for, found ("" for nothing)
      {"PROFT.DBF", "proft.dbf"}, {"proft.dbf", "proft.dbf"}, {"GRUPOST.DBF", "Grupost.Dbf"},
      {"ASIGT.DBF", ""},          {"PROFT.DB", ""},           {"PROFT.DBF ", ""},
      {"PROFT", ""},
  };
  for (const auto& [asked, found] : cases) {
    const std::optional<fs::path> expected =
        found.empty() ? std::nullopt : std::optional<fs::path>(dir / found);
    EXPECT_EQ(FindFileIgnoringCase(dir.path(), asked), expected) << asked;
  }
  EXPECT_FALSE(FindFileIgnoringCase(dir / "missing", "PROFT.DBF"));
  // Every entry of the name counts when a table is replaced, folders too.
  EXPECT_EQ(SpellingsOf(dir.path(), "asigt.dbf"), std::vector<fs::path>{dir / "ASIGT.DBF"});
  EXPECT_TRUE(SpellingsOf(dir / "missing", "PROFT.DBF").empty());

  // Where the file system keeps two spellings side by side: the exact one, else the first by name.
  WriteFile(dir / "PROFT.DBF", "");
  if (SpellingsOf(dir.path(), "PROFT.DBF").size() == 2) {
    EXPECT_EQ(FindFileIgnoringCase(dir.path(), "PROFT.DBF"), dir / "PROFT.DBF");
    EXPECT_EQ(FindFileIgnoringCase(dir.path(), "proft.dbf"), dir / "proft.dbf");
    EXPECT_EQ(FindFileIgnoringCase(dir.path(), "Proft.Dbf"), dir / "PROFT.DBF");
  }
}

TEST(DirectoryLock, KeepsASecondHolderOutAndLeavesTheDirectoryAsItWas) {
  ScratchDir dir;
  WriteFile(dir / "T.DBF", "table");
  const auto before = test::Snapshot(dir.path());
  {
    std::optional<DirectoryLock> first = DirectoryLock::TryAcquire(dir.path());
    ASSERT_TRUE(first);
    EXPECT_EQ(test::Snapshot(dir.path()), before);
    EXPECT_FALSE(DirectoryLock::TryAcquire(dir.path()));
    EXPECT_FALSE(DirectoryLock::TryAcquire(dir / "." / ""));  // the same directory, named otherwise
    DirectoryLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(DirectoryLock::TryAcquire(dir.path()));  // still held by `moved`
  }
  EXPECT_TRUE(DirectoryLock::TryAcquire(dir.path()));
  EXPECT_EQ(test::Snapshot(dir.path()), before);
  EXPECT_THROW(DirectoryLock::TryAcquire(dir / "missing"), FileError);
  EXPECT_THROW(DirectoryLock::TryAcquire(dir / "T.DBF"), FileError);
}

// Where a directory cannot be locked as a whole (NFS), or other computers may share it (a network
// drive on Windows), a file of the directory's is locked instead: it keeps a second holder out as
// well, goes with its holder, and a leftover of a killed holder neither keeps anyone out nor stays.
TEST(DirectoryLock, ThroughAFileWhereTheDirectoryCannotBeLocked) {
  const faults::ArmedScope no_directory_locks(faults::Kind::kNoDirectoryLocks, 0);
  ScratchDir dir;
  WriteFile(dir / "T.DBF", "table");
  const auto before = test::Snapshot(dir.path());
  const fs::path lock_file = DirectoryLock::LockFileOf(dir.path());
  {
    std::optional<DirectoryLock> first = DirectoryLock::TryAcquire(dir.path());
    ASSERT_TRUE(first);
    EXPECT_TRUE(fs::exists(lock_file));
    EXPECT_FALSE(DirectoryLock::TryAcquire(dir.path()));
    DirectoryLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(DirectoryLock::TryAcquire(dir.path()));  // still held by `moved`
  }
  EXPECT_EQ(test::Snapshot(dir.path()), before);

  WriteFile(lock_file, "");  // left by a holder that was killed
  {
    std::optional<DirectoryLock> next = DirectoryLock::TryAcquire(dir.path());
    ASSERT_TRUE(next);
    EXPECT_FALSE(DirectoryLock::TryAcquire(dir.path()));
  }
  EXPECT_EQ(test::Snapshot(dir.path()), before);
}

}  // namespace
}  // namespace tha::files

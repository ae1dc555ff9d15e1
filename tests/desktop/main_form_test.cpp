// The main window's behaviour without a window: what the command line makes of window creation
// and of the first showing, what follows a run, and what a close writes to "Horadex.ini".
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/main_form.h"
#include "support/test_support.h"

namespace tha::test {
namespace {

namespace fs = std::filesystem;

using Log = std::vector<std::string>;

// Records what the model asks of the window. A close comes back to the model, as the toolkits'
// closes do.
class RecordingView : public desktop::MainFormView {
 public:
  bool EmbedIn(std::uint32_t handle) override {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%X", static_cast<unsigned>(handle));
    log.push_back(std::string("embed ") + hex);
    return host_exists;
  }
  RunOutcome RunImport() override { return Run("import"); }
  RunOutcome RunExport() override { return Run("export"); }
  void ShowError(const std::string& text) override { log.push_back("error: " + text); }
  void ClearBusy() override {}
  void DismissDialogs() override { log.push_back("dismiss"); }
  void Close() override { log.push_back(model->FormClose() ? "closed" : "stays"); }

  desktop::MainFormModel* model = nullptr;
  bool host_exists = true;
  // What a run does; by default it completes.
  std::function<RunOutcome()> run = [] { return RunOutcome::kCompleted; };
  Log log;

 private:
  RunOutcome Run(const std::string& which) {
    log.push_back(which);
    return run();
  }
};

class MainForm : public testing::Test {
 protected:
  desktop::MainFormModel& Make(std::vector<std::string> parameters) {
    model.emplace(std::move(parameters), program.path(), view);
    view.model = &*model;
    return *model;
  }
  // The INI file's Transformado, or nothing when the file was not written.
  std::optional<std::string> Transformado() const {
    if (!fs::is_regular_file(IniFile())) return std::nullopt;
    const std::string content = ReadFile(IniFile());
    const std::string key = "Transformado=";
    const std::size_t at = content.find(key);
    return content.substr(at + key.size(), content.find('\r', at) - at - key.size());
  }
  fs::path IniFile() const { return fs::absolute(program.path()) / "Horadex.ini"; }

  ScratchDir program;
  RecordingView view;
  std::optional<desktop::MainFormModel> model;
};

TEST_F(MainForm, TheCommandLineDecidesCreationAndTheFirstShowing) {
  const struct {
    std::vector<std::string> parameters;
    bool host_exists;
    Log created;  // what creation asked of the window
    bool embedded;
    bool abandoned;
    Log shown;    // what the first showing asked, the window's close included; an abandoned
                  // window is never shown
    std::optional<std::string> transformado;
  } cases[] = {
      {{}, true, {}, false, false, {}, std::nullopt},
      {{"exportar"}, true, {}, false, false, {}, std::nullopt},
      {{"exportar", "1A2B", "x"}, true, {}, false, false, {}, std::nullopt},
      // A completed run ends the embedded program with 1.
      {{"exportar", "1a2b"}, true, {"embed 1A2B"}, true, false, {"import", "closed"}, "1"},
      {{"IMPORTAR", "ff"}, true, {"embed FF"}, true, false, {"export", "closed"}, "1"},
      {{"ExPortar", "0"}, true, {"embed 0"}, true, false, {"import", "closed"}, "1"},
      // The word does not matter for the embedding; only the two words start a run.
      {{"otra cosa", "ff"}, true, {"embed FF"}, true, false, {}, std::nullopt},
      {{"exportar.", "1A"}, true, {"embed 1A"}, true, false, {}, std::nullopt},
      {{" importar", "1A"}, true, {"embed 1A"}, true, false, {}, std::nullopt},
      // A parameter that is no handle is reported; the run still starts, in a window of its own.
      {{"exportar", "12G"}, true, {"error: '$12G' no es un valor entero válido"}, false, false,
       {"import"}, std::nullopt},
      // A handle that names no window ends the program before anything is shown.
      {{"exportar", "7FFFFFF"}, false, {"embed 7FFFFFF"}, false, true, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& parameter : c.parameters) name += "|" + parameter;
    fs::remove(IniFile());
    view.log.clear();
    view.host_exists = c.host_exists;
    desktop::MainFormModel& form = Make(c.parameters);
    form.FormCreate();
    EXPECT_EQ(view.log, c.created) << name;
    EXPECT_EQ(form.EmbeddedMode(), c.embedded) << name;
    EXPECT_EQ(form.Abandoned(), c.abandoned) << name;
    EXPECT_EQ(form.CentredOnScreen(), !c.embedded) << name;
    EXPECT_EQ(form.RunResult(), 0) << name;
    if (form.Abandoned()) continue;

    view.log.clear();
    form.FormShow();
    EXPECT_EQ(view.log, c.shown) << name;
    EXPECT_EQ(form.Closed(), c.transformado.has_value()) << name;
    EXPECT_EQ(Transformado(), c.transformado) << name;
  }
}

// The host reads 1 after a completed run and -1 after a missing or unchosen file; only in the
// embedded mode does the window close, and an error or a stop changes nothing.
TEST_F(MainForm, WhatFollowsARunFromEitherButton) {
  const struct {
    std::vector<std::string> parameters;
    std::function<RunOutcome()> run;
    std::int32_t run_result;
    Log log;  // after the click
    std::optional<std::string> transformado;
  } cases[] = {
      {{}, [] { return RunOutcome::kCompleted; }, 1, {"import"}, std::nullopt},
      {{}, [] { return RunOutcome::kFileMissing; }, 0, {"import"}, std::nullopt},
      {{}, []() -> RunOutcome { throw std::runtime_error("No existe la tabla SOLUC"); }, 0,
       {"import", "error: No existe la tabla SOLUC"}, std::nullopt},
      {{"sin orden", "5A"}, [] { return RunOutcome::kCompleted; }, 1, {"import", "closed"}, "1"},
      {{"sin orden", "5A"}, [] { return RunOutcome::kFileMissing; }, -1, {"import", "closed"},
       "-1"},
      {{"sin orden", "5A"}, [] { return RunOutcome::kStopped; }, 0, {"import"}, std::nullopt},
      {{"sin orden", "5A"}, []() -> RunOutcome { throw 7; }, 0,
       {"import", "error: Error inesperado"}, std::nullopt},
  };
  for (const auto& c : cases) {
    fs::remove(IniFile());
    view.run = c.run;
    desktop::MainFormModel& form = Make(c.parameters);
    form.FormCreate();
    view.log.clear();
    form.BExportarClick();
    EXPECT_EQ(form.RunResult(), c.run_result);
    EXPECT_EQ(view.log, c.log);
    EXPECT_EQ(Transformado(), c.transformado);
  }
  // BImportar is the export.
  view.run = [] { return RunOutcome::kCompleted; };
  Make({}).BImportarClick();
  EXPECT_EQ(view.log.back(), "export");
}

TEST_F(MainForm, OnlyTheEmbeddedCloseWritesTheOutcome) {
  const struct {
    std::vector<std::string> parameters;
    std::optional<std::string> transformado;
  } cases[] = {
      {{}, std::nullopt},
      {{"exportar", "12G"}, std::nullopt},
      {{"sin orden", "5A"}, "0"},
  };
  for (const auto& c : cases) {
    fs::remove(IniFile());
    desktop::MainFormModel& form = Make(c.parameters);
    form.FormCreate();
    EXPECT_TRUE(form.FormClose());
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(Transformado(), c.transformado);
    EXPECT_FALSE(form.FormClose()) << "a window closes once";
    // Destroyed after its close, as the Win32 window is, it writes nothing more.
    fs::remove(IniFile());
    form.Destroyed();
    EXPECT_FALSE(fs::exists(IniFile()));
  }
}

TEST_F(MainForm, AnIniFileThatCannotBeWrittenKeepsTheWindowOpen) {
  // A folder where the file should be can be neither read nor replaced.
  fs::create_directory(IniFile());
  desktop::MainFormModel& form = Make({"sin orden", "5A"});
  form.FormCreate();
  view.log.clear();
  EXPECT_FALSE(form.FormClose());
  EXPECT_EQ(view.log, Log({"error: Unable to write to " + IniFile().string()}));
  EXPECT_FALSE(form.Closed());

  // A later close tries again.
  fs::remove(IniFile());
  EXPECT_TRUE(form.FormClose());
  EXPECT_EQ(Transformado(), "0");
}

TEST_F(MainForm, NoCloseWhileARunIsUnderWay) {
  desktop::MainFormModel& form = Make({"sin orden", "5A"});
  form.FormCreate();
  bool clicked = false;
  view.run = [&] {
    if (clicked) return RunOutcome::kCompleted;
    clicked = true;
    view.Close();
    form.BImportarClick();  // a second click is not a second run
    return RunOutcome::kStopped;
  };
  view.log.clear();
  form.BExportarClick();
  EXPECT_EQ(view.log, Log({"import", "stays"}));
  EXPECT_FALSE(form.Closed());
  EXPECT_FALSE(fs::exists(IniFile()));
}

// The host's window went away: the run under way ends first (its questions answered at once),
// and the window closes after it, with the outcome written; a file that cannot be written keeps
// nothing open, and nobody is told.
TEST_F(MainForm, TheWindowEndsWithItsHost) {
  const struct {
    const char* name;
    bool during_run;
    bool ini_writable;
    Log log;
    std::optional<std::string> transformado;
  } cases[] = {
      {"idle", false, true, {"dismiss", "closed"}, "0"},
      {"during a run", true, true, {"import", "dismiss", "closed"}, "0"},
      {"file not writable", false, false, {"dismiss", "closed"}, std::nullopt},
  };
  for (const auto& c : cases) {
    fs::remove_all(IniFile());
    if (!c.ini_writable) fs::create_directory(IniFile());
    desktop::MainFormModel& form = Make({"sin orden", "5A"});
    form.FormCreate();
    view.log.clear();
    if (c.during_run) {
      view.run = [&] {
        form.HostDestroyed();
        return RunOutcome::kStopped;
      };
      form.BExportarClick();
    } else {
      form.HostDestroyed();
    }
    form.HostDestroyed();  // the host is gone only once
    EXPECT_EQ(view.log, c.log) << c.name;
    EXPECT_TRUE(form.Closed()) << c.name;
    EXPECT_EQ(Transformado(), c.transformado) << c.name;
  }
}

TEST_F(MainForm, AWindowDestroyedWithItsHostLeavesTheOutcomeUnasked) {
  desktop::MainFormModel& form = Make({"exportar", "5A"});
  form.FormCreate();
  view.run = [] { return RunOutcome::kStopped; };
  form.FormShow();
  view.log.clear();
  form.Destroyed();
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(Transformado(), "0");
  EXPECT_TRUE(view.log.empty());
  form.Destroyed();
  EXPECT_FALSE(form.FormClose());
}

TEST(HostWindow, AHandleThatNamesNoWindowIsNamedInHexadecimal) {
  EXPECT_EQ(desktop::NoHostWindowText(0x7FFFFFF),
            "No existe la ventana $7FFFFFF en la que debe mostrarse el programa.");
  EXPECT_EQ(desktop::NoHostWindowText(0xab),
            "No existe la ventana $AB en la que debe mostrarse el programa.");
}

}  // namespace
}  // namespace tha::test

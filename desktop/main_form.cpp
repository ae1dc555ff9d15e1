#include "desktop/main_form.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "desktop/command_line.h"
#include "desktop/ini_file.h"
#include "desktop/run_result.h"

namespace tha::desktop {

MainFormModel::MainFormModel(std::vector<std::string> parameters,
                             std::filesystem::path program_directory, MainFormView& view)
    : parameters_(std::move(parameters)),
      program_directory_(std::move(program_directory)),
      view_(view) {}

void MainFormModel::FormCreate() {
  run_result_ = 0;
  if (parameters_.size() != 2) return;
  std::uint32_t handle = 0;
  try {
    handle = ParseHostHandle(parameters_[1]);
  } catch (const std::exception& error) {
    view_.ShowError(error.what());
    return;
  }
  if (!view_.EmbedIn(handle)) {
    abandoned_ = true;
    return;
  }
  embedded_mode_ = true;
}

void MainFormModel::FormShow() {
  // The number of parameters decides, not the embedded mode.
  if (parameters_.size() != 2) return;
  const CommandWord word = ParseCommandWord(parameters_[0]);
  if (word == CommandWord::kImportar) BImportarClick();
  if (word == CommandWord::kExportar) BExportarClick();
}

void MainFormModel::BExportarClick() { Run(&MainFormView::RunImport); }

void MainFormModel::BImportarClick() { Run(&MainFormView::RunExport); }

void MainFormModel::Run(RunOutcome (MainFormView::*run)()) {
  if (running_) return;
  running_ = true;
  const AfterRun after = RunFromWindow(
      [&] { return (view_.*run)(); }, [&](const std::string& text) { view_.ShowError(text); },
      [&] { view_.ClearBusy(); }, embedded_mode_);
  running_ = false;

  if (after.run_result) run_result_ = *after.run_result;
  if (after.close || host_gone_) view_.Close();
}

void MainFormModel::HostDestroyed() {
  if (host_gone_) return;
  host_gone_ = true;
  view_.DismissDialogs();
  // A run under way ends first, with its questions answered at once; Run closes afterwards.
  if (!running_) view_.Close();
}

bool MainFormModel::FormClose() {
  if (closed_ || (running_ && !host_gone_)) return false;
  if (!WriteOutcome() && !host_gone_) return false;
  closed_ = true;
  return true;
}

void MainFormModel::Destroyed() {
  if (closed_) return;
  host_gone_ = true;
  closed_ = true;
  WriteOutcome();
}

bool MainFormModel::WriteOutcome() {
  if (!embedded_mode_) return true;
  try {
    WriteIniValue(IniFile(program_directory_), "Transformadores", "Transformado",
                  std::to_string(run_result_));
    return true;
  } catch (const std::exception& error) {
    if (!host_gone_) view_.ShowError(error.what());
    return false;
  }
}

std::string NoHostWindowText(std::uint32_t handle) {
  char hex[16];
  std::snprintf(hex, sizeof(hex), "%X", static_cast<unsigned>(handle));
  return std::string("No existe la ventana $") + hex + " en la que debe mostrarse el programa.";
}

}  // namespace tha::desktop

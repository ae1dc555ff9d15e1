#include "cli/console_host.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "text/text_encoding.h"
#include "run/template_choice.h"

namespace tha::cli {

namespace {

// Whether a person can answer on standard input.
bool IsInteractiveTerminal() {
#ifdef _WIN32
  // _isatty is also true for the NUL device; only a console has a console mode.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
  return isatty(fileno(stdin)) != 0;
#endif
}

std::string Shown(std::string_view cp1252) { return Cp1252ToUtf8(TrimControl(cp1252)); }

std::string CodeList(const std::vector<std::string>& codes) {
  std::string list;
  for (const std::string& code : codes) list += (list.empty() ? "" : ", ") + Shown(code);
  return list;
}

// Whether `answer` names one of the choice's codes, each taken as the dialog's result takes it.
bool IsOffered(const TemplateChoice& choice, const std::string& answer) {
  for (const std::string& code : choice.Codes()) {
    if (TemplateChoice::Result(code) == answer) return true;
  }
  return false;
}

void ListTemplates(const TemplateChoice& choice) {
  std::cerr << "El archivo tiene varias jornadas escolares:\n";
  for (const std::string& code : choice.Codes()) {
    const TemplateChoice::Labels labels = choice.LabelsFor(code);
    std::cerr << "  " << Shown(code) << "  " << Shown(labels.name) << "  (" << Shown(labels.start)
              << " - " << Shown(labels.end) << ")\n";
    if (const auto slots = choice.SlotsFor(code); slots && !slots->empty()) {
      std::string texts;
      for (const std::string& slot : *slots) texts += (texts.empty() ? "" : ", ") + Shown(slot);
      std::cerr << "      tramos: " << texts << "\n";
    }
  }
}

}  // namespace

ConsoleHost::ConsoleHost(std::string exchange_file, std::optional<std::string> template_code)
    : exchange_file_(std::move(exchange_file)), template_code_(std::move(template_code)) {}

std::optional<std::string> ConsoleHost::ChooseExchangeFile(const std::string&) {
  return exchange_file_;
}

void ConsoleHost::ShowMessage(const std::string& text, const std::string&) {
  last_message_ = text;
  std::cerr << text << "\n";
}

std::string ConsoleHost::ChooseTemplate(const TemplateChoice& choice) {
  const std::string codes = CodeList(choice.Codes());
  if (template_code_) {
    const std::string answer = TemplateChoice::Result(*template_code_);
    if (!choice.Codes().empty() && !IsOffered(choice, answer)) {
      throw std::runtime_error("No hay ninguna jornada escolar con el código '" +
                               Cp1252ToUtf8(answer) + "'. Jornadas del archivo: " + codes + ".");
    }
    return answer;
  }
  if (!IsInteractiveTerminal()) {
    throw std::runtime_error(
        "El archivo tiene varias jornadas escolares; elija una con --template CÓDIGO. "
        "Jornadas del archivo: " + codes + ".");
  }
  ListTemplates(choice);
  for (;;) {
    std::cerr << "Código de la jornada: " << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
      throw std::runtime_error("No se ha elegido ninguna jornada escolar.");
    }
    const std::string answer = TemplateChoice::Result(Utf8ToCp1252(line));
    if (choice.Codes().empty() || IsOffered(choice, answer)) return answer;
    std::cerr << "No hay ninguna jornada con el código '" << Cp1252ToUtf8(answer)
              << "'. Jornadas: " << codes << "\n";
  }
}

void ConsoleHost::SetBusy(bool) {}

}  // namespace tha::cli

/*
 * Answers a run's questions from the command line. The exchange file and an optional template code
 * are fixed at construction, and a person is asked only when no code was given and standard input
 * is interactive. Messages, lists and prompts go to standard error. Codes and labels are turned
 * from Windows-1252 to UTF-8 for showing, and a typed answer goes the other way before it is
 * compared.
 */
#include "cli/console_host.h"

#include <iostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cli/console.h"
#include "import/template_choice.h"
#include "text/text_encoding.h"

namespace tha::cli {

namespace {

std::string Shown(std::string_view cp1252) { return Cp1252ToUtf8(TrimControl(cp1252)); }

std::string CodeList(const std::vector<std::string>& codes) {
  std::string list;
  for (const std::string& code : codes) list += (list.empty() ? "" : ", ") + Shown(code);
  return list;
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

void ConsoleHost::ShowMessage(const RunMessage& message) {
  last_message_ = message.text;
  std::cerr << message.text << "\n";
  // The summary is printed only when the message has no details; the details themselves are not
  // printed here.
  if (message.details.empty() && !message.summary.empty()) std::cerr << message.summary << "\n";
}

std::string ConsoleHost::ChooseTemplate(const TemplateChoice& choice) {
  const std::string codes = CodeList(choice.Codes());
  // A code given beforehand is final: if the choice does not offer it, the exception ends the
  // matter and nobody is asked.
  if (template_code_) {
    if (!choice.Offers(*template_code_)) {
      throw std::runtime_error(choice.RefusalText(*template_code_));
    }
    return TemplateChoice::Result(*template_code_);
  }
  // With nobody to answer, the error itself carries the codes to pick from.
  if (!IsInteractiveTerminal()) {
    throw std::runtime_error(
        "El archivo tiene varias jornadas escolares; elija una con --template CÓDIGO. "
        "Jornadas del archivo: " + codes + ".");
  }
  ListTemplates(choice);
  // A refused answer prompts again, so the loop ends only with an offered code or an exception,
  // such as the one at the end of the input.
  for (;;) {
    std::cerr << "Código de la jornada: " << std::flush;
    std::string line;
    if (!ReadAnswer(line)) {
      throw std::runtime_error("No se ha elegido ninguna jornada escolar.");
    }
    const std::string answer = TemplateChoice::Result(Utf8ToCp1252(line));
    if (choice.Offers(answer)) return answer;
    std::cerr << choice.RefusalText(answer) << "\n";
  }
}

void ConsoleHost::SetBusy(bool) {}

}  // namespace tha::cli

// The command line's answers to what a run asks of a person.
#pragma once

#include <optional>
#include <string>

#include "run/run_host.h"

namespace tha::cli {

class ConsoleHost : public RunHost {
 public:
  // `exchange_file` answers the file dialog; `template_code`, when given, answers the template
  // choice (Windows-1252 after conversion from the command line's UTF-8).
  ConsoleHost(std::string exchange_file, std::optional<std::string> template_code);

  std::optional<std::string> ChooseExchangeFile(const std::string& current) override;
  // Messages go to standard error, with their summary as a second line. A message with a report
  // ends a finished run: its summary and report are the run's output, which the commands print.
  void ShowMessage(const RunMessage& message) override;
  // With no code given: on a terminal, lists code, name, dates and slots and asks; otherwise
  // throws an error that lists the codes.
  std::string ChooseTemplate(const TemplateChoice& choice) override;
  void SetBusy(bool busy) override;

  // The messages shown, in order (the commands map them to exit codes).
  const std::string& LastMessage() const { return last_message_; }

 private:
  std::string exchange_file_;
  std::optional<std::string> template_code_;
  std::string last_message_;
};

}  // namespace tha::cli

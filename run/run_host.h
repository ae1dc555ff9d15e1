// What a conversion run asks of a person. The Qt program, the Win32 program and the command line
// each implement it, and the tests answer it themselves, so every run can be driven without a
// screen.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace tha {

class TemplateChoice;

// What a run tells the person, all UTF-8: the message's own fixed text; beneath it, a short
// summary (what the run did, or what to do next), possibly empty; and the run's report, possibly
// empty, offered on request.
struct RunMessage {
  RunMessage(std::string message_text, std::string message_summary = {},
             std::string message_details = {})
      : text(std::move(message_text)),
        summary(std::move(message_summary)),
        details(std::move(message_details)) {}

  std::string text;
  std::string summary;
  std::string details;
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The file dialog "Archivo XML" (filter *.xml, default suffix xml), offering `current`.
  // Returns the confirmed path (UTF-8), or nothing when the person cancels.
  virtual std::optional<std::string> ChooseExchangeFile(const std::string& current) = 0;

  // A modal message with the program's title and one OK button.
  virtual void ShowMessage(const RunMessage& message) = 0;

  // The school-day template choice, shown when the document holds two or more templates.
  // Returns the chosen code as TemplateChoice::Result gives it (Windows-1252, trimmed).
  virtual std::string ChooseTemplate(const TemplateChoice& choice) = 0;

  // The hourglass: on while a run works, off again on every way out.
  virtual void SetBusy(bool busy) = 0;
};

// What both directions share: where the tables are, where the program is, and the exchange file
// chosen last (`ArchivoXML`, UTF-8), which a confirmed file dialog of either direction replaces.
struct RunContext {
  std::filesystem::path working_directory;
  std::filesystem::path program_directory;
  std::string archivo_xml;
};

// A table or file that a run needs and that the person must provide first, found missing while
// the run opened it: the error keeps its own text, and Hint() says what to do (the command line
// prints both and exits as for a failed precondition).
class MissingPrecondition : public std::runtime_error {
 public:
  MissingPrecondition(const std::string& what, std::string hint)
      : std::runtime_error(what), hint_(std::move(hint)) {}
  const std::string& Hint() const { return hint_; }

 private:
  std::string hint_;
};

// How a run ended when it raised no error.
enum class RunOutcome {
  kCompleted,    // "Proceso finalizado" was shown
  kFileMissing,  // "No existe archivo" was shown (also after a cancelled dialog)
  kStopped,      // a precondition failed and its message was shown (level or period table)
};

// Turns the hourglass on for a scope and off again however the scope ends.
class BusyScope {
 public:
  explicit BusyScope(RunHost& host) : host_(host) { host_.SetBusy(true); }
  ~BusyScope() { host_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  RunHost& host_;
};

}  // namespace tha

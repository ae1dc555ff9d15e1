// The school-day template choice, without a window: what the dialog lists and shows for the text
// in its combo box, and the result it hands back. All texts are Windows-1252, untrimmed as the
// document holds them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exchange/exchange_document.h"

namespace tha {

class TemplateChoice {
 public:
  // Reads the templates and slots of a loaded document: the import passes its own, so that a
  // large file is not parsed a second time.
  explicit TemplateChoice(const ExchangeDocument& document);

  // Loads its own copy of the exchange file; a file that is missing or does not parse gives an
  // empty choice (no codes, labels "-", no slots).
  explicit TemplateChoice(const std::filesystem::path& exchange_file);

  // The template codes, in document order, when JORNADAS_ESCOLARES has two or more records;
  // otherwise empty.
  const std::vector<std::string>& Codes() const { return codes_; }

  struct Labels {
    std::string name = "-";
    std::string start = "-";
    std::string end = "-";
  };
  // Name and dates of the last template record whose code equals `text` exactly.
  Labels LabelsFor(const std::string& text) const;

  // The slot texts whose template code equals `text` exactly, when TRAMOS_HORARIOS has two or
  // more records; nothing when it has fewer (the list then keeps what it showed).
  std::optional<std::vector<std::string>> SlotsFor(const std::string& text) const;

  // The dialog's result: the combo text with leading and trailing blanks removed.
  static std::string Result(const std::string& text);

  // Whether `text`, taken as Result takes it, names a template of the file. With no codes to
  // offer (a file that is gone) every text is taken.
  bool Offers(const std::string& text) const;

  // Why `text` is refused (UTF-8): no template has that code, and the codes the file has.
  std::string RefusalText(const std::string& text) const;

 private:
  struct Slot {
    std::string text;
    std::string code;
  };

  std::vector<std::string> codes_;
  std::vector<Labels> labels_;  // beside codes_, record by record
  std::optional<std::vector<Slot>> slots_;
};

}  // namespace tha

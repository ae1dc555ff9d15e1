// Records the platform sends twice. A school's file may hold the same teacher, room or subject
// record more than once; each copy would become a row of its own (a subject's hours placed twice,
// a teacher written twice for the platform, the second time with no lessons). A record is read
// once: a later record is a copy when its key is not blank and every field the steps read holds
// the same text as in an earlier record. Records that share a key but differ in a field are both
// read, and the school is told: a key of the platform names one thing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "exchange/exchange_document.h"
#include "exchange/sections.h"
#include "run/report_text.h"

namespace tha {

// What a section's records repeat, every text UTF-8.
struct RepeatedRecords {
  struct Copy {
    std::string key;        // "X_EMPLEADO 1234567 y F_TOMAPOS 01/09/2020"
    std::size_t times = 2;  // how many times the file holds the record
  };
  struct Difference {
    std::string key;
    std::vector<std::string> fields;  // "APELLIDO1 ('García' y 'Garcia')", field by field
  };
  std::vector<Copy> copies;            // each record read once, in the order of its first copy
  std::size_t left_out = 0;            // the copies left out of the section
  std::vector<Difference> differences;  // a later record against the first with its key
};

// Leaves out of `records` (a section's records, their fields arranged as the steps read them) every
// record that repeats an earlier one. A record that fails the record test is no copy of anything.
RepeatedRecords LeaveOutRepeatedRecords(const Section& section, std::vector<NodeList>& records);

// The records of a section that its steps read, in document order, each once.
std::vector<NodeList> ReadSectionOnce(const ExchangeDocument& document, const Section& section);

// The report's warnings on a section's repeats: one line for its copies, naming every key (the
// summary names the first few), and one for each key whose records differ.
void AddRepeatedRecordWarnings(const Section& section, const RepeatedRecords& repeated,
                               std::vector<Warning>& warnings);

}  // namespace tha

// The body of the export: one group per teacher with one activity group per lesson that has a day.
#pragma once

#include <string>
#include <string_view>

#include "export/export_run.h"
#include "export/platform_keys.h"
#include "export/teacher_groups.h"
#include "dbase/dbase.h"
#include "exchange/document_stream.h"

namespace tha {

// The run's open tables that the teacher timetables read.
struct HorariosTables {
  dbase::Table& soluc;
  dbase::Table& grupos;
  dbase::Table& aulas;
  dbase::Table& nomasg;
  dbase::Table& tramos;
  dbase::Table& asig;
};

// Writes into `horarios_regulares`, open on the "HORARIOS_REGULARES" group, one
// "HORARIO_REGULAR_PROFESOR_n" group per teacher of PROFT, in record order, each with its lessons
// from SOLUC, and checks every group and lesson against the platform's keys. The period dates are
// Windows-1252. Counts and warnings go into `report`. Fails with the table layer's error when a
// table lacks a field it reads, and with a ConversionError for a clock or a number that does not
// convert; the tables are only read.
void TransformarHorarios(HorariosTables& tables, const TeacherGroups& teachers,
                         const PlatformKeys& platform_keys, MarkupWriter& horarios_regulares,
                         const std::string& fecha_inicio, const std::string& fecha_fin,
                         ExportReport& report);

// Minutes since midnight of a clock text such as "08:30", as decimal text: a text shorter than five
// characters gets one "0" in front, then the first two characters are the hours and the last two
// the minutes. "" gives "0". Throws dbase::ConversionError when either pair is not a number.
std::string ClockToMinutes(std::string_view clock);

}  // namespace tha

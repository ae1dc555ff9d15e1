#include "export/document_frame.h"

#include <string_view>

#include "text/text_encoding.h"

namespace tha {

namespace {

constexpr const char* kBloqueDatos = "/SERVICIO/BLOQUE_DATOS";

// The C_ANNO field when `first` is the ANNO_ACADEMICO group and holds exactly one: schools' files
// put the period's dates beside it, which the whole group's text would run into the year. Anything
// else gives nothing, and the year is the first child's text as before.
pugi::xml_node AnnoField(pugi::xml_node first) {
  if (first.type() != pugi::node_element || std::string_view(first.name()) != "grupo_datos" ||
      std::string_view(first.attribute("seq").value()) != "ANNO_ACADEMICO") {
    return {};
  }
  pugi::xml_node c_anno;
  for (pugi::xml_node dato : first.children("dato")) {
    if (std::string_view(dato.attribute("nombre_dato").value()) != "C_ANNO") continue;
    if (c_anno) return {};
    c_anno = dato;
  }
  return c_anno;
}

}  // namespace

std::string AcademicYear(const ExchangeDocument& document, const std::string& file) {
  const pugi::xml_node block = document.Xml().select_node(kBloqueDatos).node();
  if (!block) {
    throw ExchangeError(file + ": no es un documento de intercambio de Aulexa (falta " +
                        kBloqueDatos + ")");
  }
  // A text at the head of the block is the block's own value, not a node of it.
  const bool text_first = *block.value() != '\0';
  const pugi::xml_node first = block.first_child();
  if (!first && !text_first) {
    throw ExchangeError(file + ": " + kBloqueDatos +
                        " está vacío y no indica el año académico");
  }
  const pugi::xml_node c_anno = text_first ? pugi::xml_node() : AnnoField(first);
  std::string year =
      text_first ? Utf8ToCp1252(block.value()) : NodeText(c_anno ? c_anno : first);
  if (year.size() > 5) year.resize(5);
  return year;
}

std::string FechaText(std::time_t when) {
  char text[32] = {};
  const std::tm* local = std::localtime(&when);
  if (local == nullptr || std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", local) == 0) {
    return {};
  }
  return text;
}

pugi::xml_node BuildDocumentFrame(ExchangeDocument& document, const std::string& academic_year,
                                  std::size_t teachers, const std::string& fecha) {
  document.DropRoot();
  pugi::xml_document& xml = document.Xml();
  pugi::xml_node servicio = xml.append_child("SERVICIO");
  servicio.append_attribute("modulo") = "HORARIOS";
  servicio.append_attribute("tipo") = "I";
  servicio.append_attribute("autor") = "HORARIOS";
  servicio.append_attribute("fecha") = fecha.c_str();

  pugi::xml_node block = servicio.append_child("BLOQUE_DATOS");

  pugi::xml_node anno = block.append_child("grupo_datos");
  anno.append_attribute("seq") = "ANNO_ACADEMICO";
  pugi::xml_node c_anno = anno.append_child("dato");
  c_anno.append_attribute("nombre_dato") = "C_ANNO";
  if (!academic_year.empty()) {
    c_anno.append_child(pugi::node_pcdata).set_value(ToXmlText(academic_year).c_str());
  }

  pugi::xml_node horarios = block.append_child("grupo_datos");
  horarios.append_attribute("seq") = "HORARIOS_REGULARES";
  horarios.append_attribute("registros") = std::to_string(teachers).c_str();
  return horarios;
}

}  // namespace tha

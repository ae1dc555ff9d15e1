/*
 * Generates a made-up school that the same seed reproduces: an exchange file, a level table and a
 * table of solved lessons. SchoolXml builds the first in memory, and WriteLevelTable derives the
 * second from the course numbers, with the same keys. WriteSoluc can run only after an import,
 * because it picks its teachers, rooms, groups and slots from the tables found in the directory.
 * SchoolHost answers a run's questions in place of a person. The order of the random draws is part
 * of the result: one draw more or less changes everything drawn after it.
 */
#include "bench/invented_school.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "dbase/dbase.h"
#include "run/working_tables.h"
#include "storage/file_system.h"
#include "text/text_encoding.h"
#include "samples/soluc_table.h"

namespace tha::bench {

namespace fs = std::filesystem;

namespace {

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // The state advances by a fixed step and only the returned value is mixed. The arithmetic is
  // unsigned, so overflow wraps in a defined way.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1 and uses up one number of the sequence. n must be above zero, since it is the
  // divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // True for one remainder out of n, so OneIn(40) holds about once in 40 draws.
  bool OneIn(int n) { return Below(n) == 0; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
  }

 private:
  std::uint64_t state_;
};

// Text is written here in UTF-8 and converted once at the end; every letter used is in ISO-8859-1.
constexpr std::array<const char*, 36> kSubjectBases = {
    "Lengua Castellana y Literatura", "Matemáticas", "Inglés", "Geografía e Historia",
    "Biología y Geología", "Física y Química", "Educación Física", "Música",
    "Educación Plástica, Visual y Audiovisual", "Tecnología y Digitalización", "Francés",
    "Alemán", "Latín", "Griego", "Filosofía", "Historia del Arte", "Economía",
    "Dibujo Técnico", "Química", "Física", "Biología", "Geología y Ciencias Ambientales",
    "Tecnologías de la Información y la Comunicación", "Religión", "Valores Cívicos y Éticos",
    "Psicología", "Sistemas Operativos Monopuesto", "Redes Locales", "Montaje y Mantenimiento",
    "Aplicaciones Ofimáticas", "Seguridad Informática", "Programación", "Bases de Datos",
    "Formación y Orientación Laboral", "Empresa e Iniciativa Emprendedora",
    "Atención Educativa"};

// The empty first entry leaves the base as it is, so the first 36 subject names carry no suffix.
constexpr std::array<const char*, 10> kSubjectVariants = {
    "", " I", " II", " III", " Aplicadas", " Avanzada", " Ampliación", " Taller", " Proyecto",
    " Laboratorio"};

// The colliding shape's subjects: stems that share their first letters, each in many variants.
constexpr std::array<const char*, 48> kCollidingStems = {
    "Matemáticas", "Matemáticas Aplicadas a las Ciencias Sociales", "Materiales y Procesos",
    "Mantenimiento de Equipos", "Historia", "Historia del Arte", "Historia de la Filosofía",
    "Historia de España", "Tecnología", "Tecnología Industrial", "Técnicas de Laboratorio",
    "Tecnologías de la Información", "Ciencias de la Tierra", "Ciencias Aplicadas",
    "Cultura Científica", "Cultura Audiovisual", "Educación Física", "Educación Plástica",
    "Economía", "Economía de la Empresa", "Programación", "Proyecto Integrado",
    "Procesos de Fabricación", "Formación y Orientación Laboral", "Física", "Física y Química",
    "Lengua Castellana y Literatura", "Lengua Extranjera", "Literatura Universal", "Latín",
    "Biología", "Bases de Datos", "Dibujo Técnico", "Diseño Gráfico", "Sistemas Informáticos",
    "Seguridad Informática", "Redes Locales", "Religión", "Geografía", "Geología", "Griego",
    "Inglés", "Iniciación a la Actividad Emprendedora", "Alemán", "Análisis Musical",
    "Artes Escénicas", "Química", "Música"};

constexpr std::array<const char*, 12> kCollidingVariants = {
    " I", " II", " III", " IV", " Aplicadas", " Avanzada", " Ampliación", " Refuerzo",
    " Taller", " Proyecto", " Laboratorio", " Bilingüe"};

// The colliding shape's teachers: families whose names begin with the same few letters.
constexpr std::array<const char*, 12> kCollidingSurnames = {
    "García", "González", "Gómez", "Gutiérrez", "Martínez", "Martín", "Moreno", "Muñoz",
    "Sánchez", "Santos", "Serrano", "Suárez"};

constexpr std::array<const char*, 6> kCollidingGivenNames = {
    "Ana", "Antonio", "María", "Manuel", "José", "Juana"};

// The short name goes into course and unit names; the level and the full name go only into the
// level table.
struct Study {
  const char* name;
  const char* level;
  const char* full_name;
};

// Position matters: courses 0 to 3 belong to the first study, 4 to 7 to the second, and so on.
// Reordering the rows changes which study a course has in both the exchange file and the level
// table.
constexpr std::array<Study, 15> kStudies = {{
    {"ESO", "ESO", "Educación Secundaria Obligatoria"},
    {"Bach. Ciencias", "BACH", "Bachillerato de Ciencias y Tecnología"},
    {"Bach. Humanidades", "BACH", "Bachillerato de Humanidades y Ciencias Sociales"},
    {"Bach. Artes", "BACH", "Bachillerato de Artes"},
    {"FPB Informática", "FPB", "F.P. Básica Informática y Comunicaciones"},
    {"SMR", "CFGM", "C.F.G.M. Sistemas Microinformáticos y Redes"},
    {"Gestión Admva.", "CFGM", "C.F.G.M. Gestión Administrativa"},
    {"Cocina", "CFGM", "C.F.G.M. Cocina y Gastronomía"},
    {"Electromecánica", "CFGM", "C.F.G.M. Electromecánica de Vehículos"},
    {"DAM", "CFGS", "C.F.G.S. Desarrollo de Aplicaciones Multiplataforma"},
    {"ASIR", "CFGS", "C.F.G.S. Administración de Sistemas Informáticos en Red"},
    {"Ed. Infantil", "CFGS", "C.F.G.S. Educación Infantil"},
    {"Comercio", "CFGS", "C.F.G.S. Gestión de Ventas y Espacios Comerciales"},
    {"Mecanizado", "CFGS", "C.F.G.S. Programación de la Producción"},
    {"ESPA", "ESPA", "Educación Secundaria para Personas Adultas"},
}};

constexpr std::array<const char*, 4> kOrdinals = {"1º", "2º", "3º", "4º"};

constexpr std::array<const char*, 24> kSurnames = {
    "García", "González", "Rodríguez", "Fernández", "López", "Martínez", "Sánchez", "Pérez",
    "Gómez", "Martín", "Jiménez", "Ruiz", "Hernández", "Díaz", "Moreno", "Muñoz",
    "Álvarez", "Romero", "Alonso", "Gutiérrez", "Navarro", "Torres", "Domínguez", "Vázquez"};

constexpr std::array<const char*, 24> kGivenNames = {
    "Ana", "Juan", "María", "José", "Carmen", "Antonio", "Lucía", "Manuel", "Isabel", "Javier",
    "Laura", "Francisco", "Elena", "David", "Pilar", "Íñigo", "Sara", "Miguel", "Rosa", "Pablo",
    "Marta", "Álvaro", "Nuria", "Óscar"};

constexpr std::array<const char*, 12> kDepartments = {
    "Lengua", "Matemáticas", "Idiomas", "Ciencias Sociales", "Ciencias Naturales",
    "Física y Química", "Educación Física", "Artes", "Tecnología", "Informática",
    "Orientación", "Formación Profesional"};

constexpr std::array<const char*, 8> kRoomKinds = {
    "Aula", "Laboratorio de Física", "Laboratorio de Química", "Taller", "Aula de Informática",
    "Gimnasio", "Aula de Música", "Biblioteca"};

constexpr std::array<const char*, 6> kActivityKinds = {
    "Guardia", "Tutoría", "Reunión de departamento", "Atención a familias", "Biblioteca",
    "Coordinación"};

// The key that joins a course's subjects, its units and its row in the level table, so all of them
// have to take it from here.
int CourseKey(int course) { return 3001 + course; }

// The templates' codes count from here; the first is the morning, which the import is told to
// choose.
constexpr int kFirstTemplate = 301;

// "1º ESO", "3º DAM S2": four years of each study, and the studies again at further sites.
std::string CourseName(int course) {
  // 15 studies of 4 years make 60 courses for a site. Course 5 is "2º Bach. Ciencias"; course 60
  // starts the studies again as "1º ESO S2".
  const int per_site = static_cast<int>(kStudies.size() * kOrdinals.size());
  std::string name = std::string(kOrdinals[course % kOrdinals.size()]) + " " +
                     kStudies[static_cast<std::size_t>(course / 4) % kStudies.size()].name;
  if (course >= per_site) name += " S" + std::to_string(course / per_site + 1);
  return name;
}

const Study& CourseStudy(int course) {
  return kStudies[static_cast<std::size_t>(course / 4) % kStudies.size()];
}

// The k-th distinct subject name of the colliding shape: each stem in turn, then its variants,
// then numbered groups of options.
std::string CollidingSubjectName(int k) {
  // The 48 stems and 12 variants give 576 names before options are numbered. For k = 50 the stem
  // is number 2 and the variant number 1, "Materiales y Procesos II"; k = 576 gives "Matemáticas I
  // (Optativa 1)".
  const int stems = static_cast<int>(kCollidingStems.size());
  const int variants = static_cast<int>(kCollidingVariants.size());
  std::string name = std::string(kCollidingStems[static_cast<std::size_t>(k % stems)]) +
                     kCollidingVariants[static_cast<std::size_t>(k / stems % variants)];
  if (k >= stems * variants) name += " (Optativa " + std::to_string(k / (stems * variants)) + ")";
  return name;
}

// The k-th distinct subject name: each base in turn, then its variants, then numbered options.
std::string SubjectName(int k) {
  // The 36 bases and 10 variants give 360 names. k = 37 is base 1 with variant 1, "Matemáticas I";
  // k = 360 is past the variants and gives "Lengua Castellana y Literatura Optativa 1".
  const int base = k % static_cast<int>(kSubjectBases.size());
  const int variant = k / static_cast<int>(kSubjectBases.size());
  std::string name = kSubjectBases[static_cast<std::size_t>(base)];
  if (variant < static_cast<int>(kSubjectVariants.size())) {
    return name + kSubjectVariants[static_cast<std::size_t>(variant)];
  }
  return name + " Optativa " + std::to_string(variant - kSubjectVariants.size() + 1);
}

struct Slot {
  std::string key;
  std::string text;
  int start = 0;
  int end = 0;
};

// Six morning slots of 55 minutes with a break after the third, or the afternoon's.
std::vector<Slot> TemplateSlots(const SchoolSize& size, int t) {
  std::vector<Slot> slots;
  // Times are minutes since midnight, 480 for 8:00 and 900 for 15:00. Even templates are mornings,
  // odd ones afternoons.
  int start = t % 2 == 0 ? 8 * 60 : 15 * 60;
  for (int s = 0; s < size.slots_per_template; ++s) {
    // Only the fourth slot's start is pushed back, and the later ones follow from it. In the
    // morning the third slot runs from 590 to 645 and the fourth from 675 to 730.
    if (s == 3) start += 30;
    // The key joins template and slot: the first slot of template 1 is 10101. Keys stay distinct
    // while a template has fewer than 100 slots.
    slots.push_back({std::to_string(10000 + t * 100 + s + 1), std::to_string(s + 1) + "ª hora",
                     start, start + 55});
    start += 55;
  }
  return slots;
}

// Collects the whole document in one string, still in UTF-8, with two spaces of indentation per
// level and CR LF line ends.
class XmlOut {
 public:
  void Line(int depth, const std::string& text) {
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    out_ += text;
    out_ += "\r\n";
  }
  // The number of records is written before the records themselves, so the caller has to know in
  // advance exactly how many it will add.
  void OpenSection(const char* seq, int records) {
    Line(2, "<grupo_datos seq=\"" + std::string(seq) + "\" registros=\"" +
                std::to_string(records) + "\">");
  }
  void CloseSection() { Line(2, "</grupo_datos>"); }
  void Record(std::initializer_list<std::pair<const char*, std::string>> fields) {
    Line(3, "<grupo_datos>");
    for (const auto& [name, value] : fields) {
      Line(4, "<dato nombre_dato=\"" + std::string(name) + "\">" + Escaped(value) + "</dato>");
    }
    Line(3, "</grupo_datos>");
  }
  std::string& Text() { return out_; }

 private:
  // In element text these are the two characters XML would read as markup. Field names are written
  // into an attribute without passing through here, so they have to be plain literals, as the
  // callers' are.
  static std::string Escaped(const std::string& value) {
    std::string text;
    for (const char c : value) {
      if (c == '&') {
        text += "&amp;";
      } else if (c == '<') {
        text += "&lt;";
      } else {
        text += c;
      }
    }
    return text;
  }
  std::string out_;
};

void WriteMaterias(const SchoolSize& size, Shape shape, Random& random, XmlOut& xml) {
  // The division rounds down and the section announces the product: 100 subjects over 6 courses
  // give 16 each, 96 records in all.
  const int per_course = size.materias / size.courses;
  xml.OpenSection("MATERIAS", per_course * size.courses);
  int key = 210001;
  for (int c = 0; c < size.courses; ++c) {
    if (shape == Shape::kCollisions) {
      // Every course shares its subjects with one other: half as many names as records, which
      // is about as many as the short-code rule can tell apart when they collide this much.
      const int first = c % std::max(1, size.courses / 2) * per_course;
      // Of 6 courses, numbers 1 and 4 both start at per_course and so get the same names under
      // different keys. The lower bound of 1 keeps a single course from dividing by zero. This
      // branch draws no random numbers.
      for (int s = 0; s < per_course; ++s) {
        xml.Record({{"X_OFERTAMATRIG", std::to_string(CourseKey(c))},
                    {"X_MATERIAOMG", std::to_string(key++)},
                    {"D_MATERIAC", CollidingSubjectName(first + s)}});
      }
      continue;
    }
    // A course's subjects are a run of the pool: distinct within the course, shared with others.
    const int pool = std::max(size.materias / 10, per_course);
    // The pool is never smaller than one course's share, so a run that wraps round its end still
    // repeats no name: with a pool of 30 and 10 subjects, a start at 25 takes 25 to 29 and then 0
    // to 4.
    const int first = random.Below(pool);
    for (int s = 0; s < per_course; ++s) {
      xml.Record({{"X_OFERTAMATRIG", std::to_string(CourseKey(c))},
                  {"X_MATERIAOMG", std::to_string(key++)},
                  {"D_MATERIAC", SubjectName((first + s) % pool)}});
    }
  }
  xml.CloseSection();
}

void WriteActividades(const SchoolSize& size, XmlOut& xml) {
  xml.OpenSection("ACTIVIDADES", size.activities);
  for (int a = 0; a < size.activities; ++a) {
    const char* kind = kActivityKinds[static_cast<std::size_t>(a) % kActivityKinds.size()];
    // Every third activity is marked "S", starting with the first. The kinds repeat after six, and
    // the running number keeps the names apart: the seventh is "Guardia 7".
    xml.Record({{"L_LECTIVA", a % 3 == 0 ? "S" : "N"},
                {"X_ACTIVIDAD", std::to_string(10001 + a)},
                {"D_ACTIVIDAD", std::string(kind) + " " + std::to_string(a + 1)}});
  }
  xml.CloseSection();
}

void WriteEmpleados(const SchoolSize& size, Shape shape, Random& random, XmlOut& xml) {
  const bool colliding = shape == Shape::kCollisions;
  // Both shapes use up one number per surname, so they differ in the list picked from and not in
  // how many draws a teacher takes.
  const auto surname = [&] {
    return std::string(colliding ? random.Pick(kCollidingSurnames) : random.Pick(kSurnames));
  };
  xml.OpenSection("EMPLEADOS", size.teachers);
  for (int p = 0; p < size.teachers; ++p) {
    // The second surname is drawn before the first, and it is drawn even when it is then cleared.
    // Changing this order would give other teachers for the same seed.
    std::string second = surname();
    if (random.OneIn(15)) second.clear();
    std::string first = surname();
    if (random.OneIn(40)) first = "de la " + first;
    // Several of these values are random draws. The elements of a braced list are evaluated from
    // left to right, so the sequence is the same with every compiler; ordinary function arguments
    // would not promise that. The years run from 2005 to 2024.
    xml.Record({{"X_EMPLEADO", std::to_string(40000001 + p)},
                {"F_TOMAPOS", "01/09/" + std::to_string(2005 + random.Below(20))},
                {"D_DEPARTAMENTO", random.Pick(kDepartments)},
                {"APELLIDO1", first},
                {"APELLIDO2", second},
                {"NOMBRE", colliding ? random.Pick(kCollidingGivenNames)
                                     : random.Pick(kGivenNames)}});
  }
  xml.CloseSection();
}

void WriteDependencias(const SchoolSize& size, Shape shape, XmlOut& xml) {
  xml.OpenSection("DEPENDENCIAS", size.rooms);
  for (int r = 0; r < size.rooms; ++r) {
    const char* kind = kRoomKinds[static_cast<std::size_t>(r) % kRoomKinds.size()];
    // Every tenth room has no code of its own and is named by its first letters. The colliding
    // shape's codes all begin with the building's name ("AULA101"), longer than the field.
    const std::string code = r % 10 == 9                  ? ""
                             : shape == Shape::kCollisions ? "AULA" + std::to_string(101 + r)
                                                           : "A" + std::to_string(101 + r);
    // The kinds repeat after eight and the number rises with each round, so descriptions stay
    // distinct: room 9 is "Laboratorio de Física 2", and as the tenth room it has an empty code.
    xml.Record({{"X_DEPENDENCIA", code}, {"D_DEPENDENCIA", std::string(kind) + " " +
                                                               std::to_string(r / 8 + 1)}});
  }
  xml.CloseSection();
}

void WriteCursosUnidades(const SchoolSize& size, XmlOut& xml) {
  xml.OpenSection("CURSOS_DEL_CENTRO", size.courses);
  for (int c = 0; c < size.courses; ++c) {
    xml.Record({{"X_OFERTAMATRIG", std::to_string(CourseKey(c))},
                {"D_OFERTAMATRIG", CourseName(c)}});
  }
  xml.CloseSection();
  xml.OpenSection("UNIDADES", size.units);
  for (int u = 0; u < size.units; ++u) {
    // Units are dealt out to the courses in turn, and the letter moves on with each round: with 6
    // courses, unit 7 is group B of course 1. The letters stay within A to Z while no course has
    // more than 26 units.
    const int course = u % size.courses;
    const char group = static_cast<char>('A' + u / size.courses);
    xml.Record({{"X_UNIDAD", std::to_string(7000001 + u)},
                {"T_NOMBRE", CourseName(course) + " " + group},
                {"X_OFERTAMATRIG", std::to_string(CourseKey(course))}});
  }
  xml.CloseSection();
}

void WriteJornadas(const SchoolSize& size, Random& random, XmlOut& xml) {
  xml.OpenSection("JORNADAS_ESCOLARES", size.templates);
  for (int t = 0; t < size.templates; ++t) {
    xml.Record({{"X_JORNADA", std::to_string(kFirstTemplate + t)},
                {"D_JORNADA", t % 2 == 0 ? "Jornada de mañana" : "Jornada de tarde"},
                {"F_INICIO", "15/09/2026"},
                {"F_FIN", "22/06/2027"}});
  }
  xml.CloseSection();
  // The slots of all templates, shuffled: the import numbers them by start time.
  std::vector<std::pair<int, Slot>> slots;
  for (int t = 0; t < size.templates; ++t) {
    for (Slot& slot : TemplateSlots(size, t)) {
      slots.emplace_back(kFirstTemplate + t, std::move(slot));
    }
  }
  // A Fisher-Yates shuffle: each place from the end swaps with one at or before it, possibly
  // itself. Each entry carries its template's code, so a slot keeps its template wherever it
  // lands.
  for (std::size_t i = slots.size(); i > 1; --i) {
    std::swap(slots[i - 1], slots[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
  }
  xml.OpenSection("TRAMOS_HORARIOS", static_cast<int>(slots.size()));
  for (const auto& [jornada, slot] : slots) {
    xml.Record({{"X_TRAMO", slot.key},
                {"T_HORCEN", slot.text},
                {"N_INICIO", std::to_string(slot.start)},
                {"N_FIN", std::to_string(slot.end)},
                {"X_JORNADA", std::to_string(jornada)}});
  }
  xml.CloseSection();
}

// Returns one value per record in table order, so an index into the result is also the record's
// place in the table. WriteSoluc relies on this when it sorts by teacher.
std::vector<std::string> Column(const fs::path& directory, const tables::WorkingTable& working,
                                const char* field) {
  dbase::Table table(directory, std::string(working.file));
  table.Open(dbase::OpenMode::kShared);
  std::vector<std::string> values;
  for (table.First(); !table.Eof(); table.Next()) values.push_back(table.AsText(field));
  return values;
}

// A lesson with its teacher's place in PROFT, by which the solver lists them.
struct Lesson {
  std::size_t teacher = 0;
  example::SolucLesson row;
};

}  // namespace

// From large to huge each count grows tenfold, except the 2 and the 8, which stay the same. This
// lets the growth in time be set against a single factor for the data.
SchoolSize SmallSchool() { return {"small", 40, 6, 300, 15, 6, 4, 2, 8, 2000}; }
SchoolSize LargeSchool() { return {"large", 400, 60, 3000, 150, 60, 20, 2, 8, 20000}; }
SchoolSize HugeSchool() { return {"huge", 4000, 600, 30000, 1500, 600, 200, 2, 8, 200000}; }

std::optional<SchoolSize> SchoolNamed(std::string_view name) {
  for (SchoolSize size : {SmallSchool(), LargeSchool(), HugeSchool()}) {
    if (size.name == name) return size;
  }
  return std::nullopt;
}

SchoolHost::SchoolHost(const fs::path& exchange_file)
    : exchange_file_(files::PathText(exchange_file)) {}

// Gives the same file whatever was chosen before, so a run never waits for a person.
std::optional<std::string> SchoolHost::ChooseExchangeFile(const std::string&) {
  return exchange_file_;
}

void SchoolHost::ShowMessage(const RunMessage&) {}

// The answer is the template's code as text, "301". SchoolXml gives that code to template 0, which
// is a morning.
std::string SchoolHost::ChooseTemplate(const TemplateChoice&) {
  return std::to_string(kFirstTemplate);
}

void SchoolHost::SetBusy(bool) {}

const char* ShapeName(Shape shape) {
  return shape == Shape::kCollisions ? "collisions" : "usual";
}

// Compares against ShapeName instead of spelling the names again, so what is printed is also what
// the option accepts. An unknown name gives no value.
std::optional<Shape> ShapeNamed(std::string_view name) {
  for (Shape shape : {Shape::kUsual, Shape::kCollisions}) {
    if (name == ShapeName(shape)) return shape;
  }
  return std::nullopt;
}

std::string SchoolXml(const SchoolSize& size, Shape shape, std::uint64_t seed) {
  // One generator serves subjects, teachers and time slots in turn, so an added draw in one
  // section changes the sections after it as well.
  Random random(seed);
  XmlOut xml;
  xml.Line(0, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  xml.Line(0, "<SERVICIO modulo=\"DATOS_CENTRO\" tipo=\"E\" autor=\"AULEXA\" "
              "fecha=\"02/07/2026 09:41:17\">");
  xml.Line(1, "<BLOQUE_DATOS>");
  xml.Line(2, "<grupo_datos seq=\"ANNO_ACADEMICO\">");
  xml.Line(3, "<dato nombre_dato=\"C_ANNO\">2026</dato>");
  xml.Line(2, "</grupo_datos>");
  WriteMaterias(size, shape, random, xml);
  WriteActividades(size, xml);
  WriteEmpleados(size, shape, random, xml);
  WriteDependencias(size, shape, xml);
  WriteCursosUnidades(size, xml);
  WriteJornadas(size, random, xml);
  xml.Line(1, "</BLOQUE_DATOS>");
  xml.Line(0, "</SERVICIO>");
  // The letters used have the same codes in Windows-1252 as in ISO-8859-1, so the bytes agree with
  // the encoding the first line declares.
  return Utf8ToCp1252(xml.Text());
}

void WriteLevelTable(const SchoolSize& size, const fs::path& directory) {
  // Widths count bytes after the conversion to one byte per letter. The longest level has 4
  // letters and the longest study name 55, within the 5 and 60 given here.
  const std::vector<dbase::FieldSpec> fields{
      {"X_OFERTAMATRIG", dbase::FieldKind::kInteger, 11, 0},
      {"NIVEL_ABREV", dbase::FieldKind::kText, 5, 0},
      {"ESTUDIO", dbase::FieldKind::kText, 60, 0}};
  dbase::CreateTable(directory, "NIVELEX", fields, {}, dbase::Level::kDbase7);
  dbase::Table table(directory, "NIVELEX.DBF");
  table.Open(dbase::OpenMode::kExclusive);
  for (int c = 0; c < size.courses; ++c) {
    // One course in twelve, number 11, 23 and so on, gets no row, so the import also meets courses
    // the level table does not know. The skip comes before Append, which leaves no empty record
    // behind.
    if (c % 12 == 11) continue;
    const Study& study = CourseStudy(c);
    table.Append();
    table.SetInteger("X_OFERTAMATRIG", CourseKey(c));
    table.SetText("NIVEL_ABREV", Utf8ToCp1252(study.level));
    table.SetText("ESTUDIO", Utf8ToCp1252(study.full_name));
    table.Post();
  }
  table.Close();
}

void WriteSoluc(const SchoolSize& size, std::uint64_t seed, const fs::path& directory) {
  const std::vector<std::string> teachers = Column(directory, tables::kProft, "ABREV");
  const std::vector<std::string> rooms = Column(directory, tables::kAulat, "ABREV");
  // Subject and group stay together as a pair, so a lesson gets only combinations that ASIGT
  // really holds.
  std::vector<std::pair<std::string, std::string>> assignments;
  {
    // The block ends this table object's life before the next one is opened; only the copied
    // values outlast it.
    dbase::Table asigt(directory, std::string(tables::kAsigt.file));
    asigt.Open(dbase::OpenMode::kShared);
    for (asigt.First(); !asigt.Eof(); asigt.Next()) {
      assignments.emplace_back(asigt.AsText("CASIG"), asigt.AsText("CGRUP"));
    }
  }
  std::vector<std::pair<std::string, std::string>> duties;  // COD, CODTAREA
  {
    dbase::Table asignomt(directory, std::string(tables::kAsignomt.file));
    asignomt.Open(dbase::OpenMode::kShared);
    for (asignomt.First(); !asignomt.Eof(); asignomt.Next()) {
      // ASIGNOMT also holds rows that are not tasks. Those are left out, because a duty row has to
      // name a task.
      if (asignomt.AsLogical("ESTAREA")) {
        duties.emplace_back(asignomt.AsText("COD"), asignomt.AsText("CODTAREA"));
      }
    }
  }
  std::vector<std::pair<int, int>> slots;
  {
    dbase::Table diashorast(directory, std::string(tables::kDiashorast.file));
    diashorast.Open(dbase::OpenMode::kShared);
    for (diashorast.First(); !diashorast.Eof(); diashorast.Next()) {
      slots.emplace_back(diashorast.AsInteger("DIA"), diashorast.AsInteger("HORA"));
    }
  }
  // Below divides by the size it is given, so these lists need an entry before the draws start.
  // Nothing has been written yet when this throws.
  if (teachers.empty() || assignments.empty() || duties.empty() || slots.empty()) {
    throw std::runtime_error("El directorio no tiene una importación completa del centro.");
  }

  // The changed seed gives a sequence different from the one SchoolXml used, yet the same one for
  // the same seed.
  Random random(seed ^ 0x50C0u);
  std::vector<Lesson> lessons;
  lessons.reserve(static_cast<std::size_t>(size.lessons));
  for (int i = 0; i < size.lessons; ++i) {
    Lesson lesson;
    // The lessons are drawn independently, so a teacher may get two in the same slot. This gives
    // the export a realistic amount of data, not a timetable without clashes.
    lesson.teacher = static_cast<std::size_t>(random.Below(static_cast<int>(teachers.size())));
    example::SolucLesson& row = lesson.row;
    row.teacher = teachers[lesson.teacher];
    // Of 2000 lessons about 80 become duties. They carry a subject code and perhaps a task, and
    // their unit and room keep their initial values.
    if (random.OneIn(25)) {
      const auto& [cod, codtarea] = duties[static_cast<std::size_t>(
          random.Below(static_cast<int>(duties.size())))];
      row.subject = cod;
      // Half the duties carry their key; the export finds the others' through ASIGNOMT.
      if (random.OneIn(2)) row.task = codtarea;
    } else {
      const auto& [casig, cgrup] = assignments[static_cast<std::size_t>(
          random.Below(static_cast<int>(assignments.size())))];
      row.subject = casig;
      row.unit = cgrup;
      // About one lesson in 15 is left without a room, so the export meets that case as well.
      if (!random.OneIn(15)) {
        row.room = rooms[static_cast<std::size_t>(random.Below(static_cast<int>(rooms.size())))];
      }
    }
    // The solver leaves a few lessons without a day.
    if (!random.OneIn(40)) {
      // Day and hour come from one DIASHORAST record, so each placed lesson falls in a slot that
      // exists.
      std::tie(row.day, row.hour) =
          slots[static_cast<std::size_t>(random.Below(static_cast<int>(slots.size())))];
    }
    lessons.push_back(std::move(lesson));
  }
  // The solver lists the lessons teacher by teacher, each teacher's week in order.
  std::stable_sort(lessons.begin(), lessons.end(), [](const Lesson& a, const Lesson& b) {
    return std::tie(a.teacher, a.row.day, a.row.hour) < std::tie(b.teacher, b.row.day, b.row.hour);
  });
  std::vector<example::SolucLesson> rows;
  rows.reserve(lessons.size());
  // The teacher's index served only the sort and is dropped here. The rows are moved out, so
  // lessons must not be read after this.
  for (Lesson& lesson : lessons) rows.push_back(std::move(lesson.row));
  example::WriteSoluc(directory, rows);
}

}  // namespace tha::bench

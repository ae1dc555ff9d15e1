// horadex-aulexa: the converter on the command line.
#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "cli/commands.h"
#include "run/run_host.h"
#include "run/paths.h"
#include "text/wide_text.h"

namespace {

constexpr const char* kUsage =
    "Uso: horadex-aulexa ORDEN [opciones]\n"
    "\n"
    "Convierte datos entre Aulexa (archivos XML) y Horadex (tablas dBase).\n"
    "\n"
    "Órdenes:\n"
    "  import ARCHIVO.xml [--workdir DIR] [--nivelex ARCHIVO] [--template CODIGO]\n"
    "                     [--backups DIR]\n"
    "      Crea las tablas de trabajo de Horadex a partir del XML exportado por Aulexa, y guarda\n"
    "      una copia de las que sustituye.\n"
    "  export ARCHIVO.xml [--workdir DIR] [--output RUTA]\n"
    "      Escribe el horario resuelto (SOLUC) como un XML nuevo para Aulexa.\n"
    "  recover [--workdir DIR]\n"
    "      Termina o deshace lo que dejó a medias una conversión interrumpida (cada conversión\n"
    "      lo hace también antes de empezar).\n"
    "  restore [NOMBRE] [--workdir DIR] [--backups DIR] [--list]\n"
    "      Devuelve las tablas que sustituyó una importación (la última, o la copia NOMBRE);\n"
    "      --list muestra las copias guardadas.\n"
    "  dump TABLA.DBF [--format csv|json]\n"
    "      Muestra cualquier tabla dBase en UTF-8.\n"
    "  --help      Muestra esta ayuda.\n"
    "  --version   Muestra la versión.\n"
    "\n"
    "El directorio de trabajo es HORADEX_WORKDIR; si no existe esa variable, C:\\HTEMP en Windows\n"
    "o drive_c/HTEMP dentro del prefijo de Wine ($WINEPREFIX, por defecto ~/.wine).\n"
    "\n"
    "Códigos de salida: 0 terminado, 1 error, 2 uso incorrecto, 3 falta un archivo necesario.\n";

#ifdef _WIN32
// A console shows bytes in its own code page (850 or 1252 in a Spanish Windows), and the C runtime
// hands it one byte at a time, so the program's UTF-8 would come out garbled. A stream that goes
// to a console writes its text there as UTF-16, whole characters at a time; a stream that goes to
// a file or a pipe keeps its bytes, the same as on Linux.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= kChunk) Write();
    return c;
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending_.append(bytes, static_cast<std::size_t>(count));
    if (pending_.size() >= kChunk) Write();
    return count;
  }
  int sync() override { return Write() ? 0 : -1; }

 private:
  static constexpr std::size_t kChunk = 4096;

  // Writes what is pending but an unfinished character at its end, whose bytes are yet to come.
  bool Write() {
    std::size_t complete = pending_.size();
    for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
      const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
      if (length > back) complete = pending_.size() - back;
      break;
    }
    if (complete == 0) return true;
    const std::wstring text = tha::WideFromUtf8(std::string_view(pending_).substr(0, complete));
    pending_.erase(0, complete);
    const wchar_t* next = text.data();
    DWORD left = static_cast<DWORD>(text.size());
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(console_, next, left, &written, nullptr) || written == 0) return false;
      next += written;
      left -= written;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

// Puts ConsoleBuffer under std::cout and std::cerr where they go to a console, for as long as it
// lives.
class ConsoleStreams {
 public:
  ConsoleStreams() {
    Attach(std::cout, STD_OUTPUT_HANDLE, out_, previous_out_);
    Attach(std::cerr, STD_ERROR_HANDLE, err_, previous_err_);
  }
  ~ConsoleStreams() {
    if (out_) {
      std::cout.flush();
      std::cout.rdbuf(previous_out_);
    }
    if (err_) {
      std::cerr.flush();
      std::cerr.rdbuf(previous_err_);
    }
  }
  ConsoleStreams(const ConsoleStreams&) = delete;
  ConsoleStreams& operator=(const ConsoleStreams&) = delete;

 private:
  static void Attach(std::ostream& stream, DWORD which, std::unique_ptr<ConsoleBuffer>& buffer,
                     std::streambuf*& previous) {
    HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;
    stream.flush();
    buffer = std::make_unique<ConsoleBuffer>(handle);
    previous = stream.rdbuf(buffer.get());
  }

  std::unique_ptr<ConsoleBuffer> out_, err_;
  std::streambuf* previous_out_ = nullptr;
  std::streambuf* previous_err_ = nullptr;
};
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // The bytes go out as written, as on Linux: text mode would turn every "\n" into "\r\n".
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const ConsoleStreams console;
#endif
  const std::vector<std::string> args = tha::CommandLineArguments(argc, argv);
  if (args.empty()) {
    std::cerr << kUsage;
    return tha::cli::kExitUsage;
  }
  const std::string command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  try {
    if (command == "--help" || command == "-h" || command == "help") {
      std::cout << kUsage;
      return tha::cli::kExitOk;
    }
    if (command == "--version") {
      std::cout << "horadex-aulexa " << THA_VERSION << "\n";
      return tha::cli::kExitOk;
    }
    if (command == "dump") return tha::cli::RunDumpCommand(rest);
    if (command == "import") return tha::cli::RunImportCommand(rest);
    if (command == "export") return tha::cli::RunExportCommand(rest);
    if (command == "recover") return tha::cli::RunRecoverCommand(rest);
    if (command == "restore") return tha::cli::RunRestoreCommand(rest);
  } catch (const tha::MissingPrecondition& missing) {
    std::cerr << missing.what() << "\n" << missing.Hint() << "\n";
    return tha::cli::kExitPrecondition;
  } catch (const std::bad_alloc&) {
    std::cerr << "No hay memoria suficiente para terminar la conversión.\n";
    return tha::cli::kExitError;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return tha::cli::kExitError;
  }
  std::cerr << "Orden desconocida: " << command << "\n\n" << kUsage;
  return tha::cli::kExitUsage;
}

// make-example-nivelex DIRECTORY: writes the example school's invented level table NIVELEX.DBF
// into DIRECTORY (examples/ holds the copy that is checked in).
#include <exception>
#include <filesystem>
#include <iostream>

#include "samples/example_nivelex.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Uso: make-example-nivelex DIRECTORIO\n";
    return 2;
  }
  try {
    tha::example::WriteExampleNivelex(argv[1]);
    std::cout << (std::filesystem::path(argv[1]) / "NIVELEX.DBF").string() << "\n";
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}

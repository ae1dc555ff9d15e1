#!/usr/bin/env bash
# One whole cycle on the example school: installs what the main job needs, builds both programs,
# imports examples/centro-ejemplo.xml into a fresh working directory (template 301, the morning
# school day), lets the stand-in solver write SOLUC as the timetable product would, exports the
# solved timetable as a new exchange file, and ends with the line that opens the desktop program
# on that working directory. build/ is then a program directory: the programs, the help and the
# example level table side by side.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh main
cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTHA_BUILD_TESTS=OFF
cmake --build build -j"$(nproc)"

cycle="$PWD/build/example-cycle"
workdir="$cycle/HTEMP"
rm -rf "$cycle"
mkdir -p "$workdir"
# The export writes its result beside the exchange file: a copy keeps examples/ clean.
cp examples/centro-ejemplo.xml "$cycle/"

echo
echo "== 1. Importación de centro-ejemplo.xml (plantilla 301, jornada de mañana)"
build/horadex-aulexa import "$cycle/centro-ejemplo.xml" --workdir "$workdir" --template 301

echo
echo "== 2. Horario resuelto por el sustituto de demostración del resolvedor (no es Horadex)"
build/soluc-ejemplo "$workdir"

echo
echo "== 3. Exportación del horario resuelto"
build/horadex-aulexa export "$cycle/centro-ejemplo.xml" --workdir "$workdir"

echo
echo "Tablas de trabajo:     $workdir"
echo "Resultado para Aulexa: $cycle/ResultadoHoradexcentro-ejemplo.xml"
echo "Para ver una tabla:    build/horadex-aulexa dump $workdir/SOLUC.DBF"
echo "Para abrir el programa de escritorio sobre estas tablas:"
printf 'HORADEX_WORKDIR=%q %q\n' "$workdir" "$PWD/build/TransHoradexAulexa"

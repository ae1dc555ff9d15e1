#!/usr/bin/env bash
# The example school through the converter: installs what is needed, builds, and imports
# examples/centro-ejemplo.xml into a fresh working directory, choosing the morning template.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target horadex-aulexa -j"$(nproc)"

workdir="$PWD/build/example-workdir"
rm -rf "$workdir"
mkdir -p "$workdir"

echo
echo "== Importación de examples/centro-ejemplo.xml (plantilla 301, jornada de mañana)"
build/horadex-aulexa import examples/centro-ejemplo.xml \
  --workdir "$workdir" --nivelex examples/NIVELEX.DBF --template 301

echo
echo "== Tablas de trabajo en $workdir"
ls -l "$workdir"
echo
echo "Para ver una tabla: build/horadex-aulexa dump $workdir/DIASHORAST.DBF"

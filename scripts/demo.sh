#!/usr/bin/env bash
# Installs what is missing, builds KESTREL, makes the bundled sample database
# with the project's datafile builder and reads it with kestrel-cli: the users,
# SCOTT's tables and the rows of SCOTT.EMP, then SCOTT's tables loaded into a
# SQLite file and written as export dump files; then the shapes database
# (partitioned, LOB, bigfile and index-organized tables) and the sample read
# without its SYSTEM datafile.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF

sample=sample
rm -rf "$sample"
./build/tools/oragen/oragen sample "$sample" >/dev/null
files=(--system "$sample/system01.dbf" --user "$sample/users01.dbf" --user "$sample/users02.dbf")
cli=./build/src/cli/kestrel-cli

echo "== the sample database ($sample/)"
"$cli" info "${files[@]}"
echo
echo "== users"
"$cli" users "${files[@]}"
echo
echo "== SCOTT's tables"
"$cli" objects SCOTT "${files[@]}"
echo
echo "== rows of SCOTT.EMP"
"$cli" rows SCOTT.EMP "${files[@]}"
echo
echo "== SCOTT.EMP into the SQLite file $sample/scott.db"
"$cli" load SCOTT.EMP "${files[@]}" --db "sqlite:$sample/scott.db"
echo
echo "== SCOTT's tables from BONUS on as export dump files in $sample/dmp/"
mkdir -p "$sample/dmp"
"$cli" dump-all SCOTT.BONUS "${files[@]}" --dir "$sample/dmp"
ls "$sample/dmp"
echo
echo "== the shapes database (shapes/): partitions, out-of-row LOBs, a bigfile tablespace, an IOT with overflow"
rm -rf shapes
./build/tools/oragen/oragen shapes shapes >/dev/null
shapes=(--system shapes/system01.dbf --user shapes/shapes01.dbf --user shapes/shapes02.dbf
        --user shapes/shapes_big.dbf)
"$cli" objects SHAPES --partitions "${shapes[@]}"
echo
echo "== rows of the partition SHAPES.SALES:Q2 (in the other tablespace)"
"$cli" rows SHAPES.SALES:Q2 "${shapes[@]}"
echo
echo "== the sample without its SYSTEM datafile: tables guessed from their blocks"
"$cli" objects UNKNOWN --no-system --user "$sample/users01.dbf" --user "$sample/users02.dbf"
echo
echo "To open the same files in the window: ./build/src/app/kestrel"
echo "  choose ENGLISH, press KESTREL, then \"1 open normal or damaged system01 file\" ->"
echo "  $sample/system01.dbf, \"1.1 add normal or damaged USERDBF file\" -> $sample/users01.dbf"
echo "  and $sample/users02.dbf, then \"2 tables\"; open SCOTT > TABLE > EMP in the tree."

#!/usr/bin/env bash
# Installs what is missing, builds KESTREL, makes a set of synthetic datafiles
# with the project's builder and looks at them with kestrel-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF

sample=sample
rm -rf "$sample"
./build/tools/oragen/oragen set "$sample"
echo
echo "== kestrel-cli info (segment-header probe)"
./build/src/cli/kestrel-cli info --system "$sample/system01.dbf" \
  --user "$sample/users01.dbf" --user "$sample/users02.dbf" | tee "$sample/info.txt"
echo
echo "== kestrel-cli info --full-scan"
./build/src/cli/kestrel-cli info --system "$sample/system01.dbf" \
  --user "$sample/users01.dbf" --user "$sample/users02.dbf" --full-scan
echo
read -r _ _ _ _ file _ block < <(grep '^bootstrap segment header' "$sample/info.txt")
echo "== extents of the bootstrap cluster's segment (header at file $file block $block)"
./build/src/cli/kestrel-cli extents --system "$sample/system01.dbf" "$file" "$block"
echo
echo "To open the same files in the window: ./build/src/app/kestrel"
echo "  choose ENGLISH, press KESTREL, then \"1 open normal or damaged system01 file\" ->"
echo "  $sample/system01.dbf, \"1.1 add normal or damaged USERDBF file\" -> the users0*.dbf files,"
echo "  then \"2 tables\"."

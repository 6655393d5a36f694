#!/usr/bin/env bash
# Checks that the layers of src/ import downward only: a layer's files include
# headers of its own folder and of the layers its kestrel_layer(... DEPENDS ...)
# names, and the two programs (cli/, app/) do not include each other.
# Prints each wrong include and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
for cmake in src/*/CMakeLists.txt; do
  layer=$(basename "$(dirname "$cmake")")
  declaration=$(grep -o "kestrel_layer(${layer}[^)]*)" "$cmake" || true)
  [ -n "$declaration" ] || continue
  allowed=" ${layer} $(echo "$declaration" | sed -n 's/.*DEPENDS//p' | tr -d ')' |
                         sed 's/kestrel_//g') "
  while IFS=: read -r file line include; do
    used=$(echo "$include" | sed 's/.*#include "\([a-z0-9_]*\)\/.*/\1/')
    [ -d "src/$used" ] || continue
    if [[ "$allowed" != *" $used "* ]]; then
      echo "$file:$line: the $layer layer includes $used/, which it does not link"
      status=1
    fi
  done < <(grep -rnH '^#include "[a-z0-9_]*/' "src/$layer" || true)
done
for pair in "cli app" "cli shell" "app cli"; do
  set -- $pair
  if grep -rnH "^#include \"$2/" "src/$1"; then
    echo "src/$1 includes src/$2: the programs share only the layers below them"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "layers: every include goes downward"
exit "$status"

#!/usr/bin/env bash
# The layers depend one way: each folder of src/ may include its own folder
# and those src/layers.txt lists for it, and nothing else of the tree; the
# programs reach the virtual PC through its DOS-facing API (platform/dos)
# only. Every file of the platform is in one of its rooms.
set -euo pipefail
src=${1:?source folder}
declare -A allowed=()
while read -r folder library layer includes; do
  [[ -z "$folder" || "$folder" == \#* ]] && continue
  [ "$includes" = - ] && includes=""
  allowed[$folder]="$includes $folder"
done <"$src/layers.txt"
status=0
for folder in "${!allowed[@]}"; do
  [ -d "$src/$folder" ] || continue
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    ok=0
    for prefix in ${allowed[$folder]}; do
      [[ "$target" == "$prefix/"* ]] && ok=1
    done
    if [ $ok -eq 0 ]; then
      echo "$file includes \"$target\": $folder may use only ${allowed[$folder]}"
      status=1
    fi
  done < <(grep -rHE '^\s*#\s*include "' "$src/$folder" --include='*.cpp' --include='*.h' || true)
done
# Every file of the platform is in a room, so none escapes the rule above.
while IFS= read -r file; do
  room=""
  for folder in "${!allowed[@]}"; do
    [[ "$folder" == platform/* && "$file" == "$src/$folder/"* ]] && room=$folder
  done
  if [ -z "$room" ]; then
    echo "$file is in no room of the platform"
    status=1
  fi
done < <(find "$src/platform" -type f \( -name '*.cpp' -o -name '*.h' \))
# Inside the platform, only the window frontend sees SDL.
if grep -rlE '#\s*include\s*[<"]SDL' "$src/platform" --include='*.cpp' --include='*.h' | grep -v '/frontends/sdl/'; then
  echo "SDL is included outside src/platform/frontends/sdl"
  status=1
fi
# Emscripten's API (the browser's build) the same: the window frontend only,
# anywhere in the programs.
if grep -rlE '#\s*include\s*[<"]emscripten' "$src" --include='*.cpp' --include='*.h' | grep -v '/platform/frontends/sdl/'; then
  echo "Emscripten's API is included outside src/platform/frontends/sdl"
  status=1
fi
exit $status

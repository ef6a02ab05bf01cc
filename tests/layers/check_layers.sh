#!/usr/bin/env bash
# The layers depend one way. Each folder of src/ may include the folders
# listed for it and nothing else of the tree; the programs reach the virtual
# PC through its DOS-facing API (platform/dos) only.
#   platform; video, flight, timing, sound; engine3d; setup; input; shell
# TEST (txtest) shares nothing with the simulator.
set -euo pipefail
src=${1:?source folder}
declare -A allowed=(
  [video]="platform/dos video"
  [flight]="platform/dos flight"
  [timing]="platform/dos timing"
  [sound]="platform/dos sound"
  [engine3d]="platform/dos video flight engine3d"
  [setup]="platform/dos video flight timing sound engine3d setup"
  [input]="platform/dos video flight timing sound engine3d setup input"
  [shell]="platform/dos video flight timing sound engine3d setup input shell"
  [txtest]="platform/dos txtest"
)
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
# Inside the platform, only the window frontend sees SDL.
if grep -rlE '#\s*include\s*[<"]SDL' "$src/platform" --include='*.cpp' --include='*.h' | grep -v '/frontends/sdl/'; then
  echo "SDL is included outside src/platform/frontends/sdl"
  status=1
fi
exit $status

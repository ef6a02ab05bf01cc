#!/usr/bin/env bash
# The browser smoke tests of the site (tests/web/smoke.mjs) in Debian's
# Chromium: installs chromium when it is missing, playwright-core at the
# version tests/web/package-lock.json pins into build/web/npm (never into
# the tree), and runs them against build/web/site (scripts/web.sh
# --build-only makes it). Options go to smoke.mjs (--without=INPUT).
set -euo pipefail
cd "$(dirname "$0")/../.."
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: chromium"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-upgrade --no-install-recommends chromium
fi
npm_dir=build/web/npm
mkdir -p "$npm_dir"
if ! cmp -s tests/web/package-lock.json "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/playwright-core" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$npm_dir"/
  (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts)
fi
[ -e build/web/site/skyrig.html ] || { echo "browser.sh: no site: run scripts/web.sh --build-only" >&2; exit 2; }
exec node tests/web/smoke.mjs build/web/site "$@"

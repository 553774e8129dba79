#!/bin/bash
# Installs the browser test's one package (playwright-core, pinned in package-lock.json) into a
# folder outside the source tree, from the npm registry, and nothing else: Chromium is Debian's.
#   bash web/e2e/install.sh DIR        # then: node web/e2e/browser-run.mjs OUT --modules DIR
set -euo pipefail
dir=${1:?usage: bash web/e2e/install.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
# The lock decides: reinstall only when it changed since the last install here.
if [ -f "$dir/node_modules/.package-lock.json" ] && cmp -s "$here/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
cp "$here/package.json" "$here/package-lock.json" "$dir/"
# Playwright's own browser download is never wanted: the test drives /usr/bin/chromium.
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix "$dir" --ignore-scripts --no-audit --no-fund --loglevel=error

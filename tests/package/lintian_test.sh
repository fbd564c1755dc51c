#!/usr/bin/env bash
# lintian on the built package: no error, and no warning that debian/*.lintian-overrides does not
# explain.
# Usage: lintian_test.sh   (CTPRINT_TEST_DEB names the .deb that scripts/build-package.sh built)
set -euo pipefail
deb=${CTPRINT_TEST_DEB:-}
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
    echo "SKIP: no package built (bash scripts/build-package.sh, then CTPRINT_TEST_DEB=PATH)"
    exit 77
fi
changes=${deb%.deb}.changes
[ -f "$changes" ] || changes=$deb
# As root lintian says it would rather not be; that note is all it says about it.
lintian --fail-on error,warning --display-info "$changes" 2> >(grep -v 'running with root privileges' >&2)
echo "1 passed, 0 failed"

#!/usr/bin/env bash
# Fails when a module needs a symbol that none of the libraries it links defines: the module would
# take it from the program that loads it, which a Windows DLL cannot, and which breaks on Linux as
# soon as the program no longer happens to contain it.
# Usage: modules_resolve.sh MODULE...
set -euo pipefail
defined() {
    nm -D --defined-only "$1" | awk '{ sub(/@.*/, "", $3); print $3 }'
}
status=0
for module in "$@"; do
    # Weak symbols (w, v) may stay undefined; only what must be found counts.
    missing=$(comm -23 <(nm -D --undefined-only "$module" | awk '$1 == "U" { sub(/@.*/, "", $2); print $2 }' | sort -u) \
        <(for library in $(ldd "$module" | awk '/=>/ { print $3 } !/=>/ && $1 ~ /^\// { print $1 }'); do defined "$library"; done | sort -u))
    if [ -n "$missing" ]; then
        echo "$(basename "$module") needs what none of its libraries defines:"
        c++filt <<<"$missing"
        status=1
    else
        echo "$(basename "$module") finds every symbol it needs in the libraries it links"
    fi
done
exit "$status"

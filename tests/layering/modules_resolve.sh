#!/usr/bin/env bash
# Fails when a module needs a symbol that neither the program loading it exports nor one of the
# module's own libraries defines: the module would not load in that program.
# Usage: modules_resolve.sh PROGRAM MODULE...
set -euo pipefail
program=$1
shift
defined() {
    nm -D --defined-only "$1" | awk '{ sub(/@.*/, "", $3); print $3 }'
}
status=0
for module in "$@"; do
    missing=$(comm -23 <(nm -D --undefined-only "$module" | awk '$1 == "U" { sub(/@.*/, "", $2); print $2 }' | sort -u) \
        <({ defined "$program"; for library in $(ldd "$module" | awk '/=>/ { print $3 } !/=>/ && $1 ~ /^\// { print $1 }'); do defined "$library"; done; } | sort -u))
    if [ -n "$missing" ]; then
        echo "$(basename "$module") needs what $(basename "$program") does not export:"
        c++filt <<<"$missing"
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "$(basename "$program") exports all its modules need"
exit "$status"

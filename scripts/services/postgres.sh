#!/bin/bash
# A private PostgreSQL 15 cluster for the tests and the bench, on 127.0.0.1 only.
#
#   postgres.sh start ENVFILE   start a fresh cluster at a free port and append its
#                               CTPRINT_TEST_PG_* variables to ENVFILE (source it afterwards)
#   postgres.sh stop [ENVFILE]  stop the cluster named in ENVFILE (or in the environment)
#                               and remove its directory; with none named, do nothing
#
# Run as root (the server runs as the postgres user) or as the postgres user itself.
set -euo pipefail

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
SERVICE_USER=postgres
TEST_ROLE=ctprint_test
TEST_DB=ctprint_test

die() {
    echo "postgres.sh: $*" >&2
    exit 1
}

# From /, as the service user may not enter the caller's folder (root's home): pg_ctl would say so.
as_service_user() {
    if [ "$(id -un)" = "$SERVICE_USER" ]; then
        "$@"
    else
        (cd / && runuser -u "$SERVICE_USER" -- "$@")
    fi
}

free_port() {
    local port used
    used=$(ss -Hltn 2>/dev/null | awk '{print $4}' | sed 's/.*://' | sort -u)
    for _ in $(seq 1 200); do
        port=$((20000 + RANDOM % 40000))
        if ! grep -qx "$port" <<<"$used"; then
            echo "$port"
            return
        fi
    done
    die "no free port found"
}

random_hex() {
    od -An -N8 -tx1 /dev/urandom | tr -d ' \n'
}

start() {
    local envfile=$1
    [ -n "$envfile" ] || die "usage: postgres.sh start ENVFILE"
    touch "$envfile" || die "cannot write $envfile"

    local dir data port started=""
    dir=$(mktemp -d /tmp/ctprint-pg.XXXXXX)
    data=$dir/data
    chown "$SERVICE_USER": "$dir"
    chmod 0700 "$dir"

    as_service_user "$PG_BIN/initdb" -D "$data" -U postgres --auth-local=peer --auth-host=scram-sha-256 \
        -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        die "initdb failed"
    }

    # A port can be taken between the choice and the start: try a few.
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        cat >>"$data/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
EOF
        if as_service_user "$PG_BIN/pg_ctl" -D "$data" -l "$dir/log" -w -t 30 start >/dev/null; then
            started=yes
            break
        fi
    done
    if [ -z "$started" ]; then
        cat "$dir/log" >&2 || true
        rm -rf "$dir"
        die "the server did not start"
    fi

    # The tests stop and start the server under a live store through this wrapper.
    cat >"$dir/pg_ctl.sh" <<EOF
#!/bin/bash
# pg_ctl for this cluster, run as its owner: pg_ctl.sh stop -m fast | pg_ctl.sh start
if [ "\$(id -un)" = "$SERVICE_USER" ]; then
    exec "$PG_BIN/pg_ctl" -D "$data" -l "$dir/log" -w "\$@"
fi
exec runuser -u "$SERVICE_USER" -- "$PG_BIN/pg_ctl" -D "$data" -l "$dir/log" -w "\$@"
EOF
    chmod 0755 "$dir/pg_ctl.sh"

    # The test password holds the characters a connection string would have to quote.
    local password
    password="t p'w\\\"=;$(random_hex)"
    if ! as_service_user "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -p "$port" -U postgres -d postgres \
        -v role="$TEST_ROLE" -v db="$TEST_DB" -v pw="$password" >/dev/null <<'EOF'; then
CREATE ROLE :"role" LOGIN CREATEDB CREATEROLE PASSWORD :'pw';
CREATE DATABASE :"db" OWNER :"role";
EOF
        as_service_user "$PG_BIN/pg_ctl" -D "$data" -w -m fast stop >/dev/null || true
        rm -rf "$dir"
        die "could not create the test role and database"
    fi

    {
        echo "export CTPRINT_TEST_PG_HOST=127.0.0.1"
        echo "export CTPRINT_TEST_PG_PORT=$port"
        echo "export CTPRINT_TEST_PG_USER=$TEST_ROLE"
        printf 'export CTPRINT_TEST_PG_PASSWORD=%q\n' "$password"
        echo "export CTPRINT_TEST_PG_DB=$TEST_DB"
        echo "export CTPRINT_TEST_PG_DATA=$data"
        echo "export CTPRINT_TEST_PG_CTL=$dir/pg_ctl.sh"
    } >>"$envfile"
    echo "PostgreSQL running on 127.0.0.1:$port (cluster $dir); variables appended to $envfile"
}

stop() {
    local envfile=${1:-}
    if [ -n "$envfile" ]; then
        [ -r "$envfile" ] || die "cannot read $envfile"
        # shellcheck disable=SC1090
        source "$envfile"
    fi
    local data=${CTPRINT_TEST_PG_DATA:-}
    # No cluster named: none was started, so there is nothing to stop.
    [ -n "$data" ] || return 0
    local dir
    dir=$(dirname "$data")
    case "$dir" in
    /tmp/ctprint-pg.*) ;;
    *) die "refusing to remove $dir: not a cluster made by this script" ;;
    esac
    if [ -f "$data/postmaster.pid" ]; then
        as_service_user "$PG_BIN/pg_ctl" -D "$data" -w -m fast stop >/dev/null
    fi
    rm -rf "$dir"
    echo "PostgreSQL cluster $dir stopped and removed"
}

case "${1:-}" in
start) start "${2:-}" ;;
stop) stop "${2:-}" ;;
*) die "usage: postgres.sh start ENVFILE | stop [ENVFILE]" ;;
esac

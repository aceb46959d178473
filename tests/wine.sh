#!/bin/sh
# Runs Windows programs under wine64 in a prefix of the test run's own, kept warm by one
# persistent wineserver: the first start creates the prefix and takes seconds, each later
# start takes about a tenth of a second.
# Usage: wine.sh PREFIX start | stop | run PROGRAM [ARG...]
set -eu
WINEPREFIX=$1
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
case "${2-}" in
start)
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine64" wineboot --init </dev/null >/dev/null 2>&1
    ;;
stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    ;;
run)
    shift 2
    exec "$wine64" "$@"
    ;;
*)
    echo "usage: $0 PREFIX start|stop|run PROGRAM [ARG...]" >&2
    exit 2
    ;;
esac

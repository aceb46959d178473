#!/bin/sh
# Starts or stops one persistent wineserver for a test run. The first start creates the
# prefix and takes seconds; with the server kept, each later start of a Windows program
# takes about a tenth of a second. Needs WINEPREFIX, WINE64 and WINESERVER.
set -eu
case "${1-}" in
start)
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    "$WINE64" wineboot --init </dev/null >/dev/null 2>&1
    ;;
stop)
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    "$WINESERVER" -w </dev/null >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac

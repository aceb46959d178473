#!/bin/sh
# Runs Windows programs under wine in a prefix of the test run's own, kept warm by one
# persistent wineserver: the first start creates the prefix and takes long (with wine32
# installed, its 32-bit half is set up under qemu), each later start is quick.
# Usage: wine.sh PREFIX start | stop | run PROGRAM [ARG...] | run32 PROGRAM [ARG...]
# run starts a 64-bit program under wine64, run32 a 32-bit one under wine32, which on a
# kernel without 32-bit support runs under qemu-i386 (tools/binfmt-i386).
set -eu
WINEPREFIX=$1
WINEDEBUG=-all
# qemu 7.2 ignores MAP_FIXED_NOREPLACE: without a reserved address space, wine's 32-bit
# loader reserves its memory in tens of thousands of steps and a run takes a minute.
QEMU_RESERVED_VA=0x81000000
export WINEPREFIX WINEDEBUG QEMU_RESERVED_VA
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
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
run32)
    shift 2
    exec "$wine32" "$@"
    ;;
*)
    echo "usage: $0 PREFIX start|stop|run|run32 PROGRAM [ARG...]" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Measures cwiczenia against its floors, side by side in one run, and prints ratios:
#  1. start-up and the whole sample session against a C++ program that writes one line
#     through std::cout: instructions (callgrind), peak resident memory, wall time;
#  2. 1,000,000 refused answers to one prompt of the figure exercise, then a positive
#     one, through a pipe with no terminal, against the same I/O in plain C: wall time,
#     growth from 100,000 answers, peak memory;
#  3. one answer 100 MB long against the same answer 1 byte long, in three places: peak
#     memory;
#  4. the first pause waiting for a key on a pseudo-terminal, against a C program blocked
#     in read(2) of it (bench/pauza.py): wakeups a second, and the time from a byte put
#     into the terminal's input queue to the output after the pause.
# Needs hyperfine, valgrind, GNU time (/usr/bin/time), python3, cmake and a compiler, and
# root for section 4 (TIOCSTI). With --write, also writes the figures to
# bench/RESULTS.md; with --only-pause, measures and prints section 4 alone. Exits with 1,
# naming them, when any figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
case ${1-} in
  '' | --write) tylko_pauza=false ;;
  --only-pause) tylko_pauza=true ;;
  *) echo "usage: bench/run.sh [--write | --only-pause]" >&2; exit 2 ;;
esac
narzedzia=(python3 cmake cc c++)
$tylko_pauza || narzedzia+=(hyperfine valgrind /usr/bin/time)
for tool in "${narzedzia[@]}"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

cmake --preset program >/dev/null
cmake --build --preset program >/dev/null
prog=$PWD/build/program/cwiczenia
work=$(mktemp -d)
pomiar= # the pause's driver while it runs; it ends every process it started as it ends
trap 'if [[ -n $pomiar ]]; then kill "$pomiar" 2>/dev/null || true; wait "$pomiar" || true; fi; rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
chybione=()
cel() { # cel NAME VALUE LIMIT: VALUE must be at most LIMIT
  if ! python3 -c "import sys; sys.exit(float(sys.argv[1]) > float(sys.argv[2]))" "$2" "$3"; then
    chybione+=("$1: $2, target at most $3")
  fi
}
koniec() { # names each missed target, and fails if there is any
  if ((${#chybione[@]})); then
    printf 'missed: %s\n' "${chybione[@]}" >&2
    exit 1
  fi
  echo "every target met"
}

# Section 4 first, so that --only-pause ends here.
proby=50 # latency tries each
okno=5   # seconds of waiting over which wakeups are counted
cc -O2 -g -DNDEBUG -o "$work/blokujacy" bench/blokujacy.c
# In the background, so that a signal to this script ends the driver at once, by the trap.
python3 bench/pauza.py "$prog" "$work/blokujacy" "$proby" "$okno" >"$work/pauza" &
pomiar=$!
wait "$pomiar" || { pomiar=; exit 1; }
pomiar=
read -r wz_prog wz_peer wz_wys op_prog op_peer op_wys <"$work/pauza"
raport_pauzy=$(cat <<RAPORT
## 4. A pause waiting for a key, against a blocking read

Each runs on a fresh pseudo-terminal, its controlling terminal: cwiczenia answered
\`20 150\` at its prompts and measured at its first pause, once the terminal has the
pause's mode; the peer, \`bench/blokujacy.c\`, puts the same mode on and blocks in read(2)
of \`/dev/tty\`. Wakeups: voluntary and involuntary context switches in /proc/PID/status
over $okno s of waiting, both waiting at once. Latency: from a byte put into the input
queue (TIOCSTI), 0 to 100 ms after the pause's mode is seen, to the first output after the
pause; a new process for each try, the three taking turns. cwiczenia runs twice: as
usual, and with descriptors 3 to 1100 left open to it by its caller, so that the terminal
it opens lies at 1101, above select()'s FD_SETSIZE.

| measure | cwiczenia | cwiczenia, terminal at 1101 | blocking read | target |
|---|---|---|---|---|
| wakeups a second while waiting | $wz_prog | $wz_wys | $wz_peer | at most about 1 |
| a byte queued to its read, median of $proby tries (ms) | $op_prog | $op_wys | $op_peer | a few, as a blocking read |
RAPORT
)
# A wake once a second (the foreground check) counts as 1 to 1.2 over 5 s.
cel "wakeups a second at a waiting pause" "$wz_prog" 1.5
cel "ms from a key queued to its read at a pause (median)" "$op_prog" 5
cel "wakeups a second at a waiting pause, terminal at 1101" "$wz_wys" 1.5
cel "ms from a key queued to its read at a pause, terminal at 1101 (median)" "$op_wys" 5
if $tylko_pauza; then
  echo "$raport_pauzy"
  koniec
fi

# The same optimisation as the program's build (RelWithDebInfo).
c++ -O2 -g -DNDEBUG -std=c++17 -o "$work/podloga" bench/podloga.cpp
cc -O2 -g -DNDEBUG -o "$work/petla" bench/petla.c

# No terminal, as in a script: the pauses return at once.
printf '20\n150\n3\n3\n0\n4\n5\n7\n12\n4\n' >"$work/sesja"
odmowy() { # N refused answers to the side prompt, then the rest of the run
  { printf '99 199\n7\n'; head -n "$1" < <(yes 0); printf '1\n1\n7\n12 4\n'; } >"$work/prog$1"
  { head -n "$1" < <(yes 0); printf '1\n'; } >"$work/c$1"
}
odmowy 100000
odmowy 1000000
cyfry() { head -c "$2" /dev/zero | tr '\0' "$1"; } # cyfry DIGIT N: the digit N times
dlugie() { # dlugie N: runs whose one answer is N bytes long
  { printf '99 199\n'; cyfry 0 $(($1 - 1)); printf '5\n2 1\n7\n12 4\n'; } >"$work/zera$1"
  { cyfry 9 "$1"; printf '\n'; } >"$work/calkowita$1"
  { printf '99 199\n5\n1'; cyfry 0 $(($1 - 1)); printf '\n1\n7\n12 4\n'; } >"$work/dlugosc$1"
}
dlugie 1
dlugie 100000000

instrukcje() { # instructions executed by the command, all its code and libraries included
  setsid -w valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
pamiec() { # median peak resident set, in KiB, of 5 runs of: command < file
  local wejscie=$1
  shift
  for _ in 1 2 3 4 5; do
    setsid -w /usr/bin/time -f %M "$@" <"$wejscie" 2>&1 >/dev/null | tail -n 1
  done | sort -n | sed -n 3p
}
czas() { # median wall time in seconds of `cat FILE | COMMAND`, for each FILE COMMAND pair;
  # the pairs take turns run by run, so that a slow spell of the machine falls on all of
  # them alike
  local komendy=() runda
  while (($#)); do
    komendy+=("cat $1 | setsid -w $2 >/dev/null")
    shift 2
  done
  hyperfine --style none --runs 1 "${komendy[@]}" >/dev/null 2>&1 # warm-up
  for runda in $(seq 25); do
    hyperfine --style none --runs 1 --export-json "$work/h$runda.json" "${komendy[@]}" \
      >/dev/null 2>&1
  done
  python3 - "$work"/h*.json <<'PY'
import json, statistics, sys
rundy = [json.load(open(p))["results"] for p in sys.argv[1:]]
for i in range(len(rundy[0])):
    print("%.6f" % statistics.median(r[i]["times"][0] for r in rundy))
PY
}
iloraz() { python3 -c "import sys; print('%.3f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }
roznica() { python3 -c "import sys; print('%.6f' % (float(sys.argv[1]) - float(sys.argv[2])))" "$1" "$2"; }

ir_prog=$(instrukcje "$prog" <"$work/sesja")
ir_floor=$(instrukcje "$work/podloga" </dev/null)
rss_prog=$(pamiec "$work/sesja" "$prog")
rss_floor=$(pamiec /dev/null "$work/podloga")
read -r t_prog t_floor < <(czas "$work/sesja" "$prog" /dev/null "$work/podloga" | paste -sd ' ')

read -r t1m_prog t1m_c t100k_prog < <(czas "$work/prog1000000" "$prog" "$work/c1000000" \
  "$work/petla" "$work/prog100000" "$prog" | paste -sd ' ')
ir100k_prog=$(instrukcje "$prog" <"$work/prog100000")
ir100k_c=$(instrukcje "$work/petla" <"$work/c100000")
# Each prompt is still flushed before its read: one write per prompt at least.
if command -v strace >/dev/null; then
  zapisy=$(setsid -w strace -c -e trace=write "$prog" <"$work/prog100000" 2>&1 >/dev/null |
    awk '$NF == "write" { print $4 }')
else
  zapisy="(strace not installed)"
fi
rss1m=$(pamiec "$work/prog1000000" "$prog")
rss100k=$(pamiec "$work/prog100000" "$prog")
declare -A rss_krotka rss_dluga
for odpowiedz in zera calkowita dlugosc; do
  rss_krotka[$odpowiedz]=$(pamiec "$work/${odpowiedz}1" "$prog")
  rss_dluga[$odpowiedz]=$(pamiec "$work/${odpowiedz}100000000" "$prog")
done
wiersz() { # wiersz ANSWER DESCRIPTION: one row of the long answers' table
  echo "| $2 | ${rss_krotka[$1]} | ${rss_dluga[$1]} | $(iloraz "${rss_dluga[$1]}" "${rss_krotka[$1]}") | within 1.05 |"
}

raport=$(cat <<RAPORT
# Benchmark results

Measured by \`bench/run.sh\` on $(date -u +%Y-%m-%d), on $(nproc) cores of
$(sed -n '/^model name/{s/^model name[[:space:]]*: //p;q}' /proc/cpuinfo), $(uname -sr),
$(c++ --version | sed -n 1p). Medians (times: of 25 runs each, the commands compared taking
turns run by run); instructions from callgrind. Wall
times go through \`cat FILE | setsid -w COMMAND\` (no terminal), so at the session's scale
they mostly measure process start-up; instructions are the measure there. The loop's
growth is below 10 because start-up is a fixed part of the 100,000-answer run.

## 1. Start-up and the sample session, against a one-line std::cout program

| measure | cwiczenia | floor | ratio | target |
|---|---|---|---|---|
| instructions | $ir_prog | $ir_floor | $(iloraz "$ir_prog" "$ir_floor") | at most 1.05 |
| peak resident memory (KiB) | $rss_prog | $rss_floor | $(iloraz "$rss_prog" "$rss_floor") | at most 1.1 |
| wall time (s) | $t_prog | $t_floor | $(iloraz "$t_prog" "$t_floor") | |

## 2. Re-prompt loop through a pipe, no terminal

| measure | value | ratio | target |
|---|---|---|---|
| 1,000,000 refusals, cwiczenia (s) | $t1m_prog | $(iloraz "$t1m_prog" "$t1m_c") against plain C | at most 1.3 |
| 1,000,000 refusals, plain C (s) | $t1m_c | | |
| instructions for 100,000 refusals, cwiczenia / plain C | $ir100k_prog / $ir100k_c | $(iloraz "$ir100k_prog" "$ir100k_c") | (for information) |
| 100,000 refusals, cwiczenia (s) | $t100k_prog | $(iloraz "$t1m_prog" "$t100k_prog") growth to 1,000,000 | about 10 |
| the same, less the sample session's time (start-up) | | $(iloraz "$(roznica "$t1m_prog" "$t_prog")" "$(roznica "$t100k_prog" "$t_prog")") growth to 1,000,000 | about 10 |
| peak resident memory, 1,000,000 / 100,000 (KiB) | $rss1m / $rss100k | $(iloraz "$rss1m" "$rss100k") | within 1.05 |
| writes for 100,000 refusals (100,008 prompts in all) | $zapisy | | one per prompt at least |

## 3. One answer 100 MB long, against the same answer 1 byte long

Peak resident memory (KiB) of a whole run whose one answer is 1 byte and 100,000,000
bytes long; the floor, a one-line std::cout program, takes $rss_floor.

| answer | 1 byte | 100 MB | ratio | target |
|---|---|---|---|---|
$(wiersz zera "zeros, then the count 5")
$(wiersz calkowita "a whole number (the temperature)")
$(wiersz dlugosc "a 1, then zeros, as a length")

$raport_pauzy
RAPORT
)
echo "$raport"
if [[ ${1-} == --write ]]; then
  echo "$raport" >bench/RESULTS.md
fi

cel "instructions, sample session / floor" "$(iloraz "$ir_prog" "$ir_floor")" 1.05
cel "peak memory, sample session / floor" "$(iloraz "$rss_prog" "$rss_floor")" 1.1
cel "time, 1,000,000 refusals / plain C" "$(iloraz "$t1m_prog" "$t1m_c")" 1.3
# Linear: ten times the refusals, about ten times the time once start-up is taken off.
cel "growth from 100,000 to 1,000,000 refusals, less start-up" \
  "$(iloraz "$(roznica "$t1m_prog" "$t_prog")" "$(roznica "$t100k_prog" "$t_prog")")" 13
cel "peak memory, 1,000,000 / 100,000 refusals" "$(iloraz "$rss1m" "$rss100k")" 1.05
for odpowiedz in zera calkowita dlugosc; do
  cel "peak memory, answer of 100 MB / 1 byte ($odpowiedz)" \
    "$(iloraz "${rss_dluga[$odpowiedz]}" "${rss_krotka[$odpowiedz]}")" 1.05
done
if [[ $zapisy =~ ^[0-9]+$ ]]; then
  cel "prompts per write for 100,000 refusals" "$(iloraz 100008 "$zapisy")" 1
fi
koniec

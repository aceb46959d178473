#!/usr/bin/env python3
"""A pause waiting for a key, against a peer that blocks in read(2) of the terminal.

Usage: pauza.py PROGRAM PEER TRIES SECONDS

Each is started on a fresh pseudo-terminal as its controlling terminal (the program
answered `20 150` at its prompts) and measured once the terminal has the pause's mode
(ICANON and ECHO off); the program twice, as usual and with descriptors 3 to 1100 left
open to it, so that the terminal it opens lies at 1101, above select()'s FD_SETSIZE:
- wakeups a second: the voluntary and involuntary context switches in /proc/PID/status
  over SECONDS of waiting, both waiting at once;
- latency: the time from a byte put into the terminal's input queue (TIOCSTI on the
  slave) to the first byte written after the pause, median of TRIES; one try a start,
  since a key ends a pause, the two taking turns.
Prints: wakeups a second of the program, of the peer and of the program at descriptor
1101, then their latencies in ms.
Needs root: TIOCSTI on a terminal that is not the caller's own takes CAP_SYS_ADMIN.
Every process it starts dies with it.
"""
import ctypes
import fcntl
import os
import random
import resource
import select
import signal
import statistics
import struct
import sys
import termios
import time

LIMIT = 10.0  # seconds any one step may take before the measurement is given up
WYSOKI = 1101  # the terminal's descriptor in the program's second run
PR_SET_PDEATHSIG = 1

zywe = {}  # pid -> Proces, every child not yet reaped


class Proces:
    def __init__(self, argv, odpowiedz, wysoki=False):
        self.master, self.slave = os.openpty()
        rodzic = os.getpid()
        pid = os.fork()
        if pid == 0:
            try:
                # Killed with the driver, however it ends, even by SIGKILL.
                ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
                if os.getppid() != rodzic:
                    os._exit(1)
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                if wysoki:
                    _, twardy = resource.getrlimit(resource.RLIMIT_NOFILE)
                    resource.setrlimit(resource.RLIMIT_NOFILE, (WYSOKI + 100, twardy))
                    for fd in range(3, WYSOKI):
                        os.dup2(2, fd)
                os.execv(argv[0], argv)
            finally:
                os._exit(127)
        self.pid = pid
        self.nazwa = os.path.basename(argv[0])
        self.skonczony = False
        zywe[pid] = self
        os.set_blocking(self.master, False)
        if odpowiedz:
            self.czekaj_na_wyjscie()  # its first prompt, as a user would
            os.write(self.master, odpowiedz)

    def oproznij(self):
        """Reads away the output so far, so that the program never blocks on it."""
        try:
            while os.read(self.master, 4096):
                pass
        except BlockingIOError:
            pass

    def czekaj_na_wyjscie(self):
        koniec = time.monotonic() + LIMIT
        while not select.select([self.master], [], [], 0.01)[0]:
            if not self.zyje():
                raise RuntimeError("%s ended before its first output" % self.nazwa)
            if time.monotonic() > koniec:
                raise RuntimeError("%s: no output within %g s" % (self.nazwa, LIMIT))

    def zyje(self):
        if not self.skonczony:
            self.skonczony = os.waitpid(self.pid, os.WNOHANG)[0] != 0
        return not self.skonczony

    def w_pauzie(self):
        lflag = termios.tcgetattr(self.slave)[3]
        return lflag & (termios.ICANON | termios.ECHO) == 0

    def czekaj_na_pauze(self):
        koniec = time.monotonic() + LIMIT
        while not self.w_pauzie():
            self.oproznij()
            if not self.zyje():
                raise RuntimeError("%s ended before its pause" % self.nazwa)
            if time.monotonic() > koniec:
                raise RuntimeError("%s: no pause within %g s" % (self.nazwa, LIMIT))
            time.sleep(0.001)
        self.oproznij()

    def przelaczenia(self):
        with open("/proc/%d/status" % self.pid) as status:
            return sum(int(w.split()[1]) for w in status
                       if w.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))

    def w_kolejce(self):
        return struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"))[0]

    def zakoncz(self):
        if not self.skonczony:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        del zywe[self.pid]
        os.close(self.master)
        os.close(self.slave)


def opoznienie(argv, odpowiedz, wysoki):
    """Seconds from a byte queued to the first output after the pause, in one try."""
    p = Proces(argv, odpowiedz, wysoki)
    try:
        p.czekaj_na_pauze()
        # So that the byte falls at any instant of a clock the pause may keep, such as a
        # look every 50 ms.
        time.sleep(random.uniform(0, 0.1))
        p.oproznij()
        if not p.w_pauzie() or p.w_kolejce() != 0:
            raise RuntimeError("%s is not waiting at its pause" % p.nazwa)
        poczatek = time.monotonic()
        fcntl.ioctl(p.slave, termios.TIOCSTI, b"x")
        if not select.select([p.master], [], [], LIMIT)[0]:
            raise RuntimeError("%s: key not read within %g s" % (p.nazwa, LIMIT))
        return time.monotonic() - poczatek
    finally:
        p.zakoncz()


def pobudki(podmioty, okno):
    """Wakeups a second of each, all waiting at their pause at once."""
    procesy = [Proces(argv, odpowiedz, wysoki) for argv, odpowiedz, wysoki in podmioty]
    try:
        for p in procesy:
            p.czekaj_na_pauze()
        time.sleep(0.2)  # past the pause's first steps
        przed = [(p.przelaczenia(), time.monotonic()) for p in procesy]
        time.sleep(okno)
        po = [(p.przelaczenia(), time.monotonic()) for p in procesy]
        for p in procesy:
            if not p.w_pauzie():
                raise RuntimeError("%s left its pause" % p.nazwa)
        return [(n1 - n0) / (t1 - t0) for (n0, t0), (n1, t1) in zip(przed, po)]
    finally:
        for p in procesy:
            p.zakoncz()


def sprzatnij():
    for p in list(zywe.values()):
        p.zakoncz()


def main():
    if len(sys.argv) != 5:
        sys.exit("usage: pauza.py PROGRAM PEER TRIES SECONDS")
    proby, okno = int(sys.argv[3]), float(sys.argv[4])
    if os.geteuid() != 0:
        sys.exit("pauza.py needs root: TIOCSTI on a terminal not its own")
    podmioty = [([sys.argv[1]], b"20 150\r", False), ([sys.argv[2]], None, False),
                ([sys.argv[1]], b"20 150\r", True)]
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(sig, lambda s, _: sys.exit(128 + s))
    # Ended, and so ending its own, with whatever started it, even one killed by SIGKILL.
    ctypes.CDLL(None).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    try:
        wz = pobudki(podmioty, okno)
        czasy = [[] for _ in podmioty]
        for _ in range(proby):
            for i, podmiot in enumerate(podmioty):
                czasy[i].append(opoznienie(*podmiot))
        ms = [1000 * statistics.median(c) for c in czasy]
        print(" ".join(["%.1f" % w for w in wz] + ["%.2f" % m for m in ms]))
    except (RuntimeError, OSError) as blad:
        sys.exit("pauza.py: %s" % blad)
    finally:
        sprzatnij()


if __name__ == "__main__":
    main()

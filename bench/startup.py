#!/usr/bin/env python3
"""Start-up of the desk beside a bare Qt window: time to the window's map and resident memory.

usage: startup.py [--compare NAME=BIN_DIR]... BIN_DIR [ROUNDS [BIG_DATABASE]]
       (DISPLAY: an X server, e.g. Xvfb, without other load)

BIN_DIR holds ctprint, ctprint-admin, libctprint-sqlcipher.so, ctprint-bench-anchor and
ctprint-bench-floor (the bare window with the desk's texts in its fonts and one keyed SQLCipher
read: what the desk cannot do without). The desk runs on a new SQLCipher
database of its own printing PDF files, and, given BIG_DATABASE (the 1,000,000 tickets ctprint-bench
builds, by default /tmp/ctprint-bench/tickets-1m.db when it is there), once more on that one. The
programs start in turns; the time runs from just before the process is started to the X server's
MapNotify of the program's first top-level window, which this script receives as an event
(nothing is polled) and matches by the window's _NET_WM_PID. Each --compare adds the desk of
another build (before a change, say) as "desk NAME", started in the same turns.
"""
import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XA_CARDINAL = 6
SETTLE_SECONDS = 0.5


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("map", MapEvent), ("pad", ctypes.c_long * 24)]


class Display:
    def __init__(self):
        self.x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XInternAtom.restype = ctypes.c_ulong
        self.x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
        self.x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("startup.py: cannot open the X display " + os.environ.get("DISPLAY", "(unset)"))
        self.pid_atom = self.x11.XInternAtom(self.display, b"_NET_WM_PID", 0)
        self.x11.XSelectInput(self.display, self.x11.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XFlush(self.display)
        self.fd = self.x11.XConnectionNumber(self.display)

    def window_pid(self, window):
        kind, form, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.c_void_p()
        if self.x11.XGetWindowProperty(self.display, window, self.pid_atom, 0, 1, 0, XA_CARDINAL, ctypes.byref(kind),
                                       ctypes.byref(form), ctypes.byref(count), ctypes.byref(after),
                                       ctypes.byref(data)) != 0 or not data.value:
            return None
        pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if count.value else None
        self.x11.XFree(data)
        return pid

    def wait_for_map(self, pid, process, timeout=20.0):
        """Monotonic time at which a top-level window of PID was mapped."""
        deadline = time.monotonic() + timeout
        event = Event()
        while time.monotonic() < deadline:
            while self.x11.XPending(self.display):
                self.x11.XNextEvent(self.display, ctypes.byref(event))
                received = time.monotonic()
                if event.type == MAP_NOTIFY and self.window_pid(event.map.window) == pid:
                    return received
            if process.poll() is not None:
                raise RuntimeError(f"the program ended with status {process.returncode} before its window was mapped")
            select.select([self.fd], [], [], 0.5)
        raise RuntimeError("no window was mapped in time")


def resident_kib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


# The key of ctprint-bench's throwaway database: no secret.
BENCH_KEY = "ctprint bench key"
DEFAULT_BIG_DATABASE = "/tmp/ctprint-bench/tickets-1m.db"


def prepare_desk(bin_dir, work, database=None):
    """A desk in a folder of its own: its settings are the ones beside it."""
    os.makedirs(work)
    for program in ("ctprint", "ctprint-admin", "libctprint-sqlcipher.so"):
        shutil.copy2(os.path.join(bin_dir, program), work)
    settings = os.path.join(work, "ctprint.ini")
    text = "[Printer]\nPdfDirectory=receipts\n[Vendor]\nCaptionContact=bench\n"
    if database:
        text += f"[Database]\nPath={database}\nPassword={BENCH_KEY}\n"
    with open(os.open(settings, os.O_WRONLY | os.O_CREAT, 0o600), "w", encoding="utf-8") as file:
        file.write(text)
    if not database:
        subprocess.run([os.path.join(work, "ctprint-admin"), "init", "--settings", settings], check=True,
                       stdout=subprocess.DEVNULL)
    return os.path.join(work, "ctprint")


def one_start(display, command):
    environment = dict(os.environ)
    environment.pop("QT_QPA_PLATFORM", None)
    started = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    try:
        mapped = display.wait_for_map(process.pid, process)
        time.sleep(SETTLE_SECONDS)
        return (mapped - started) * 1000.0, resident_kib(process.pid) / 1024.0
    finally:
        process.terminate()
        process.wait()


def describe(name, values, unit):
    quartiles = statistics.quantiles(values, n=4)
    return (f"{name}: median {statistics.median(values):.1f} {unit}, min {min(values):.1f}, "
            f"quartiles {quartiles[0]:.1f}-{quartiles[2]:.1f}, max {max(values):.1f}")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--compare", action="append", default=[], metavar="NAME=BIN_DIR")
    parser.add_argument("bin_dir")
    parser.add_argument("rounds", nargs="?", type=int, default=15)
    parser.add_argument("big", nargs="?")
    arguments = parser.parse_args()
    bin_dir = os.path.abspath(arguments.bin_dir)
    rounds = arguments.rounds
    big = arguments.big or (DEFAULT_BIG_DATABASE if os.path.exists(DEFAULT_BIG_DATABASE) else None)
    display = Display()
    with tempfile.TemporaryDirectory(prefix="ctprint-startup.") as work:
        programs = {"anchor": [os.path.join(bin_dir, "ctprint-bench-anchor")],
                    "floor": [os.path.join(bin_dir, "ctprint-bench-floor"), os.path.join(work, "floor.db")],
                    "desk": [prepare_desk(bin_dir, os.path.join(work, "desk"))]}
        for compared in arguments.compare:
            name, _, other = compared.partition("=")
            programs[f"desk {name}"] = [prepare_desk(os.path.abspath(other), os.path.join(work, f"desk-{name}"))]
        if big:
            programs["desk, 1,000,000 tickets"] = [prepare_desk(bin_dir, os.path.join(work, "big"), os.path.abspath(big))]
        times = {name: [] for name in programs}
        memory = {name: [] for name in programs}
        for program in programs.values():  # warms the file cache for all
            one_start(display, program)
        names = list(programs)
        for round_number in range(rounds):
            # Each takes each place in the order in turn.
            shift = round_number % len(names)
            for name in names[shift:] + names[:shift]:
                elapsed, resident = one_start(display, programs[name])
                times[name].append(elapsed)
                memory[name].append(resident)
    # The floor derives its key on the GUI thread: a floor of memory, not of time.
    timed = [name for name in names if name != "floor"]
    print(f"start-up to the window mapped, {rounds} rounds each, in turns")
    for name in timed:
        print("  " + describe(name, times[name], "ms"))
    for name in timed[1:]:
        print(f"  ratio {name}/anchor: {statistics.median(times[name]) / statistics.median(times['anchor']):.2f}")
    print(f"resident memory {SETTLE_SECONDS:.1f} s after the map")
    for name in programs:
        print("  " + describe(name, memory[name], "MB"))
    for name in names[1:]:
        print(f"  ratio {name}/anchor: {statistics.median(memory[name]) / statistics.median(memory['anchor']):.2f}")
    print(f"  ratio desk/floor: {statistics.median(memory['desk']) / statistics.median(memory['floor']):.2f}")


if __name__ == "__main__":
    main()

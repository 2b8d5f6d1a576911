"""The Linux figures of the performance report at scale, each on a desktop
of another client's windows (x11_bench_target) on the run's X server:

    scale_cycles(run)
        a cycle of ENTRIES lookups on WINDOWS windows, for each size of
        SIZES: the X11 view (x11_scale_bench), and in the same run on the
        same desktop a python3-xlib script (x11_python_cycle.py) and a loop
        of one `xdotool search --name` an entry (timed on a sample of
        entries, counted for all of them).
    program_cycles(run)
        the real program (tolvane_quick, whose Timer1 ticks every second)
        watching 32,767 entries on 1,000 windows and 10,000 on 10,000, all
        present: its CPU per cycle (schedstat) over some ticks, nothing
        restarted.
    long_captions_memory(run)
        the real program's resident memory (now and at its peak) beside
        100 windows whose captions are 256 KiB each, and beside 100 of
        ordinary captions.
"""
import os
import subprocess
import sys
import time

import resource

from harness import (STARTED, Failure, LogWatch, app_folder, count_of, end_stamped, floor_bench, key_values, log,
                     rss_kb, task_seconds)
from spread import combine, interleaved, ratio, spread

SIZES = [(1, 10), (100, 100), (1000, 1000), (10000, 10000), (32767, 1000)]  # (entries, windows)
PROGRAM_SIZES = [(32767, 1000), (10000, 10000)]
LONG_CAPTION = 256 * 1024


def size_key(entries, windows):
    return f"{entries}x{windows}"


def xlib_python():
    """An interpreter that has python3-xlib (Debian's, where another python3 comes first)."""
    for python in (sys.executable, "/usr/bin/python3"):
        if subprocess.run([python, "-c", "import Xlib"], stderr=subprocess.DEVNULL).returncode == 0:
            return python
    raise Failure("no python3 with python3-xlib (scripts/install-packages test)")


class Desktop:
    """WINDOWS windows of another client, captioned PREFIX1 .. PREFIXn."""

    def __init__(self, run, windows, pad=0, name="Scale"):
        self.prefix = f"{name} {windows} "
        self.stamps = os.path.join(run.dirs["linux"], f"{name.lower()}-{windows}-{pad}.stamps")
        # Unmapped: the X server takes long to map 10,000 windows, which
        # count as top-level windows all the same.
        self.proc = STARTED.popen([os.path.join(run.linux, "x11_bench_target"), "--title", self.prefix, "--count",
                                   str(windows), "--pad", str(pad), "--unmapped", "--stamp", self.stamps],
                                  env=run.x_linux.env)
        last = f"{self.prefix}{windows}"
        deadline = time.monotonic() + 120
        while not self._appeared(last):
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise Failure(f"x11_bench_target did not make {windows} windows")
            time.sleep(0.05)

    def _appeared(self, caption):
        try:
            with open(self.stamps) as f:
                return any(line.rstrip("\n").endswith(" " + caption) for line in f if line.startswith("appeared"))
        except OSError:
            return False

    def end(self):
        STARTED.end(self.proc)


def children_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def xdotool_cycle(run, prefix, entries, windows, samples, first):
    """CPU of a loop of one `xdotool search` an entry, from `samples`
    searches (entries first, first + 7919, ... of the desktop)."""
    before = children_cpu_seconds()
    for k in range(first, first + samples):
        subprocess.run(["xdotool", "search", "--name", f"^{prefix}{k * 7919 % windows + 1}$"], env=run.x_linux.env,
                       stdout=subprocess.DEVNULL, check=True)
    return (children_cpu_seconds() - before) / samples * entries * 1e3


def scale_cycles(run):
    """Per desktop and number of entries, in turn: the view, the Python
    script, the xdotool loop (4 searches a run) and the floor."""
    python = xlib_python()
    here = os.path.dirname(os.path.abspath(__file__))
    result = {}
    for windows in sorted({w for _, w in SIZES}):
        desktop = Desktop(run, windows)
        try:
            for entries in [e for e, w in SIZES if w == windows]:
                args = [str(entries), str(windows), desktop.prefix]
                size = size_key(entries, windows)
                searches = iter(range(0, 1000, 4))

                def view():
                    return key_values(subprocess.run(
                        [os.path.join(run.linux, "x11_scale_bench")] + args + ["0.2" if run.quick else "0.5"],
                        env=run.x_linux.env, stdout=subprocess.PIPE, text=True, timeout=120, check=True).stdout)

                def script():
                    return key_values(subprocess.run(
                        [python, os.path.join(here, "x11_python_cycle.py")] + args + ["1" if run.quick else "2"],
                        env=run.x_linux.env, stdout=subprocess.PIPE, text=True, timeout=300, check=True).stdout)

                def xdotool():
                    return xdotool_cycle(run, desktop.prefix, entries, windows, 4, next(searches))

                def floor():
                    return floor_bench([os.path.join(run.linux, "x11_floor_bench"), "5", size], run.x_linux.env)

                figures = interleaved(run.rounds, {"tolvane": view, "python": script, "xdotool_cpu_ms": xdotool,
                                                   "floor": floor}, lambda m: log(f"{size}: {m}"))
                for part, value in figures.items():
                    if isinstance(value, dict) and "error" in value:
                        raise Failure(f"{size}, {part}: {value['error']}")
                floor = figures.pop("floor")
                figures["floor_us"] = floor[f"cycle_us_{size}"]
                figures["event_floor_ms"] = floor["event_ms"]  # one event's delivery on this desktop
                figures["floor_ratio"] = ratio(figures["tolvane"]["cycle_cpu_ms"], figures["floor_us"]) * 1e3
                result[size] = figures
        finally:
            desktop.end()
    return result


def start_program(run, name, settings):
    """tolvane_quick in a folder of its own with `settings`; its log watched."""
    app = app_folder(run, "linux", name, "tolvane_quick", settings)
    out = open(os.path.join(app, "stdout.txt"), "w")
    watch = LogWatch(os.path.join(app, "Tolvane.log"))
    proc = STARTED.popen(["./tolvane_quick"], cwd=app, env=run.x_linux.env, stdout=out, stderr=out)
    return proc, watch


def timer1_seconds(run):
    with open(os.path.join(run.linux, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("TOLVANE_QUICK_TIMER1_MS:"):
                return int(line.split("=", 1)[1]) / 1000
    raise Failure("no TOLVANE_QUICK_TIMER1_MS in the build's CMakeCache.txt")


def program_cycles(run):
    period = timer1_seconds(run)
    result = {}
    for entries, windows in PROGRAM_SIZES:
        desktop = Desktop(run, windows)
        proc = watch = None
        try:
            settings = "".join(f"TITLE={desktop.prefix}{k % windows + 1}\r\n" for k in range(entries))
            proc, watch = start_program(run, f"cycles-{entries}x{windows}", settings)
            watch.wait_for(count_of("Loaded Settings"), 120, '"Loaded Settings"')
            time.sleep(3 * period)  # past the first cycle, which builds the view
            per_span = []  # run.rounds spans of two ticks each
            for _ in range(run.rounds):
                cpu0, t0 = task_seconds(proc.pid), time.monotonic()
                time.sleep(2 * period)
                cpu, wall = task_seconds(proc.pid) - cpu0, time.monotonic() - t0
                per_span.append(1e3 * cpu / (wall / period))
            restarts = [m for _, m in watch.messages() if m.startswith("Restart")]
            if restarts or proc.poll() is not None:
                raise Failure(f"{entries} entries on {windows} windows: {restarts[:3] or 'the program ended'}")
            result[size_key(entries, windows)] = {"cpu_ms_per_cycle": spread(per_span), "cycles": 2 * run.rounds}
        finally:
            if proc:
                STARTED.end(proc)
            if watch:
                watch.stop()
            desktop.end()
    return result


def long_captions_memory(run):
    """Per desktop, run.rounds runs of the program, each until its first
    cycles have read every caption."""
    result = {}
    for label, pad in (("long", LONG_CAPTION), ("short", 0)):
        desktop = Desktop(run, 100, pad=pad, name="Memory")
        stamps = os.path.join(run.dirs["linux"], f"memory-{label}-missing.stamps")
        try:
            result[label] = combine([memory_run(run, label, desktop, stamps) for _ in range(run.rounds)])
        finally:
            desktop.end()
    return result


def memory_run(run, label, desktop, stamps):
    # The first cycle restarts the one missing entry: the view has read
    # every caption by the time its window is found.
    missing = "Bench Memory Missing"
    target = os.path.join(run.linux, "x11_bench_target")
    settings = (f"TITLE={desktop.prefix}1\r\nTITLE={missing}\r\n"
                f"PROGRAM={target} --title \"{missing}\" --stamp {stamps}\r\n")
    log_file = os.path.join(run.dirs["linux"], f"memory-{label}", "Tolvane.log")
    if os.path.exists(log_file):
        os.remove(log_file)  # the last run's
    proc = watch = None
    try:
        proc, watch = start_program(run, f"memory-{label}", settings)
        watch.wait_for(count_of(f"Restarted {missing}"), 60, f'"Restarted {missing}"')
        time.sleep(2 * timer1_seconds(run))
        return {"rss_kb": rss_kb(proc.pid), "peak_kb": rss_kb(proc.pid, "VmHWM")}
    finally:
        if proc:
            STARTED.end(proc)
        if watch:
            watch.stop()
        end_stamped(stamps, "x11_bench_target")

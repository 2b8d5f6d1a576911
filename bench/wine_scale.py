"""The Windows build at scale, under Wine (registered in scenarios.py):

    cycles   the host's cycle of E entries on N windows of another process
             (win_snapshot_bench.exe), from 1 on 10 to 10,000 on 10,000 and
             32,767 on 1,000: CPU per cycle of the benchmark and wineserver
             (schedstat), and the wall time
    waits    tolvane.exe waiting for a window that comes late, on desktops
             of 100, 1,000 (where the window takes a minute) and 3,000
             windows of another process: its CPU, and wineserver's beyond
             the share that the same desktop costs it without Tolvane; then
             the latency from just before the window is made to the
             "Restarted" line in the log
    churn    the same wait (for a window that never comes) beside a program
             that makes and destroys 400 windows a second
    memory   tolvane.exe's resident memory before, with and after a window
             whose caption has 16 million characters

Every process it starts is ended by its id. Run alone (an X server and a
Wine prefix of its own, in BUILD_DIR):
    python3 bench/wine_scale.py BUILD_DIR [--quick] [cycles|waits|churn|memory ...]
"""
import json
import os
import subprocess
import sys
import time
import types

from harness import (STARTED, Failure, LogWatch, Sampler, Wine, Xvfb, count_of, end_pid_if, floor_bench, pids_with_env,
                     rss_kb, scenario, task_seconds, wait_windows, win_snapshot_bench, winpath)
from spread import combine, ratio, spread

LATE = "Bench Late"
NEVER = "Bench Never"


# --- The host's cycle ----------------------------------------------------------

# (windows, win_snapshot_bench's parts, entries of "large", cycles a block):
# "host" is one entry per window.
CYCLE_SHAPES = [(10, "large", 1, 100), (100, "host", None, 50), (1000, "host,large", 32767, 5),
                (10000, "host", None, 3)]


def cycles(run):
    """Per shape, win_snapshot_bench's blocks are the runs (its parts in
    turn); the floor's runs follow the last shape."""
    result = {}
    shapes = []
    for windows, parts, entries, count in CYCLE_SHAPES:
        if run.quick and windows > 1000:
            continue
        args = ["--count", str(windows), "--parts", parts, "--cycles", str(max(1, count // 3) if run.quick else count),
                "--blocks", str(run.rounds)]
        if entries:
            args += ["--entries", str(entries)]
        for part, figures in win_snapshot_bench(run, args).items():
            shape = f"{windows if part == 'host' else entries}x{windows}"
            shapes.append(shape)
            result[f"{shape}_cpu_ms"] = figures["cpu_ms"]
            result[f"{shape}_wall_ms"] = figures["wall_ms"]
    floors = combine([floor_bench(["wine", os.path.join(run.windows, "win_floor_bench.exe"), "5"] + shapes,
                                  run.wine.env) for _ in range(run.rounds)])
    for shape in shapes:
        result[f"{shape}_floor_us"] = floors[f"cycle_us_{shape}"]
        result[f"{shape}_floor_ratio"] = ratio(result[f"{shape}_wall_ms"], floors[f"cycle_us_{shape}"]) * 1e3
    return result


# --- The wait ------------------------------------------------------------------

class Desktop:
    """A folder of the run with the programs that hold its windows."""

    def __init__(self, run, name):
        self.run = run
        self.work = os.path.join(run.dirs["windows"], name)
        os.makedirs(self.work)
        self.stamps = os.path.join(self.work, "stamps.txt")
        self.procs = []

    def target_command(self, title, extra):
        target = os.path.join(self.run.windows, "win_bench_target.exe")
        return " ".join([f'"{winpath(target)}"', "--title", f'"{title}"', "--stamp", f'"{winpath(self.stamps)}"'] +
                        extra)

    def hold(self, args, ready=None, stamp=False):
        """win_bench_target.exe with args (and our stamps), until its window
        `ready` exists."""
        if stamp:
            args = args + ["--stamp", winpath(self.stamps)]
        out = open(os.path.join(self.work, "holders.txt"), "a")
        proc = STARTED.popen(["wine", os.path.join(self.run.windows, "win_bench_target.exe")] + args,
                             env=self.run.wine.env, stdout=out, stderr=out)
        self.procs.append(proc)
        if ready:
            wait_windows(self.run.x_wine.env, ready, 300)
        return proc

    def hold_all(self, holders, ready, stamp=False):
        procs = [self.hold(args, stamp=stamp) for args in holders]
        wait_windows(self.run.x_wine.env, ready, 300)
        return procs

    def start_tolvane(self, settings):
        subprocess.run(["cp", os.path.join(self.run.windows, "tolvane.exe"), self.work], check=True)
        with open(os.path.join(self.work, "tolvane.ini"), "w", newline="") as f:
            f.write("".join(line + "\r\n" for line in settings))
        self.watch = LogWatch(os.path.join(self.work, "Tolvane.log"))
        out = open(os.path.join(self.work, "stdout.txt"), "w")
        self.tolvane = STARTED.popen(["wine", os.path.join(self.work, "tolvane.exe")], cwd=self.work,
                                     env=self.run.wine.env, stdout=out, stderr=out)
        self.procs.append(self.tolvane)

    def shares(self, seconds, spans, **sources):
        """Per source, its CPU as a percentage of a core over each of `spans`
        spans that together take `seconds`: a list of {source: share}."""
        result = []
        for _ in range(spans):
            sampler = Sampler(sources)
            sampler.start()
            time.sleep(seconds / spans)
            used = sampler.stop()
            wall = used.pop("wall_s")
            result.append({name: 100 * s / wall for name, s in used.items()})
        return result

    def lines(self, kind):
        """What follows the kind in each stamp of that kind."""
        try:
            with open(self.stamps) as f:
                return [line.rstrip("\r\n").split(" ", 1)[1] for line in f if line.startswith(kind + " ")]
        except OSError:
            return []

    def made(self, kind, caption):
        """The times (s) of the stamps "<kind> <pid> <us> <caption>"."""
        return [int(us) / 1e6 for _, us, rest in (line.split(" ", 2) for line in self.lines(kind)) if rest == caption]

    def end(self):
        for proc in reversed(self.procs):
            STARTED.end(proc)
        # What Tolvane started: the programs whose command line names our stamps.
        for pid in pids_with_env("WINEPREFIX", self.run.wine.prefix):
            end_pid_if(pid, winpath(self.stamps))
        if hasattr(self, "watch"):
            self.watch.stop()


LATENCY = "Bench Latency "
LATENCY_ENTRIES = 5  # restarted after the late window came: the latency's runs


def wait_figures(run, name, holders, ready, title, delay_s, churner=False):
    """Tolvane's wait for `title`, whose program makes its window delay_s
    after its start (None: never), beside the windows of holders (the
    arguments of each, until their window `ready` exists): tolvane.exe's
    CPU and wineserver's beyond its share without Tolvane (measured before
    Tolvane starts, for a churner also after it ended), over the wait before
    the window comes, in run.rounds spans. Then the latency: once the window
    came, LATENCY_ENTRIES entries whose windows were closed meanwhile are
    restarted at the next tick, each a run; beside it the floor, one window
    event's delivery on the same desktop (win_floor_bench.exe). A churner
    (stamped) is started again once Tolvane waits: Wine does not always
    report the windows of a program that ran before Tolvane listened."""
    desktop = Desktop(run, name)
    spans = run.rounds
    try:
        held = desktop.hold_all(holders, ready, churner)
        wineserver = lambda: task_seconds(run.wine.server.pid)  # noqa: E731
        # Wine keeps working on a desktop of many new windows for a while.
        settled = time.monotonic() + 60
        while (desktop.shares(2, 1, wineserver=wineserver)[0]["wineserver"] > 1 and not churner and
               time.monotonic() < settled):
            pass
        span = 5 if run.quick else 20
        idle = [s["wineserver"] for s in desktop.shares(span, spans, wineserver=wineserver)]
        figures = {}
        if delay_s is not None:
            figures["floor"] = combine([floor_bench(["wine", os.path.join(run.windows, "win_floor_bench.exe"), "4"],
                                                    run.wine.env) for _ in range(spans)])
            latency_holder = desktop.hold(["--title", LATENCY, "--count", str(LATENCY_ENTRIES)],
                                          f"{LATENCY}{LATENCY_ENTRIES}")
        if churner:
            for proc in held:
                STARTED.end(proc)
        extra = ["--never"] if delay_s is None else ["--delay", str(delay_s * 1000)]
        settings = [f"TITLE={title}", "PROGRAM=" + desktop.target_command(title, extra)]
        if delay_s is not None:
            for k in range(1, LATENCY_ENTRIES + 1):
                settings += [f"TITLE={LATENCY}{k}", "PROGRAM=" + desktop.target_command(f"{LATENCY}{k}", [])]
        desktop.start_tolvane(settings)
        # The first tick comes 10 s after the start.
        desktop.watch.wait_for(count_of(f"Restarting {title}"), 60, f'"Restarting {title}"')
        restarting = time.monotonic()
        if churner:
            desktop.hold_all(holders, ready, churner)
        time.sleep(1)
        if delay_s is not None:
            span = max(span, delay_s - 4)
        span_edges, waiting = [], []
        for _ in range(spans):
            start = time.time()
            waiting += desktop.shares(span / spans, 1, process=lambda: task_seconds(desktop.tolvane.pid),
                                      wineserver=wineserver)
            span_edges.append((start, time.time()))
        if churner:  # the server's share drifts with the churner's pace: taken again after
            STARTED.end(desktop.tolvane)
            idle += [s["wineserver"] for s in desktop.shares(span, spans, wineserver=wineserver)]
        idle_median = spread(idle)["median"]
        for w in waiting:
            w["wineserver_beyond"] = w["wineserver"] - idle_median
            w["total"] = w["process"] + w["wineserver_beyond"]
        waiting = combine(waiting)
        figures.update(process_pct=waiting["process"], wineserver_pct=waiting["wineserver_beyond"],
                       total_pct=waiting["total"], idle_wineserver_pct=spread(idle), span_s=span)
        if churner:
            figures["spans"] = span_edges
        if delay_s is not None:
            if time.monotonic() - restarting > delay_s:
                raise Failure(f"{name}: the measured span reached the window's coming")
            desktop.watch.wait_for(count_of(f"Restarted {title}"), delay_s + 60, f'"Restarted {title}"')
            STARTED.end(latency_holder)
            figures.update(latencies(desktop, [f"{LATENCY}{k}" for k in range(1, LATENCY_ENTRIES + 1)]))
            figures["floor_ratio"] = ratio(figures["latency_ms"], figures["floor"]["event_ms"])
        return figures, desktop
    finally:
        desktop.end()


def latencies(desktop, titles):
    """From the stamp just before each title's window is made to its
    "Restarted" line; and the making."""
    lines = desktop.watch.wait_for(
        lambda lines: all(any(m == f"Restarted {t}" for _, m in lines) for t in titles) and lines, 40,
        f"the restarts of {', '.join(titles)}")
    latency, making = [], []
    for title in titles:
        done = next(t for t, m in lines if m == f"Restarted {title}")
        appeared, made = desktop.made("appeared", title), desktop.made("made", title)
        if not appeared or not made:
            raise Failure(f"no stamp of the restarted window {title}")
        latency.append((done - appeared[0]) * 1e3)
        making.append((made[0] - appeared[0]) * 1e3)  # Wine's CreateWindowExW alone
    return {"latency_ms": spread(latency), "making_ms": spread(making)}


# (windows of another process, seconds until the awaited window comes: a
# look among 3,000 windows comes every 40 s or so)
WAITS = [(100, 25), (1000, 60), (3000, 60)]


def waits(run):
    result = {}
    for windows, delay_s in WAITS:
        if run.quick:
            delay_s = 12
        figures, _ = wait_figures(run, f"wait-{windows}", [["--title", "Bench Window ", "--count", str(windows)]],
                                  f"Bench Window {windows}", LATE, delay_s)
        result.update({f"{windows}_{key}": value for key, value in figures.items()})
    return result


CHURN_RATE = 400


def churn(run):
    figures, desktop = wait_figures(run, "churn", [["--title", f"Churner {k}", "--churn", str(CHURN_RATE // 2)]
                                                   for k in (1, 2)], "Churner 2", NEVER, None, churner=True)
    # The pace of the churners in each span while Tolvane waited.
    made = {}  # pid -> [(time, made so far)]
    for line in desktop.lines("churned"):
        pid, us, count = line.split()
        made.setdefault(pid, []).append((int(us) / 1e6, int(count)))
    rates = []
    for start, end in figures.pop("spans"):
        inside = [[c for t, c in stamps if start <= t <= end] for stamps in made.values()]
        rates.append(sum(max(c) - min(c) for c in inside if c) / (end - start))
    figures["windows_per_s"] = spread(rates)
    return figures


# --- Memory --------------------------------------------------------------------

LONG_CAPTION = 16_000_000


def memory(run):
    """Resident memory (KiB) while every watched window is there, with a
    window of a 16-million-character caption on the desktop, and after it
    closed; each after cycles of Timer1 (10 s) have looked at the desktop."""
    desktop = Desktop(run, "memory")
    settle = 12 if run.quick else 22
    try:
        desktop.hold(["--title", "Bench Window ", "--count", "10"], "Bench Window 10")
        desktop.start_tolvane([f"TITLE=Bench Window {k}" for k in range(1, 11)])
        desktop.watch.wait_for(count_of("Started"), 60, '"Started"')
        time.sleep(12)
        before = rss_kb(desktop.tolvane.pid)
        long = desktop.hold(["--title", "Bench Long ", "--length", str(LONG_CAPTION)])
        time.sleep(settle)
        holding = rss_kb(desktop.tolvane.pid)
        STARTED.end(long)
        time.sleep(settle)
        after = rss_kb(desktop.tolvane.pid)
        if None in (before, holding, after):
            raise Failure("tolvane.exe ended")
        return {"before_kb": before, "with_kb": holding - before, "after_kb": after - before}
    finally:
        desktop.end()


# --- Registered ----------------------------------------------------------------

def _cycle_rows(label, shape):
    return [(f"7. Wine cycle, {label}: CPU with wineserver", f"{shape}_cpu_ms", "{:.1f}", " ms"),
            (f"   wall, {label}", f"{shape}_wall_ms", "{:.1f}", " ms"),
            (f"   floor (a timer wake + a probe per entry), {label}", f"{shape}_floor_us", "{:.0f}", " us"),
            (f"   wall / floor, {label}", f"{shape}_floor_ratio", "{:.1f}", "x")]


@scenario("windows", "cycles", rows=[
    row for label, shape in (("1 entry on 10 windows", "1x10"), ("100 on 100", "100x100"),
                             ("1,000 on 1,000", "1000x1000"), ("10,000 on 10,000", "10000x10000"),
                             ("32,767 on 1,000", "32767x1000")) for row in _cycle_rows(label, shape)])
def windows_cycles(run):
    return cycles(run)


def _wait_rows(label, windows):
    return [(f"8. Wine wait, {label}: tolvane.exe + wineserver beyond idle", f"{windows}_total_pct", "{:.2f}", " %"),
            (f"   latency on {windows:,} windows, from just before the window is made", f"{windows}_latency_ms",
             "{:.1f}", " ms"),
            (f"   of which CreateWindowExW, {windows:,} windows", f"{windows}_making_ms", "{:.1f}", " ms"),
            (f"   floor: one window event's delivery, {windows:,} windows", f"{windows}_floor.event_ms", "{:.1f}",
             " ms"),
            (f"   latency / floor, {windows:,} windows", f"{windows}_floor_ratio", "{:.1f}", "x")]


@scenario("windows", "waits", rows=[
    row for label, windows in (("100 windows", 100), ("1,000 windows, the window a minute late", 1000),
                               ("3,000 windows, the window a minute late", 3000))
    for row in _wait_rows(label, windows)])
def windows_waits(run):
    return waits(run)


@scenario("windows", "churn", rows=[
    (f"8b. Wine wait beside two churning programs (asked: {CHURN_RATE} new windows/s): tolvane.exe + wineserver "
     "beyond idle", "total_pct", "{:.2f}", " %"),
    ("   windows made and destroyed a second, as measured", "windows_per_s", "{:.0f}", "")])
def windows_churn(run):
    return churn(run)


@scenario("windows", "memory", rows=[
    ("9. Wine RSS with a 16-million-character caption, beyond before", "with_kb", "{:.0f}", " KiB"),
    ("   after it closed, beyond before", "after_kb", "{:.0f}", " KiB")])
def windows_memory(run):
    return memory(run)


PARTS = {"cycles": cycles, "waits": waits, "churn": churn, "memory": memory}

if __name__ == "__main__":
    build = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv
    chosen = [a for a in sys.argv[2:] if a != "--quick"] or list(PARTS)
    out = os.path.join(build, "bench-run")
    subprocess.run(["rm", "-rf", out])
    os.makedirs(out)
    try:
        xvfb = Xvfb(out)
        run = types.SimpleNamespace(windows=build, quick=quick, rounds=2 if quick else 5, dirs={"windows": out},
                                    x_wine=xvfb, wine=Wine(build, xvfb))
        results = {}
        for name in chosen:
            results[name] = PARTS[name](run)
            print(json.dumps({name: results[name]}), flush=True)
    finally:
        STARTED.end_all()

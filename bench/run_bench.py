#!/usr/bin/env python3
"""The performance report: runs the benchmarks of the Linux build (in Xvfb),
of the Windows build (under Wine in Xvfb) and of a plain shell watchdog
(bench/shell_watchdog.sh), and prints the figures side by side.

  bench/run_bench.py --linux BUILD_DIR --windows BUILD_DIR [--quick] [--json FILE]

scripts/bench builds both folders and calls this. The parts: harness.py
(processes, /proc, X and Wine, the log watcher, the register of scenarios),
scenarios.py (one function a figure; add one there), watchdogs.py (the
watchdogs at work, side by side), report.py (the table). Every process a
run starts (X servers, window holders, the watchdogs, a Wine server for a
prefix of its own) is ended by its id when it is done, also when it fails
or is stopped.

CPU time is read from /proc/<pid>/stat (utime + stime, plus cutime + cstime
for the shell, whose work is done by the xdotool and sleep children it
waits for), so the X server's and the Wine server's shares can be told
apart: each run has an X server of its own.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import threading
import time

import scenarios  # noqa: F401  (registers the scenarios)
import wine_scale  # noqa: F401  (and the Windows ones at scale, after them)
from harness import SCENARIOS, STARTED, Wine, Xvfb, end_pid_if, log, pids_with_env
from report import cpu_model, report
from spread import interleaved, machine_load
from watchdogs import LinuxScenario, ShellScenario, WineAloneScenario, WineScenario, run_scenario


class Run:
    """What the scenarios of one run share."""

    def __init__(self, args):
        self.linux = os.path.abspath(args.linux)
        self.windows = os.path.abspath(args.windows) if args.windows else None
        self.quick = args.quick
        self.rounds = 2 if args.quick else 5  # runs of each figure of a group, in turn
        self.starts = 2 if args.quick else 5  # starts to a shown window, per figure
        # Seconds of the watchdogs' idle and wait (taken in self.rounds spans), ticks of latency.
        self.durations = (dict(idle=8, rounds=1, wait=4, spans=self.rounds) if args.quick else
                          dict(idle=60, rounds=4, wait=25, spans=self.rounds))
        self.dirs = {}
        for name, build in (("linux", self.linux), ("windows", self.windows)):
            if build:
                self.dirs[name] = os.path.join(build, "bench-run")
                subprocess.run(["rm", "-rf", self.dirs[name]])
                os.makedirs(self.dirs[name])
        self.x_linux = Xvfb(self.dirs["linux"])
        self.x_wine = self.wine = None
        if self.windows:
            self.x_wine = Xvfb(self.dirs["windows"])
            self.wine = Wine(self.windows, self.x_wine)

    def has(self, platform):
        return platform != "windows" or self.windows is not None


def measure(run, results):
    """Every registered scenario, in the order of registration; those of a
    group together, in turn, run.rounds times."""
    done = set()
    for platform, key, function, _, group in SCENARIOS:
        if not run.has(platform) or (platform, key) in done:
            continue
        members = [(p, k, f) for p, k, f, _, g in SCENARIOS
                   if run.has(p) and (p, k) not in done and group is not None and g == group]
        members = members or [(platform, key, function)]
        done.update((p, k) for p, k, _ in members)
        started = time.monotonic()
        load = machine_load()
        if group is None:
            log(f"{platform}: {key}")
            try:
                figures = {(platform, key): function(run)}
            except Exception as error:  # noted in the table as not measured
                figures = {(platform, key): {"error": str(error)}}
                log(f"{platform} {key}: {error}")
        else:
            log(f"{group}: {', '.join(f'{p} {k}' for p, k, _ in members)}, {run.rounds} runs in turn")
            figures = interleaved(run.rounds, {f"{p} {k}": (lambda f=f: f(run)) for p, k, f in members}, log)
            figures = {(p, k): figures[f"{p} {k}"] for p, k, _ in members}
        for (p, k), value in figures.items():
            results[p][k] = value
        results["loads"][group or f"{platform} {key}"] = {"before": load, "after": machine_load(),
                                                          "seconds": round(time.monotonic() - started)}


def watchdogs_at_work(run, results):
    """The watchdogs side by side, each on a desktop of its own; then Wine's
    wait alone on its desktop."""
    here = os.path.dirname(os.path.abspath(__file__))

    def folder(platform, name):
        path = os.path.join(run.dirs[platform], name)
        os.makedirs(path)
        return path

    d = run.durations
    chosen = [("linux", LinuxScenario(folder("linux", "tolvane"), run.x_linux, d, run.linux)),
              ("shell", ShellScenario(folder("linux", "shell"), Xvfb(run.dirs["linux"]), d, run.linux,
                                      os.path.join(here, "shell_watchdog.sh")))]
    if run.windows:
        chosen.append(("windows", WineScenario(folder("windows", "tolvane"), run.x_wine, d, run.windows, run.wine)))
    log(f"the watchdogs at work, side by side (about {d['idle'] + d['rounds'] * 10 + d['wait'] + 25} s)")
    done = {}
    threads = [threading.Thread(target=run_scenario, args=(s, done), daemon=True) for _, s in chosen]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for key, s in chosen:
        results[key]["scenario"] = done.get(s.name, {"error": "did not run"})
    if run.windows:
        # After the others: it shares their Wine server.
        log(f"Windows: the wait alone on the desktop (about {d['wait'] + 12} s)")
        for pid in pids_with_env("WINEPREFIX", run.wine.prefix):
            if pid != run.wine.server.pid:
                end_pid_if(pid, "win_bench_target")
        alone = WineAloneScenario(folder("windows", "alone"), run.x_wine, d, run.windows, run.wine)
        run_scenario(alone, done)
        results["windows"]["alone"] = done[alone.name]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux", required=True, help="the Linux build folder")
    parser.add_argument("--windows", help="the Windows build folder (none: Linux only)")
    parser.add_argument("--quick", action="store_true", help="short durations, for a smoke run")
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--command", default="scripts/bench", help="the command printed to reproduce")
    args = parser.parse_args()

    def stop_by_signal(signum, frame):
        raise KeyboardInterrupt

    # Also SIGINT: a shell that starts us in the background hands it over ignored.
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop_by_signal)

    results = {"machine": f"{os.cpu_count()} CPUs, {cpu_model()}", "quick": args.quick,
               "linux": {}, "windows": {}, "shell": {},
               "load_before": machine_load(), "loads": {}}
    started = time.monotonic()
    try:
        run = Run(args)
        results.update(idle_s=run.durations["idle"], wait_s=run.durations["wait"], rounds=run.rounds)
        measure(run, results)
        load = machine_load()
        watchdogs_at_work(run, results)
        results["loads"]["watchdogs at work"] = {"before": load, "after": machine_load()}
    finally:
        STARTED.end_all()
    results["load_after"] = machine_load()
    results["seconds"] = round(time.monotonic() - started)

    results["command"] = args.command + (" --quick" if args.quick else "")
    report(results, results["command"])
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)
    failed = any(isinstance(v, dict) and "error" in v for part in ("linux", "windows", "shell")
                 for v in results[part].values())
    return 1 if failed else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        STARTED.end_all()
        sys.exit(130)

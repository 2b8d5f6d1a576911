#!/usr/bin/env python3
"""The performance report: runs the benchmarks of the Linux build (in Xvfb),
of the Windows build (under Wine in Xvfb) and of a plain shell watchdog
(bench/shell_watchdog.sh), and prints the figures side by side.

  bench/run_bench.py --linux BUILD_DIR --windows BUILD_DIR [--quick] [--json FILE]

scripts/bench builds both folders and calls this. Every process it starts
(X servers, window holders, the watchdogs, a Wine server for a prefix of its
own) is ended by its id when it is done, also when it fails or is stopped.

CPU time is read from /proc/<pid>/stat (utime + stime, plus cutime + cstime
for the shell, whose work is done by the xdotool and sleep children it
waits for), so the X server's and the Wine server's shares can be told
apart: each run has an X server of its own.
"""
import argparse
import ctypes
import json
import os
import platform
import select
import signal
import statistics
import subprocess
import sys
import threading
import time

import wayland_bench  # beside this file: the Wayland figure

CLK_TCK = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024

# Watched captions. The 100 present windows are what a cycle looks up; the
# latency entries are closed between ticks so that each tick restarts them;
# "Bench Never" comes before them, so that once its window is gone the cycle
# waits for it for good and nothing else happens.
PRESENT = "Bench Window "
LATENCY = "Bench Latency "
NEVER = "Bench Never"
LATENCY_ENTRIES = 5
LATENCY_DELAY_MS = 200    # the target shows its window this long after its start
LATENCY_LIFE_MS = 3000    # and closes it again this long after, before the next tick


def log(message):
    print(message, file=sys.stderr, flush=True)


class Failure(Exception):
    pass


# --- Processes ---------------------------------------------------------------

class Started:
    """The processes this run started, ended in reverse order by their id."""

    def __init__(self):
        self.lock = threading.Lock()
        self.procs = []
        self.cleanups = []

    def popen(self, args, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        proc = subprocess.Popen(args, **kwargs)
        with self.lock:
            self.procs.append(proc)
        return proc

    def at_end(self, function):
        with self.lock:
            self.cleanups.append(function)

    def end(self, proc, timeout=5):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def end_all(self):
        with self.lock:
            procs, self.procs = self.procs, []
            cleanups, self.cleanups = self.cleanups, []
        for function in reversed(cleanups):
            try:
                function()
            except Exception as error:  # one failed cleanup must not stop the others
                log(f"cleanup: {error}")
        for proc in reversed(procs):
            try:
                self.end(proc)
            except Exception as error:
                log(f"cleanup: {error}")


STARTED = Started()


def stat_fields(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    return text[text.rindex(")") + 2:].split()  # fields from the state on


def cpu_seconds(pid, children=False):
    """utime + stime (and, for children=True, cutime + cstime) of pid, in s."""
    try:
        f = stat_fields(pid)
    except (OSError, ValueError):
        return None
    ticks = int(f[11]) + int(f[12])  # utime, stime (fields 14 and 15)
    if children:
        ticks += int(f[13]) + int(f[14])
    return ticks / CLK_TCK


def task_seconds(pid):
    """Time on the CPU of all of pid's threads from schedstat, in s (ns exact)."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except OSError:
        return None
    return total / 1e9


def rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def pids_with_env(name, value):
    """Our own processes whose environment sets name=value."""
    wanted = f"{name}={value}".encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.stat(f"/proc/{entry}").st_uid != os.getuid():
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if wanted in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            continue
    return found


def end_pid_if(pid, program):
    """Ends pid (started by a watchdog of ours) if it still runs `program`."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            if program.encode() not in f.read():
                return
        os.kill(pid, signal.SIGTERM)
    except OSError:
        pass


class Sampler:
    """CPU seconds of a set of processes between two moments."""

    def __init__(self, sources):
        self.sources = sources  # name -> function returning seconds or None
        self.first = None

    def start(self):
        self.first = {name: f() for name, f in self.sources.items()}
        self.t0 = time.monotonic()

    def stop(self):
        wall = time.monotonic() - self.t0
        result = {"wall_s": wall}
        for name, f in self.sources.items():
            a, b = self.first[name], f()
            if isinstance(b, dict):
                # Per process: one that started meanwhile counts from 0; one
                # that ended meanwhile is lost with its last span.
                result[name] = sum(seconds - a.get(pid, 0.0) for pid, seconds in b.items())
            else:
                result[name] = None if a is None or b is None else b - a
        return result


# --- X servers and Wine --------------------------------------------------------

class Xvfb:
    """An X server of our own on a free display from :90 up."""

    def __init__(self, workdir):
        for number in range(90, 200):
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                continue
            logfile = open(os.path.join(workdir, f"xvfb-{number}.log"), "w")
            proc = STARTED.popen(["Xvfb", f":{number}", "-screen", "0", "1280x1024x24", "-dpi", "96",
                                  "-nolisten", "tcp", "-noreset"], stdout=logfile, stderr=logfile)
            for _ in range(100):
                if proc.poll() is not None or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    break
                time.sleep(0.05)
            if proc.poll() is None and self._answers(number):
                self.proc, self.display = proc, f":{number}"
                self.env = dict(os.environ, DISPLAY=self.display)
                return
            STARTED.end(proc)  # taken by someone else in the meantime: next one
        raise Failure("no free X display from :90 to :199")

    @staticmethod
    def _answers(number):
        for _ in range(50):
            if subprocess.run(["xdpyinfo", "-display", f":{number}"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return True
            time.sleep(0.1)
        return False

    @property
    def pid(self):
        return self.proc.pid

    def stop(self):
        STARTED.end(self.proc)


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Wine:
    """A prefix of our own under the Windows build folder, and its server."""

    def __init__(self, build, xvfb):
        self.prefix = os.path.join(build, "bench-wine-prefix")
        self.env = dict(xvfb.env, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEARCH="win64",
                        WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        self.logdir = os.path.join(build, "bench-run")
        fresh = not os.path.exists(os.path.join(self.prefix, "system.reg"))
        if fresh:
            subprocess.run(["rm", "-rf", self.prefix])
        os.makedirs(self.prefix, exist_ok=True)
        # A server of this prefix left by a run that was cut short.
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # A persistent server in the foreground, so that its id is ours to
        # read its CPU time and to wait for its end.
        serverlog = open(os.path.join(self.logdir, "wineserver.log"), "w")
        self.server = STARTED.popen(["wineserver", "-f", "-p"], env=self.env, stdout=serverlog, stderr=serverlog)
        STARTED.at_end(self.kill)
        time.sleep(0.3)
        if fresh:
            log(f"making the Wine prefix {self.prefix} (once; about 10 s)")
            with open(os.path.join(self.logdir, "wineboot.log"), "w") as out:
                subprocess.run(["timeout", "240", "wineboot", "-i"], env=self.env, stdout=out, stderr=out)
            subprocess.run(["timeout", "60", "wine", "reg", "delete",
                            r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug", "/v", "Debugger", "/f"],
                           env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, args, timeout, **kwargs):
        return subprocess.run(["wine"] + args, env=self.env, timeout=timeout, stdin=subprocess.DEVNULL, **kwargs)

    def others(self, exclude):
        """CPU seconds of each of the prefix's processes but `exclude` and the server."""
        found = {}
        for pid in pids_with_env("WINEPREFIX", self.prefix):
            if pid in exclude or pid == self.server.pid:
                continue
            seconds = cpu_seconds(pid)
            if seconds is not None:
                found[pid] = seconds
        return found

    def kill(self):
        if self.server.poll() is None:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                self.server.wait(30)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()


# --- The log, as it lands --------------------------------------------------------

class LogWatch:
    """Each line of a log file with the real time at which it landed there,
    told by inotify (or, where that fails, by looking every millisecond)."""

    IN_MODIFY, IN_CREATE, IN_MOVED_TO = 0x2, 0x100, 0x80

    def __init__(self, path):
        self.path = path
        self.lines = []  # (time.time(), text)
        self.cond = threading.Condition()
        self.offset = 0
        self.partial = b""
        self.stopping = False
        self.fd = -1
        try:
            libc = ctypes.CDLL(None, use_errno=True)
            fd = libc.inotify_init1(os.O_CLOEXEC | os.O_NONBLOCK)
            if fd >= 0 and libc.inotify_add_watch(fd, os.path.dirname(path).encode(),
                                                  self.IN_MODIFY | self.IN_CREATE | self.IN_MOVED_TO) >= 0:
                self.fd = fd
            elif fd >= 0:
                os.close(fd)
        except (OSError, AttributeError):
            self.fd = -1
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _read(self):
        now = time.time()
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return
        if not data:
            return
        self.offset += len(data)
        data = self.partial + data
        *complete, self.partial = data.split(b"\n")
        if complete:
            with self.cond:
                for line in complete:
                    self.lines.append((now, line.rstrip(b"\r").decode("utf-8", "replace")))
                self.cond.notify_all()

    def _run(self):
        while not self.stopping:
            if self.fd >= 0:
                ready, _, _ = select.select([self.fd], [], [], 0.2)
                if ready:
                    try:
                        os.read(self.fd, 65536)
                    except BlockingIOError:
                        pass
            else:
                time.sleep(0.001)
            self._read()

    def messages(self):
        """(time, message) with the "hh:mm.ss -> " stamp removed."""
        with self.cond:
            return [(t, line.split(" -> ", 1)[1] if " -> " in line else line) for t, line in self.lines]

    def wait_for(self, predicate, timeout, what):
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                found = predicate([(t, l.split(" -> ", 1)[-1]) for t, l in self.lines])
                if found:
                    return found
                left = deadline - time.monotonic()
                if left <= 0:
                    raise Failure(f"waited {timeout:.0f} s in vain for {what} in {self.path}")
                self.cond.wait(min(left, 0.5))

    def stop(self):
        self.stopping = True
        self.thread.join()
        if self.fd >= 0:
            os.close(self.fd)


def count_of(message):
    return lambda lines: sum(1 for _, m in lines if m == message)


# --- The micro benchmarks ---------------------------------------------------------

def google_benchmark(args, env=None):
    out = subprocess.run(args + ["--benchmark_format=json"], env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, timeout=240)
    if out.returncode != 0:
        raise Failure(f"{args[0]} failed: {out.stderr.strip()}")
    runs = json.loads(out.stdout)["benchmarks"]
    for run in runs:
        if run.get("error_occurred"):
            raise Failure(f"{run['name']}: {run.get('error_message')}")
    return {run["name"]: run for run in runs}


def to_ms(run):
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * factor, run["cpu_time"] * factor


def linux_loader(build, quick):
    runs = google_benchmark([os.path.join(build, "load_settings_bench"), "--benchmark_filter=BM_LoadSettings/",
                             f"--benchmark_min_time={0.1 if quick else 0.5}"])
    return {str(lines): runs[f"BM_LoadSettings/{lines}"]["per_line"] * 1e9 for lines in (1000, 16000, 32767)}


def windows_loader(wine, build, quick):
    out = wine.run([os.path.join(build, "load_settings_timing.exe"), "0.2" if quick else "1"], timeout=180,
                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    result = {}
    for line in out.stdout.splitlines():
        fields = dict(item.split("=", 1) for item in line.split())
        result[fields["lines"]] = float(fields["ns_per_line"])
    if len(result) != 3:
        raise Failure(f"load_settings_timing.exe printed: {out.stdout!r}")
    return result


def wait_windows(env, title, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return
        time.sleep(0.05)
    raise Failure(f"no window \"{title}\" after {timeout} s")


def xdotool_search(xvfb, linux, count=100, runs=20):
    """One `xdotool search --name` among 100 windows, and 100 of them in a row
    (what a cycle of a shell watchdog costs)."""
    holder = STARTED.popen([os.path.join(linux, "x11_bench_target"), "--title", PRESENT, "--count", str(count)],
                           env=xvfb.env)
    try:
        wait_windows(xvfb.env, f"{PRESENT}{count}")
        single = []
        for _ in range(runs):
            t = time.monotonic()
            subprocess.run(["xdotool", "search", "--name", f"^{PRESENT}{count // 2}$"], env=xvfb.env,
                           stdout=subprocess.DEVNULL, check=True)
            single.append((time.monotonic() - t) * 1e3)
        before = os.times()
        x_before = cpu_seconds(xvfb.pid)
        t = time.monotonic()
        for k in range(1, count + 1):
            subprocess.run(["xdotool", "search", "--name", f"^{PRESENT}{k}$"], env=xvfb.env,
                           stdout=subprocess.DEVNULL, check=True)
        cycle = (time.monotonic() - t) * 1e3
        after = os.times()
        children = (after.children_user + after.children_system - before.children_user - before.children_system)
        return {"one_ms": statistics.median(single), "cycle_ms": cycle, "cycle_cpu_ms": children * 1e3,
                "cycle_xserver_ms": (cpu_seconds(xvfb.pid) - x_before) * 1e3}
    finally:
        STARTED.end(holder)


def linux_lookup(xvfb, linux, quick):
    bench = [os.path.join(linux, "x11_cycle_bench")]
    runs = google_benchmark(bench + ["--benchmark_filter=BM_Cycle|BM_FirstCycle",
                                     f"--benchmark_min_time={0.1 if quick else 0.5}"], env=xvfb.env)
    cycle_ms, _ = to_ms(runs["BM_Cycle"])
    first_ms, _ = to_ms(runs["BM_FirstCycle"])
    sampler = Sampler({"xserver": lambda: cpu_seconds(xvfb.pid)})
    sampler.start()
    spin = google_benchmark(bench + ["--benchmark_filter=BM_SpinningWait"], env=xvfb.env)
    xserver = sampler.stop()
    run = next(iter(spin.values()))
    real_us, cpu_us = run["real_time"], run["cpu_time"]
    spin_wall = run["iterations"] * real_us / 1e6
    return {"cycle_ms": cycle_ms, "first_cycle_ms": first_ms,
            "spin_us_per_lookup": real_us, "spin_process_pct": 100 * cpu_us / real_us,
            # The server's time over the whole run, which also makes the windows.
            "spin_xserver_pct": 100 * xserver["xserver"] / spin_wall}


def windows_lookup(wine, xvfb, build, quick):
    proc = STARTED.popen(["wine", os.path.join(build, "win_cycle_bench.exe"), "--seconds", "1" if quick else "3"],
                         env=wine.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    values = {}
    sampler = Sampler({"process": lambda: cpu_seconds(proc.pid), "wineserver": lambda: cpu_seconds(wine.server.pid),
                       "others": lambda: wine.others({proc.pid}), "xserver": lambda: cpu_seconds(xvfb.pid)})
    spin = None
    for line in proc.stdout:
        line = line.strip()
        if line == "spin-start":
            sampler.start()
        elif line == "spin-end":
            spin = sampler.stop()
        elif "=" in line:
            key, value = line.split("=", 1)
            values[key] = float(value)
    proc.wait(120)
    if proc.returncode != 0 or spin is None:
        raise Failure(f"win_cycle_bench.exe ended with status {proc.returncode}")
    wall = spin["wall_s"]
    return {"cycle_ms": values["cycle_ms_median"], "first_cycle_ms": None,
            "spin_us_per_lookup": values["spin_us_per_lookup"],
            "spin_process_pct": 100 * spin["process"] / wall,
            "spin_wineserver_pct": 100 * spin["wineserver"] / wall,
            # Mostly the process that holds the windows, asked for their captions.
            "spin_others_pct": 100 * spin["others"] / wall,
            "spin_xserver_pct": 100 * spin["xserver"] / wall}


def windows_host_cycle(wine, xvfb, build, quick):
    """The Windows host's cycle of 100 present entries on 100 windows of
    another process (one snapshot of the desktop), beside 100 FindWindowA
    calls in the same run, and a cycle of 32,767 entries: wall time per
    cycle (median, max) and CPU per cycle of the process plus wineserver
    (schedstat, ns exact), summed over win_snapshot_bench's marked blocks."""
    proc = STARTED.popen(["wine", os.path.join(build, "win_snapshot_bench.exe"), "--cycles", "3" if quick else "10"],
                         env=wine.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    sources = {"process": lambda: task_seconds(proc.pid), "wineserver": lambda: task_seconds(wine.server.pid)}
    open_blocks, cpu, values = {}, {}, {}
    for line in proc.stdout:
        line = line.strip()
        part, _, edge = line.rpartition("-")
        if edge == "start":
            open_blocks[part] = Sampler(sources)
            open_blocks[part].start()
        elif edge == "end":
            for name, seconds in open_blocks.pop(part).stop().items():
                cpu.setdefault(part, {}).setdefault(name, 0.0)
                cpu[part][name] += seconds
        elif "=" in line:
            key, value = line.split("=", 1)
            values[key] = float(value)
    proc.wait(300)
    if proc.returncode != 0 or "large_cycles" not in values:
        raise Failure(f"win_snapshot_bench.exe ended with status {proc.returncode}")
    result = {}
    for part in ("findwindow", "host", "large"):
        cycles = values[f"{part}_cycles"]
        result[part] = {"wall_ms": values[f"{part}_wall_ms_median"], "wall_ms_max": values[f"{part}_wall_ms_max"],
                        "process_cpu_ms": 1e3 * cpu[part]["process"] / cycles,
                        "wineserver_cpu_ms": 1e3 * cpu[part]["wineserver"] / cycles}
    result["wall_ratio"] = result["findwindow"]["wall_ms"] / result["host"]["wall_ms"]
    return result


# --- Start to a shown window ---------------------------------------------------------

def start_to_shown(xvfb, linux, appdir, command, env, stop, runs):
    """Milliseconds from starting `command` to the mapping of its "Tolvane" window."""
    times = []
    for _ in range(runs):
        watch = STARTED.popen([os.path.join(linux, "x11_map_watch"), "Tolvane", "60000"], env=xvfb.env,
                              stdout=subprocess.PIPE, text=True)
        if watch.stdout.readline().strip() != "ready":
            raise Failure("x11_map_watch did not start")
        out = open(os.path.join(appdir, "stdout.txt"), "a")
        t0 = time.time()
        proc = STARTED.popen(command, cwd=appdir, env=env, stdout=out, stderr=out)
        shown = watch.stdout.readline().strip()
        watch.wait(10)
        if not shown:
            raise Failure(f"the window of {command[-1]} was not shown")
        times.append(int(shown) / 1e3 - t0 * 1e3)
        stop(proc)
    return {"median_ms": statistics.median(times), "max_ms": max(times), "runs": len(times)}


# --- A watchdog at work ------------------------------------------------------------------

class Scenario:
    """One watchdog on a desktop of its own: all windows present (idle), then
    latency rounds, then a wait for a window that never comes."""

    def __init__(self, name, workdir, xvfb, durations):
        self.name, self.work, self.xvfb, self.d = name, workdir, xvfb, durations
        self.stamps = os.path.join(workdir, "stamps.txt")
        self.result = {}

    # What a platform provides.
    def target_command(self, title, extra):
        raise NotImplementedError

    def start_holder(self, args):
        raise NotImplementedError

    def start_watchdog(self):
        raise NotImplementedError

    def cpu_sources(self):
        raise NotImplementedError

    def rss(self):
        return rss_kb(self.watchdog.pid)

    def log_path(self):
        return os.path.join(self.work, "Tolvane.log")

    def settings(self):
        lines = ["; written by bench/run_bench.py"]
        for k in range(1, 101):
            lines += [f"TITLE={PRESENT}{k}", "PROGRAM=" + self.target_command(f"{PRESENT}{k}", [])]
        lines += [f"TITLE={NEVER}", "PROGRAM=" + self.target_command(NEVER, ["--never"])]
        for k in range(1, LATENCY_ENTRIES + 1):
            lines += [f"TITLE={LATENCY}{k}", "PROGRAM=" + self.target_command(
                f"{LATENCY}{k}", ["--delay", str(LATENCY_DELAY_MS), "--close-after", str(LATENCY_LIFE_MS)])]
        return "".join(line + "\r\n" for line in lines)

    def measure(self, seconds):
        sampler = Sampler(self.cpu_sources())
        sampler.start()
        rss = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            rss.append(self.rss())
            time.sleep(min(1.0, max(0.0, deadline - time.monotonic())))
        rss.append(self.rss())
        used = sampler.stop()
        wall = used.pop("wall_s")
        figures = {name: None if s is None else 100 * s / wall for name, s in used.items()}
        figures["wall_s"] = wall
        rss = [r for r in rss if r]
        figures["rss_kb"] = max(rss) if rss else None
        return figures

    def run(self):
        d = self.d
        holders = [self.start_holder(["--title", PRESENT, "--count", "100"]),
                   self.start_holder(["--title", NEVER])]
        latency_holder = self.start_holder(["--title", LATENCY, "--count", str(LATENCY_ENTRIES)])
        for title in (f"{PRESENT}100", NEVER, f"{LATENCY}{LATENCY_ENTRIES}"):
            wait_windows(self.xvfb.env, title, 120)

        self.watch = LogWatch(self.log_path())
        self.watchdog = self.start_watchdog()
        started = time.monotonic()
        self.watch.wait_for(count_of("Started"), 60, '"Started"')

        # Idle: every watched window is there.
        time.sleep(max(0.0, started + 2 - time.monotonic()))
        self.result["idle"] = self.measure(d["idle"])
        restarts = [m for _, m in self.watch.messages() if m.startswith("Restart")]
        if restarts:
            raise Failure(f"{self.name}: restarts while every window was there: {restarts[:3]}")

        # Latency: from now on each tick restarts the latency entries.
        STARTED.end(latency_holder)
        phase = time.time()
        wanted = d["rounds"] * LATENCY_ENTRIES
        self.watch.wait_for(lambda lines: sum(1 for t, m in lines if t > phase and m.startswith(f"Restarted {LATENCY}"))
                            >= wanted, d["rounds"] * 12 + 30, f"{wanted} restarts")
        self.result["latency"] = self.latencies(phase)

        # A wait that never ends.
        for holder in holders[1:]:
            STARTED.end(holder)
        self.watch.wait_for(count_of(f"Restarting {NEVER}"), 40, f'"Restarting {NEVER}"')
        time.sleep(1)
        self.result["wait"] = self.measure(d["wait"])
        if count_of(f"Restarted {NEVER}")(self.watch.messages()):
            raise Failure(f"{self.name}: the wait for {NEVER} ended")

    def latencies(self, since):
        appeared = {}
        with open(self.stamps) as f:
            for line in f:
                fields = line.split(" ", 3)
                if fields[0] == "appeared" and len(fields) == 4:
                    appeared.setdefault(fields[3].rstrip("\r\n"), []).append(int(fields[2]) / 1e6)
        noticed = {}
        for t, m in self.watch.messages():
            if t > since and m.startswith(f"Restarted {LATENCY}"):
                noticed.setdefault(m[len("Restarted "):], []).append(t)
        samples = []
        for title, times in noticed.items():
            for shown, seen in zip(appeared.get(title, []), times):
                samples.append((seen - shown) * 1e3)
        if not samples:
            raise Failure(f"{self.name}: no latency samples")
        return {"median_ms": statistics.median(samples), "max_ms": max(samples), "min_ms": min(samples),
                "samples": len(samples)}

    def end_started_targets(self, program):
        try:
            with open(self.stamps) as f:
                for line in f:
                    fields = line.split()
                    if fields and fields[0] == "started":
                        end_pid_if(int(fields[1]), program)
        except OSError:
            pass


class LinuxScenario(Scenario):
    def __init__(self, workdir, xvfb, durations, build):
        super().__init__("Tolvane Linux", workdir, xvfb, durations)
        self.build = build
        self.target = os.path.join(build, "x11_bench_target")

    def target_command(self, title, extra):
        return " ".join([self.target, "--title", f'"{title}"', "--stamp", self.stamps] + extra)

    def start_holder(self, args):
        return STARTED.popen([self.target] + args, env=self.xvfb.env)

    def start_watchdog(self):
        subprocess.run(["cp", os.path.join(self.build, "tolvane"), self.work], check=True)
        with open(os.path.join(self.work, "tolvane.ini"), "w", newline="") as f:
            f.write(self.settings())
        out = open(os.path.join(self.work, "stdout.txt"), "w")
        return STARTED.popen(["./tolvane"], cwd=self.work, env=self.xvfb.env, stdout=out, stderr=out)

    def cpu_sources(self):
        pid = self.watchdog.pid
        return {"process": lambda: cpu_seconds(pid), "process_exact": lambda: task_seconds(pid),
                "xserver": lambda: cpu_seconds(self.xvfb.pid)}

    def finish(self):
        STARTED.end(self.watchdog)
        self.end_started_targets("x11_bench_target")


class ShellScenario(LinuxScenario):
    def __init__(self, workdir, xvfb, durations, build, script):
        super().__init__(workdir, xvfb, durations, build)
        self.name = "shell watchdog"
        self.script = script

    def log_path(self):
        return os.path.join(self.work, "watchdog.log")

    def start_watchdog(self):
        settings = os.path.join(self.work, "watchdog.ini")
        with open(settings, "w", newline="") as f:
            f.write(self.settings())
        out = open(os.path.join(self.work, "stdout.txt"), "w")
        # A group of its own, so that its xdotool and sleep children end with it.
        return STARTED.popen(["bash", self.script, settings, self.log_path()], env=self.xvfb.env,
                             stdout=out, stderr=out, start_new_session=True)

    def cpu_sources(self):
        pid = self.watchdog.pid
        return {"process": lambda: cpu_seconds(pid, children=True), "xserver": lambda: cpu_seconds(self.xvfb.pid)}

    def finish(self):
        if self.watchdog.poll() is None:
            os.killpg(self.watchdog.pid, signal.SIGTERM)
            self.watchdog.wait(10)
        self.end_started_targets("x11_bench_target")


class WineScenario(Scenario):
    def __init__(self, workdir, xvfb, durations, build, wine):
        super().__init__("Tolvane Windows (Wine)", workdir, xvfb, durations)
        self.build, self.wine = build, wine
        self.target = os.path.join(build, "win_bench_target.exe")

    def target_command(self, title, extra):
        return " ".join([f'"{winpath(self.target)}"', "--title", f'"{title}"', "--stamp",
                         f'"{winpath(self.stamps)}"'] + extra)

    def start_holder(self, args):
        out = open(os.path.join(self.work, "holders.txt"), "a")
        return STARTED.popen(["wine", self.target] + args, env=self.wine.env, stdout=out, stderr=out)

    def start_watchdog(self):
        subprocess.run(["cp", os.path.join(self.build, "tolvane.exe"), self.work], check=True)
        with open(os.path.join(self.work, "tolvane.ini"), "w", newline="") as f:
            f.write(self.settings())
        out = open(os.path.join(self.work, "stdout.txt"), "w")
        return STARTED.popen(["wine", os.path.join(self.work, "tolvane.exe")], cwd=self.work, env=self.wine.env,
                             stdout=out, stderr=out)

    def cpu_sources(self):
        pid = self.watchdog.pid
        return {"process": lambda: cpu_seconds(pid), "process_exact": lambda: task_seconds(pid),
                "wineserver": lambda: cpu_seconds(self.wine.server.pid),
                "others": lambda: self.wine.others({pid}),
                "xserver": lambda: cpu_seconds(self.xvfb.pid)}

    def finish(self):
        STARTED.end(self.watchdog)


class WineAloneScenario(WineScenario):
    """The same wait under Wine on a desktop that holds no other window, to
    tell the cost of the wait from that of Wine's lookup among many windows."""

    def __init__(self, workdir, xvfb, durations, build, wine):
        super().__init__(workdir, xvfb, durations, build, wine)
        self.name = "Tolvane Windows (Wine), alone"

    def settings(self):
        return f"TITLE={NEVER}\r\nPROGRAM=" + self.target_command(NEVER, ["--never"]) + "\r\n"

    def run(self):
        self.watch = LogWatch(self.log_path())
        self.watchdog = self.start_watchdog()
        self.watch.wait_for(count_of(f"Restarting {NEVER}"), 60, f'"Restarting {NEVER}"')
        time.sleep(1)
        self.result["wait"] = self.measure(self.d["wait"])


def run_scenario(scenario, results):
    try:
        scenario.run()
    except Exception as error:  # reported in the table; the other scenarios go on
        scenario.result["error"] = str(error)
        log(f"{scenario.name}: {error}")
    finally:
        try:
            scenario.finish()
        finally:
            if hasattr(scenario, "watch"):
                scenario.watch.stop()
        results[scenario.name] = scenario.result


# --- The report --------------------------------------------------------------------

def fmt(value, pattern="{:.2f}", unit=""):
    if value is None:
        return "n/a"
    return pattern.format(value) + unit


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown"


def report(r, command):
    L, W, S = r.get("linux", {}), r.get("windows", {}), r.get("shell", {})

    def get(d, *path):
        for p in path:
            if not isinstance(d, dict) or d.get(p) is None:
                return None
            d = d[p]
        return d

    def total(d, *names):
        values = [get(d, n) for n in names]
        return None if any(v is None for v in values) else sum(values)

    rows = []

    def row(label, linux, windows, shell, goal=""):
        rows.append((label, linux, windows, shell, goal))

    for lines in ("1000", "16000", "32767"):
        row(f"1. loader, per line at {int(lines):,} lines", fmt(get(L, "loader", lines), "{:.0f}", " ns"),
            fmt(get(W, "loader", lines), "{:.0f}", " ns"), "-")
    row("2. cycle, 100 entries on 100 windows", fmt(get(L, "lookup", "cycle_ms"), "{:.3f}", " ms"),
        fmt(get(W, "lookup", "cycle_ms"), "{:.1f}", " ms"), fmt(get(S, "xdotool", "cycle_ms"), "{:.0f}", " ms"),
        "X11 < 20 ms")
    cpu_ms = (lambda part: fmt(total(get(W, "host_cycle", part) or {}, "process_cpu_ms", "wineserver_cpu_ms"),
                               "{:.1f}", " ms CPU"))
    row("   Wine: the host's cycle (one snapshot), wall; CPU + wineserver", "-",
        fmt(get(W, "host_cycle", "host", "wall_ms"), "{:.2f}", " ms") + "; " + cpu_ms("host"), "-",
        "<= 20 ms CPU")
    row("   Wine: 100 FindWindowA calls, same run", "-",
        fmt(get(W, "host_cycle", "findwindow", "wall_ms"), "{:.1f}", " ms") + "; " + cpu_ms("findwindow") +
        " (" + fmt(get(W, "host_cycle", "wall_ratio"), "{:.0f}", "x the wall") + ")", "-", ">= 20x")
    row("   Wine: the host's cycle of 32,767 entries, median (max)", "-",
        fmt(get(W, "host_cycle", "large", "wall_ms"), "{:.1f}", " ms") + " (" +
        fmt(get(W, "host_cycle", "large", "wall_ms_max"), "{:.1f}", " ms") + ")", "-", "<= 100 ms")
    row("   first cycle (view built from nothing)", fmt(get(L, "lookup", "first_cycle_ms"), "{:.2f}", " ms"), "-", "-")
    row("   on Wayland, 100 native windows (fixture compositor)", fmt(get(L, "wayland", "cycle_ms"), "{:.3f}", " ms") +
        " (connect + first " + fmt(get(L, "wayland", "open_and_first_cycle_ms"), "{:.2f}", " ms") + ")", "-", "-")
    row("   one lookup by xdotool search --name", "-", "-", fmt(get(S, "xdotool", "one_ms"), "{:.1f}", " ms"))
    row("3. CPU in a 10 s wait, the watchdog (% of a core)", fmt(get(L, "scenario", "wait", "process"), unit=" %"),
        fmt(get(W, "scenario", "wait", "process"), unit=" %"), fmt(get(S, "scenario", "wait", "process"), unit=" %"),
        "< 1 %")
    row("   + X server (Xvfb)", fmt(get(L, "scenario", "wait", "xserver"), unit=" %"),
        fmt(get(W, "scenario", "wait", "xserver"), unit=" %"), fmt(get(S, "scenario", "wait", "xserver"), unit=" %"))
    row("   + wineserver / other Wine processes", "-",
        fmt(get(W, "scenario", "wait", "wineserver"), unit=" %") + " / " +
        fmt(get(W, "scenario", "wait", "others"), unit=" %"), "-")
    row("   same, from schedstat (all threads, ns)", fmt(get(L, "scenario", "wait", "process_exact"), "{:.3f}", " %"),
        fmt(get(W, "scenario", "wait", "process_exact"), "{:.3f}", " %"), "-")
    row("   Wine, alone on the desktop: process + wineserver", "-",
        fmt(get(W, "alone", "wait", "process"), unit=" %") + " + " + fmt(get(W, "alone", "wait", "wineserver"), unit=" %"),
        "-")
    row("   a spinning wait instead: process + servers",
        fmt(get(L, "lookup", "spin_process_pct"), "{:.0f}", " %") + " + " +
        fmt(get(L, "lookup", "spin_xserver_pct"), "{:.0f}", " %"),
        fmt(get(W, "lookup", "spin_process_pct"), "{:.0f}", " %") + " + " +
        fmt(get(W, "lookup", "spin_wineserver_pct"), "{:.0f}", " %") + " + " +
        fmt(get(W, "lookup", "spin_others_pct"), "{:.0f}", " %"), "-")
    row("4. latency, window appears -> noticed, median", fmt(get(L, "scenario", "latency", "median_ms"), "{:.1f}", " ms"),
        fmt(get(W, "scenario", "latency", "median_ms"), "{:.1f}", " ms"),
        fmt(get(S, "scenario", "latency", "median_ms"), "{:.1f}", " ms"), "< 50 ms")
    row("   max (restarts measured)",
        fmt(get(L, "scenario", "latency", "max_ms"), "{:.1f}", " ms") + f" ({get(L, 'scenario', 'latency', 'samples')})",
        fmt(get(W, "scenario", "latency", "max_ms"), "{:.1f}", " ms") + f" ({get(W, 'scenario', 'latency', 'samples')})",
        fmt(get(S, "scenario", "latency", "max_ms"), "{:.1f}", " ms") + f" ({get(S, 'scenario', 'latency', 'samples')})")
    row("   on Wayland, a native window (fixture compositor): median (max, restarts)",
        fmt(get(L, "wayland_latency", "median_ms"), "{:.1f}", " ms") + " (" +
        fmt(get(L, "wayland_latency", "max_ms"), "{:.1f}", " ms") + f", {get(L, 'wayland_latency', 'samples')})",
        "-", "-")
    idle = r.get("idle_s")
    row(f"5. idle CPU over {idle:.0f} s, the watchdog", fmt(get(L, "scenario", "idle", "process"), "{:.3f}", " %"),
        fmt(get(W, "scenario", "idle", "process"), "{:.3f}", " %"),
        fmt(get(S, "scenario", "idle", "process"), "{:.3f}", " %"))
    row("   same, from schedstat (all threads, ns)", fmt(get(L, "scenario", "idle", "process_exact"), "{:.4f}", " %"),
        fmt(get(W, "scenario", "idle", "process_exact"), "{:.4f}", " %"), "-")
    row("   + X server / wineserver", fmt(get(L, "scenario", "idle", "xserver"), "{:.3f}", " %"),
        fmt(get(W, "scenario", "idle", "xserver"), "{:.3f}", " %") + " / " +
        fmt(get(W, "scenario", "idle", "wineserver"), "{:.3f}", " %"),
        fmt(get(S, "scenario", "idle", "xserver"), "{:.3f}", " %"))
    row("   resident memory (max)", fmt(get(L, "scenario", "idle", "rss_kb"), "{:.0f}", " KiB"),
        fmt(get(W, "scenario", "idle", "rss_kb"), "{:.0f}", " KiB"),
        fmt(get(S, "scenario", "idle", "rss_kb"), "{:.0f}", " KiB") + " (bash)")
    row("6. start to shown window, median (max)",
        fmt(get(L, "start", "median_ms"), "{:.0f}", " ms") + " (" + fmt(get(L, "start", "max_ms"), "{:.0f}") + ")",
        fmt(get(W, "start", "median_ms"), "{:.0f}", " ms") + " (" + fmt(get(W, "start", "max_ms"), "{:.0f}") + ")",
        "-")

    headers = ("Figure", "Tolvane Linux (X11)", "Tolvane Windows (Wine)", "shell watchdog", "goal")
    widths = [max(len(str(x[i])) for x in rows + [headers]) for i in range(5)]
    line = "+".join("-" * (w + 2) for w in widths)
    print()
    print(f"Tolvane performance, {r['machine']}")
    print(line)
    print("|".join(f" {h:<{w}} " for h, w in zip(headers, widths)))
    print(line)
    for x in rows:
        print("|".join(f" {str(v):<{w}} " for v, w in zip(x, widths)))
    print(line)
    for key, name in (("linux", "Linux"), ("windows", "Windows"), ("shell", "shell")):
        for part, value in r.get(key, {}).items():
            if isinstance(value, dict) and value.get("error"):
                print(f"not measured ({name}, {part}): {value['error']}")
            elif part == "error":
                print(f"not measured ({name}): {value}")
    print("CPU: utime+stime from /proc/<pid>/stat over the measured span (10 ms ticks; the shell with its")
    print("children), as a share of one core. Wine: the tolvane.exe process; the prefix's wineserver and its")
    print("other processes apart (spin: Windows = process + wineserver + the process holding the windows).")
    print("Latency: the target's stamp once its window exists -> the line landing in the log (inotify).")
    print(f"Reproduce: {command}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux", required=True, help="the Linux build folder")
    parser.add_argument("--windows", help="the Windows build folder (none: Linux only)")
    parser.add_argument("--quick", action="store_true", help="short durations, for a smoke run")
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--command", default="scripts/bench", help="the command printed to reproduce")
    args = parser.parse_args()

    durations = ({"idle": 8, "rounds": 1, "wait": 3} if args.quick else {"idle": 60, "rounds": 4, "wait": 10})
    linux = os.path.abspath(args.linux)
    windows = os.path.abspath(args.windows) if args.windows else None
    here = os.path.dirname(os.path.abspath(__file__))
    results = {"machine": f"{os.cpu_count()} CPUs, {cpu_model()}", "idle_s": durations["idle"],
               "wait_s": durations["wait"], "quick": args.quick,
               "linux": {}, "windows": {}, "shell": {}}

    def stop_by_signal(signum, frame):
        raise KeyboardInterrupt

    # Also SIGINT: a shell that starts us in the background hands it over ignored.
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, stop_by_signal)

    def attempt(target, key, function):
        try:
            target[key] = function()
        except Exception as error:  # noted in the table as not measured
            target[key] = {"error": str(error)}
            log(f"{key}: {error}")

    try:
        runs = {}
        for name, build in (("linux", linux), ("windows", windows)):
            if build:
                runs[name] = os.path.join(build, "bench-run")
                subprocess.run(["rm", "-rf", runs[name]])
                os.makedirs(runs[name])
        L, W, S = results["linux"], results["windows"], results["shell"]
        starts = 2 if args.quick else 5

        log("Linux: the loader")
        attempt(L, "loader", lambda: linux_loader(linux, args.quick))
        x_linux = Xvfb(runs["linux"])
        log(f"Linux: the lookup on {x_linux.display}")
        attempt(L, "lookup", lambda: linux_lookup(x_linux, linux, args.quick))
        attempt(S, "xdotool", lambda: xdotool_search(x_linux, linux))
        log("Linux: the lookup on Wayland")
        attempt(L, "wayland", lambda: wayland_bench.wayland_lookup(linux, os.path.join(runs["linux"], "wayland"),
                                                                   args.quick))
        log("Linux: the latency of a native Wayland window (about %d s)" % (10 * (2 if args.quick else 5)))
        attempt(L, "wayland_latency", lambda: wayland_bench.wayland_latency(
            linux, os.path.join(runs["linux"], "wayland-latency"), x_linux.env, 2 if args.quick else 5))
        app = os.path.join(runs["linux"], "start")
        os.makedirs(app)
        subprocess.run(["cp", os.path.join(linux, "tolvane"), app], check=True)
        with open(os.path.join(app, "tolvane.ini"), "w", newline="") as f:
            f.write("TITLE=Bench Window 1\r\n")
        log("Linux: start to shown window")
        attempt(L, "start", lambda: start_to_shown(x_linux, linux, app, ["./tolvane"], x_linux.env,
                                                   STARTED.end, starts))

        wine = x_wine = None
        if windows:
            x_wine = Xvfb(runs["windows"])
            wine = Wine(windows, x_wine)
            log(f"Windows: the loader under Wine on {x_wine.display}")
            attempt(W, "loader", lambda: windows_loader(wine, windows, args.quick))
            log("Windows: the lookup under Wine")
            attempt(W, "lookup", lambda: windows_lookup(wine, x_wine, windows, args.quick))
            attempt(W, "host_cycle", lambda: windows_host_cycle(wine, x_wine, windows, args.quick))
            app = os.path.join(runs["windows"], "start")
            os.makedirs(app)
            subprocess.run(["cp", os.path.join(windows, "tolvane.exe"), app], check=True)
            with open(os.path.join(app, "tolvane.ini"), "w", newline="") as f:
                f.write("TITLE=Bench Window 1\r\n")
            log("Windows: start to shown window")
            attempt(W, "start", lambda: start_to_shown(x_wine, linux, app, ["wine", os.path.join(app, "tolvane.exe")],
                                                       wine.env, STARTED.end, starts))

        # The watchdogs at work, side by side, each on a desktop of its own.
        scenarios = []
        work = os.path.join(runs["linux"], "tolvane")
        os.makedirs(work)
        scenarios.append(("linux", LinuxScenario(work, x_linux, durations, linux)))
        work = os.path.join(runs["linux"], "shell")
        os.makedirs(work)
        scenarios.append(("shell", ShellScenario(work, Xvfb(runs["linux"]), durations, linux,
                                                 os.path.join(here, "shell_watchdog.sh"))))
        if windows:
            work = os.path.join(runs["windows"], "tolvane")
            os.makedirs(work)
            scenarios.append(("windows", WineScenario(work, x_wine, durations, windows, wine)))
        span = durations["idle"] + durations["rounds"] * 10 + durations["wait"] + 25
        log(f"the watchdogs at work, side by side (about {span} s)")
        done = {}
        threads = [threading.Thread(target=run_scenario, args=(s, done), daemon=True) for _, s in scenarios]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for key, s in scenarios:
            results[key]["scenario"] = done.get(s.name, {"error": "did not run"})
        if windows:
            # After the others: it shares their Wine server.
            log(f"Windows: the wait alone on the desktop (about {durations['wait'] + 12} s)")
            for pid in pids_with_env("WINEPREFIX", wine.prefix):
                if pid != wine.server.pid:
                    end_pid_if(pid, "win_bench_target")
            work = os.path.join(runs["windows"], "alone")
            os.makedirs(work)
            alone = WineAloneScenario(work, x_wine, durations, windows, wine)
            run_scenario(alone, done)
            W["alone"] = done[alone.name]
    finally:
        STARTED.end_all()

    command = args.command + (" --quick" if args.quick else "")
    report(results, command)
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

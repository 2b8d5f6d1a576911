"""The benchmarks' harness: the processes a run starts (all ended by their
id at the end), readers of /proc, X servers and Wine prefixes of the run's
own, a log watcher that tells when each line landed, Google Benchmark's
JSON, and the register of scenarios that bench/run_bench.py runs.

A scenario is one function, registered with @scenario:

    @scenario("windows", "snapshot", rows=[("cycle from one snapshot", "cycle_ms", "{:.1f}", " ms")])
    def windows_snapshot(run):
        ...                      # run.windows, run.wine, run.x_wine, run.quick, ...
        return {"cycle_ms": 1.5}

It runs when its platform's build is there, its figures land in the
report's JSON under results[platform][key], and each of its rows is one
line of the table, in its platform's column. An exception is reported as
"not measured" with its text; the other scenarios go on. With group="name"
it is one run, taken in turn with the group's other scenarios.
"""
import ctypes
import json
import os
import select
import signal
import subprocess
import sys
import threading
import time

from spread import spread

CLK_TCK = os.sysconf("SC_CLK_TCK")
PAGE_KB = os.sysconf("SC_PAGE_SIZE") // 1024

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


def rss_kb(pid, field="VmRSS"):
    """Resident memory of pid in KiB: now (VmRSS) or at its peak (VmHWM)."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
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


def end_stamped(stamps, program):
    """Ends the processes that wrote "started <pid>" to the file `stamps`
    (programs that a watchdog of ours started) if they still run `program`."""
    try:
        with open(stamps) as f:
            for line in f:
                fields = line.split()
                if fields and fields[0] == "started":
                    end_pid_if(int(fields[1]), program)
    except OSError:
        pass


def app_folder(run, platform, name, exe, settings):
    """A folder of the run with a copy of the program and settings (made anew)."""
    app = os.path.join(run.dirs[platform], name)
    os.makedirs(app, exist_ok=True)  # again for each run of a group
    subprocess.run(["cp", os.path.join(getattr(run, platform), exe), app], check=True)
    with open(os.path.join(app, "tolvane.ini"), "w", newline="") as f:
        f.write(settings)
    return app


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


def key_values(line):
    """The numbers of a line "key=value key=value ..."."""
    return {key: float(value) for key, value in (item.split("=", 1) for item in line.split())}


def floor_bench(command, env):
    """x11_floor_bench or win_floor_bench.exe: the physical floor's figures."""
    out = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=120,
                         stdin=subprocess.DEVNULL)
    if out.returncode != 0 or not out.stdout.strip():
        raise Failure(f"{' '.join(command)} failed: {out.stderr.strip()[-300:]}")
    return key_values(out.stdout.strip().splitlines()[-1])


def win_snapshot_bench(run, args):
    """win_snapshot_bench.exe with args: per part, over its blocks (each a
    run, the parts in turn), the wall time of a cycle (each block's median)
    and the CPU per cycle of the benchmark, of wineserver and of both
    (schedstat), each the median [min-max] of the blocks."""
    proc = STARTED.popen(["wine", os.path.join(run.windows, "win_snapshot_bench.exe")] + args, env=run.wine.env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    sources = {"process": lambda: task_seconds(proc.pid), "wineserver": lambda: task_seconds(run.wine.server.pid)}
    open_blocks, blocks, values = {}, {}, {}
    for line in proc.stdout:
        line = line.strip()
        part, _, edge = line.rpartition("-")
        if edge == "start":
            open_blocks[part] = Sampler(sources)
            open_blocks[part].start()
        elif edge == "end":
            blocks.setdefault(part, []).append(open_blocks.pop(part).stop())
        elif "_block_wall_ms=" in line:
            part, value = line.split("_block_wall_ms=")
            blocks[part][-1]["wall_ms"] = float(value)
        elif "=" in line:
            key, value = line.split("=", 1)
            values[key] = float(value)
    proc.wait(600)
    if proc.returncode != 0 or not blocks:
        raise Failure(f"win_snapshot_bench.exe {' '.join(args)} ended with status {proc.returncode}")
    result = {}
    for part, spans in blocks.items():
        per_block = values[f"{part}_cycles"] / len(spans)
        result[part] = {"wall_ms": spread([s["wall_ms"] for s in spans]),
                        "process_cpu_ms": spread([1e3 * s["process"] / per_block for s in spans]),
                        "wineserver_cpu_ms": spread([1e3 * s["wineserver"] / per_block for s in spans]),
                        "cpu_ms": spread([1e3 * (s["process"] + s["wineserver"]) / per_block for s in spans]),
                        "wall_ms_max": values[f"{part}_wall_ms_max"]}
    return result


def to_ms(run):
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * factor, run["cpu_time"] * factor


def wait_windows(env, title, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return
        time.sleep(0.05)
    raise Failure(f"no window \"{title}\" after {timeout} s")



# --- The register of scenarios ---------------------------------------------------

SCENARIOS = []  # (platform, key, function, rows, group), in the order of registration


def scenario(platform, key, rows=(), group=None):
    """Registers function(run) -> figures for platform ("linux", "windows" or
    "shell"), stored as results[platform][key]; rows: (label, field, pattern,
    unit) lines of the table for it. Scenarios of one group are figures to
    be read side by side: each is one run, and the group runs them in turn,
    run.rounds times, combining each one's runs (bench/spread.py). Without
    a group a scenario runs once and repeats itself as it needs."""
    def register(function):
        SCENARIOS.append((platform, key, function, list(rows), group))
        return function
    return register

"""The watchdogs at work, side by side, each on a desktop of its own: all
watched windows present (idle), then latency rounds, then a wait for a
window that never comes. Tolvane on Linux, under Wine, and a plain shell
watchdog (bench/shell_watchdog.sh).
"""
import os
import signal
import subprocess
import time

from harness import (STARTED, Failure, LogWatch, Sampler, count_of, cpu_seconds, end_stamped, floor_bench, log,
                     rss_kb, task_seconds, wait_windows, winpath)
from spread import combine, spread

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

    def floor_command(self):
        """The floor benchmark of the platform, and its environment."""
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
        """The CPU shares (%) of the watchdog and its servers over `seconds`,
        taken in d["spans"] spans: each share the median [min-max] of the
        spans; and the resident memory at its largest."""
        spans, rss = [], []
        for _ in range(self.d["spans"]):
            sampler = Sampler(self.cpu_sources())
            sampler.start()
            deadline = time.monotonic() + seconds / self.d["spans"]
            while time.monotonic() < deadline:
                rss.append(self.rss())
                time.sleep(min(1.0, max(0.0, deadline - time.monotonic())))
            rss.append(self.rss())
            used = sampler.stop()
            wall = used.pop("wall_s")
            spans.append({name: None if s is None else 100 * s / wall for name, s in used.items()})
        figures = combine(spans)
        figures["wall_s"] = seconds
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
        # The floor on this desktop, before the watchdog starts.
        command, env = self.floor_command()
        self.result["floor"] = combine([floor_bench(command, env) for _ in range(self.d["spans"])])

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
        return spread(samples)

class LinuxScenario(Scenario):
    def __init__(self, workdir, xvfb, durations, build):
        super().__init__("Tolvane Linux", workdir, xvfb, durations)
        self.build = build
        self.target = os.path.join(build, "x11_bench_target")

    def target_command(self, title, extra):
        return " ".join([self.target, "--title", f'"{title}"', "--stamp", self.stamps] + extra)

    def start_holder(self, args):
        return STARTED.popen([self.target] + args, env=self.xvfb.env)

    def floor_command(self):
        return [os.path.join(self.build, "x11_floor_bench"), "20", "100x100"], self.xvfb.env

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
        end_stamped(self.stamps, "x11_bench_target")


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
        end_stamped(self.stamps, "x11_bench_target")


class WineScenario(Scenario):
    def __init__(self, workdir, xvfb, durations, build, wine):
        super().__init__("Tolvane Windows (Wine)", workdir, xvfb, durations)
        self.build, self.wine = build, wine
        self.target = os.path.join(build, "win_bench_target.exe")

    def target_command(self, title, extra):
        return " ".join([f'"{winpath(self.target)}"', "--title", f'"{title}"', "--stamp",
                         f'"{winpath(self.stamps)}"'] + extra)

    def floor_command(self):
        return ["wine", os.path.join(self.build, "win_floor_bench.exe"), "10", "100x100"], self.wine.env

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


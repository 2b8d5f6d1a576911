"""The benchmarks' scenarios, one function each (see bench/harness.py for
how to add one): the loaders, the lookups, a shell's lookups by xdotool,
the start to a shown window; and the watchdogs at work, side by side
(bench/watchdogs.py).
"""
import os
import statistics
import subprocess
import time

import wayland_bench  # beside this file: the Wayland figures
import x11_scale  # and the Linux figures at scale
from harness import (STARTED, Failure, LogWatch, Sampler, app_folder, count_of, cpu_seconds, floor_bench,
                     google_benchmark, key_values, rss_kb, scenario, task_seconds, to_ms, wait_windows,
                     win_snapshot_bench)
from spread import ratio
from watchdogs import PRESENT

def linux_loader(build, quick):
    runs = google_benchmark([os.path.join(build, "load_settings_bench"), "--benchmark_filter=BM_LoadSettings/",
                             f"--benchmark_min_time={0.05 if quick else 0.2}"])
    return {str(lines): runs[f"BM_LoadSettings/{lines}"]["per_line"] * 1e9 for lines in (1000, 16000, 32767)}


def windows_loader(wine, build, quick):
    out = wine.run([os.path.join(build, "load_settings_timing.exe"), "0.1" if quick else "0.3"], timeout=180,
                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    result = {}
    for line in out.stdout.splitlines():
        fields = dict(item.split("=", 1) for item in line.split())
        result[fields["lines"]] = float(fields["ns_per_line"])
    if len(result) != 3:
        raise Failure(f"load_settings_timing.exe printed: {out.stdout!r}")
    return result


def xdotool_search(xvfb, linux, count=100, runs=10):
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
                                     f"--benchmark_min_time={0.1 if quick else 0.3}"], env=xvfb.env)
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
    proc = STARTED.popen(["wine", os.path.join(build, "win_cycle_bench.exe"), "--seconds", "1" if quick else "2"],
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


# --- Start to a shown window ---------------------------------------------------------

def windows_host_cycle(run):
    """One run: the Windows host's cycle of 100 present entries on 100
    windows of another process (one snapshot of the desktop), beside 100
    FindWindowA calls in the same run, and a cycle of 32,767 entries, the
    parts in turn: wall time per cycle (median) and CPU per cycle of the
    process with wineserver (schedstat)."""
    result = win_snapshot_bench(run, ["--cycles", "3" if run.quick else "10", "--blocks", "1"])
    result["wall_ratio"] = ratio(result["findwindow"]["wall_ms"], result["host"]["wall_ms"])
    return result


def start_to_shown(xvfb, linux, appdir, command, env, stop):
    """One run: milliseconds from starting `command` to the mapping of its "Tolvane" window."""
    watch = STARTED.popen([os.path.join(linux, "x11_map_watch"), "Tolvane", "60000"], env=xvfb.env,
                          stdout=subprocess.PIPE, text=True)
    if watch.stdout.readline().strip() != "ready":
        raise Failure("x11_map_watch did not start")
    out = open(os.path.join(appdir, "stdout.txt"), "a")
    t0 = time.time()
    proc = STARTED.popen(command, cwd=appdir, env=env, stdout=out, stderr=out)
    shown = watch.stdout.readline().strip()
    watch.wait(10)
    stop(proc)
    if not shown:
        raise Failure(f"the window of {command[-1]} was not shown")
    return {"ms": int(shown) / 1e3 - t0 * 1e3}



def big_settings_peak(run, platform, exe, env):
    """The peak memory of the program (VmHWM; under Wine its Wine process)
    once it has loaded one title and 256 MiB of comments (32 MiB with
    --quick). The file is read a piece at a time: the peak stays that of a
    small file."""
    mib = 32 if run.quick else 256
    app = os.path.join(run.dirs[platform], "big-settings")
    settings = os.path.join(app, "tolvane.ini")
    if not os.path.exists(settings):  # written for the first run, kept for the others
        app_folder(run, platform, "big-settings", exe, "TITLE=Bench Window 1\r\n")
        STARTED.at_end(lambda: os.path.exists(settings) and os.remove(settings))
        with open(settings, "ab") as f:
            block = (b"; " + b"-" * 60 + b"\r\n") * (1 << 14)  # 1 MiB of 64-byte lines
            for _ in range(mib):
                f.write(block)
    command = start_command(run, platform, app, exe)
    watch = LogWatch(os.path.join(app, "Tolvane.log"))
    proc = STARTED.popen(command, cwd=app, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        watch.wait_for(count_of("Loaded Settings"), 300, '"Loaded Settings"')
        peak = rss_kb(proc.pid, "VmHWM")
    finally:
        STARTED.end(proc)
        watch.stop()
        os.remove(os.path.join(app, "Tolvane.log"))
    if peak is None:
        raise Failure("the program ended before its peak was read")
    return {"peak_mib": peak / 1024, "file_mib": mib}


BIG_SETTINGS_ROW = [("7. peak memory, loading 256 MiB of settings", "peak_mib", "{:.1f}", " MiB")]


def many_rows(count):
    """Settings of `count` titles, the most that List1 takes being 32,767."""
    return "".join(f"TITLE=Watched window {k:05d}\r\n" for k in range(1, count + 1))


# --- Registered, in the order they run ----------------------------------------------
# Scenarios of one group are read side by side and run in turn (A, B, A, B, ...).

@scenario("linux", "loader", group="loader")
def linux_loader_figures(run):
    return linux_loader(run.linux, run.quick)


@scenario("windows", "loader", group="loader")
def windows_loader_figures(run):
    return windows_loader(run.wine, run.windows, run.quick)


@scenario("linux", "lookup", group="cycle")
def linux_lookup_figures(run):
    return linux_lookup(run.x_linux, run.linux, run.quick)


@scenario("linux", "floor", group="cycle")
def linux_floor(run):
    return floor_bench([os.path.join(run.linux, "x11_floor_bench"), "20", "100x100"], run.x_linux.env)


@scenario("shell", "xdotool", group="cycle")
def shell_lookups(run):
    return xdotool_search(run.x_linux, run.linux)


@scenario("windows", "lookup", group="cycle")
def windows_lookup_figures(run):
    return windows_lookup(run.wine, run.x_wine, run.windows, run.quick)


@scenario("windows", "host_cycle", group="cycle")
def windows_host_cycle_figures(run):
    return windows_host_cycle(run)


@scenario("windows", "floor", group="cycle")
def windows_floor(run):
    return floor_bench(["wine", os.path.join(run.windows, "win_floor_bench.exe"), "20", "100x100", "32767x100"],
                       run.wine.env)


@scenario("linux", "lookup_churn", group="lookup_churn", rows=[
    ("2b. cycle right after a rename and a new window", "changed_us", "{:.0f}", " us")])
def linux_lookup_churn(run):
    """x11_lookup_bench: a cycle of 100 lookups after the desktop changed."""
    out = subprocess.run([os.path.join(run.linux, "x11_lookup_bench")], env=run.x_linux.env, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, timeout=240)
    for line in out.stdout.splitlines():
        if "after a rename and a new window" in line:
            return {"changed_us": float(line.split(":")[-1].split()[0])}
    raise Failure(f"x11_lookup_bench printed no churn figure: {out.stdout!r} {out.stderr!r}")


@scenario("linux", "scale")
def linux_scale(run):
    return x11_scale.scale_cycles(run)


@scenario("linux", "program_cycles")
def linux_program_cycles(run):
    return x11_scale.program_cycles(run)


@scenario("linux", "long_captions")
def linux_long_captions(run):
    return x11_scale.long_captions_memory(run)


@scenario("linux", "no_wm", group="no_wm", rows=[
    ("10. no window manager: quiet cycle, 10,000 entries on 10,000 windows (CPU)", "cycle.cycle_cpu_ms", "{:.2f}",
     " ms"),
    ("    its first cycle (the view built)", "cycle.first_cycle_ms", "{:.0f}", " ms"),
    ("    a new window among 10,000 seen by the view (each run the median of 20)", "seen.seen_ms_median", "{:.2f}",
     " ms"),
    ("    the wait beside 1,000 windows: wakes a second (floor: Timer1, 0.1)", "idle_wait.wakes_per_s", "{:.1f}", ""),
    ("    the wait beside 500 new windows a second: share of a core", "churn_wait.core_share_percent", "{:.1f}",
     " %")])
def linux_no_wm(run):
    """bench/x11_wait_figures.sh: the X11 view and the program on an Xvfb of
    its own without a window manager; one line of figures a part."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x11_wait_figures.sh")
    out = subprocess.run(["bash", script, run.linux, "3" if run.quick else "5"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True, timeout=300)
    if out.returncode != 0:
        raise Failure(f"x11_wait_figures.sh: {out.stderr.strip()[-300:]}")
    result = {}
    for line in out.stdout.splitlines():
        part, _, figures = line.partition(" ")
        result[part] = key_values(figures)
    return result


@scenario("linux", "wayland", group="wayland")
def linux_wayland_lookup(run):
    return wayland_bench.wayland_lookup(run.linux, os.path.join(run.dirs["linux"], "wayland"), run.quick)


@scenario("linux", "wayland_latency")
def linux_wayland_latency(run):
    """Its restarts (a tick of 10 s each) are its runs."""
    return wayland_bench.wayland_latency(run.linux, os.path.join(run.dirs["linux"], "wayland-latency"),
                                         run.x_linux.env, run.rounds)


def start_command(run, platform, app, exe):
    return ["./" + exe] if platform == "linux" else ["wine", os.path.join(app, exe)]


def start_figure(run, platform, name, settings):
    exe = "tolvane" if platform == "linux" else "tolvane.exe"
    app = app_folder(run, platform, name, exe, settings)
    xvfb, env = (run.x_linux, run.x_linux.env) if platform == "linux" else (run.x_wine, run.wine.env)
    return start_to_shown(xvfb, run.linux, app, start_command(run, platform, app, exe), env, STARTED.end)


@scenario("linux", "start", group="start")
def linux_start(run):
    return start_figure(run, "linux", "start", "TITLE=Bench Window 1\r\n")


@scenario("windows", "start", group="start")
def windows_start(run):
    return start_figure(run, "windows", "start", "TITLE=Bench Window 1\r\n")


START_MANY_ROW = [("6b. start to shown window, 32,767 rows", "ms", "{:.0f}", " ms")]


@scenario("linux", "start_32767", group="start_32767", rows=START_MANY_ROW)
def linux_start_many(run):
    return start_figure(run, "linux", "start-32767", many_rows(32767))


@scenario("windows", "start_32767", group="start_32767", rows=START_MANY_ROW)
def windows_start_many(run):
    return start_figure(run, "windows", "start-32767", many_rows(32767))


@scenario("linux", "big_settings", group="big_settings", rows=BIG_SETTINGS_ROW)
def linux_big_settings(run):
    return big_settings_peak(run, "linux", "tolvane", run.x_linux.env)


@scenario("windows", "big_settings", group="big_settings", rows=BIG_SETTINGS_ROW)
def windows_big_settings(run):
    return big_settings_peak(run, "windows", "tolvane.exe", run.wine.env)

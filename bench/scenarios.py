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
from harness import (STARTED, Failure, LogWatch, Sampler, app_folder, count_of, cpu_seconds, google_benchmark, rss_kb,
                     scenario, task_seconds, to_ms, wait_windows, win_snapshot_bench)
from watchdogs import PRESENT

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


# --- Start to a shown window ---------------------------------------------------------

def windows_host_cycle(run):
    """The Windows host's cycle of 100 present entries on 100 windows of
    another process (one snapshot of the desktop), beside 100 FindWindowA
    calls in the same run, and a cycle of 32,767 entries: wall time per
    cycle (median, max) and CPU per cycle of the process plus wineserver
    (schedstat), summed over win_snapshot_bench's marked blocks."""
    result = win_snapshot_bench(run, ["--cycles", "3" if run.quick else "10"])
    result["wall_ratio"] = result["findwindow"]["wall_ms"] / result["host"]["wall_ms"]
    return result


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



def big_settings_peak(run, platform, exe, env):
    """The peak memory of the program (VmHWM; under Wine its Wine process)
    once it has loaded one title and 256 MiB of comments (32 MiB with
    --quick). The file is read a piece at a time: the peak stays that of a
    small file."""
    app = app_folder(run, platform, "big-settings", exe, "TITLE=Bench Window 1\r\n")
    settings = os.path.join(app, "tolvane.ini")
    mib = 32 if run.quick else 256
    with open(settings, "ab") as f:
        block = (b"; " + b"-" * 60 + b"\r\n") * (1 << 14)  # 1 MiB of 64-byte lines
        for _ in range(mib):
            f.write(block)
    command = ["./tolvane"] if platform == "linux" else ["wine", os.path.join(app, exe)]
    watch = LogWatch(os.path.join(app, "Tolvane.log"))
    proc = STARTED.popen(command, cwd=app, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        watch.wait_for(count_of("Loaded Settings"), 300, '"Loaded Settings"')
        peak = rss_kb(proc.pid, "VmHWM")
    finally:
        STARTED.end(proc)
        watch.stop()
        os.remove(settings)
    if peak is None:
        raise Failure("the program ended before its peak was read")
    return {"peak_mib": peak / 1024, "file_mib": mib}


BIG_SETTINGS_ROW = [("7. peak memory, loading 256 MiB of settings", "peak_mib", "{:.1f}", " MiB")]


def many_rows(count):
    """Settings of `count` titles, the most that List1 takes being 32,767."""
    return "".join(f"TITLE=Watched window {k:05d}\r\n" for k in range(1, count + 1))


# --- Registered, in the order they run ----------------------------------------------

@scenario("linux", "loader")
def linux_loader_figures(run):
    return linux_loader(run.linux, run.quick)


@scenario("linux", "lookup")
def linux_lookup_figures(run):
    return linux_lookup(run.x_linux, run.linux, run.quick)


@scenario("linux", "lookup_churn", rows=[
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


@scenario("shell", "xdotool")
def shell_lookups(run):
    return xdotool_search(run.x_linux, run.linux)


@scenario("linux", "wayland")
def linux_wayland_lookup(run):
    return wayland_bench.wayland_lookup(run.linux, os.path.join(run.dirs["linux"], "wayland"), run.quick)


@scenario("linux", "wayland_latency")
def linux_wayland_latency(run):
    return wayland_bench.wayland_latency(run.linux, os.path.join(run.dirs["linux"], "wayland-latency"),
                                         run.x_linux.env, 2 if run.quick else 5)


@scenario("linux", "start")
def linux_start(run):
    app = app_folder(run, "linux", "start", "tolvane", "TITLE=Bench Window 1\r\n")
    return start_to_shown(run.x_linux, run.linux, app, ["./tolvane"], run.x_linux.env, STARTED.end, run.starts)


@scenario("linux", "start_32767", rows=[("6b. start to shown window, 32,767 rows", "median_ms", "{:.0f}", " ms")])
def linux_start_many(run):
    app = app_folder(run, "linux", "start-32767", "tolvane", many_rows(32767))
    return start_to_shown(run.x_linux, run.linux, app, ["./tolvane"], run.x_linux.env, STARTED.end, 3)


@scenario("linux", "big_settings", rows=BIG_SETTINGS_ROW)
def linux_big_settings(run):
    return big_settings_peak(run, "linux", "tolvane", run.x_linux.env)


@scenario("windows", "loader")
def windows_loader_figures(run):
    return windows_loader(run.wine, run.windows, run.quick)


@scenario("windows", "lookup")
def windows_lookup_figures(run):
    return windows_lookup(run.wine, run.x_wine, run.windows, run.quick)


@scenario("windows", "host_cycle")
def windows_host_cycle_figures(run):
    return windows_host_cycle(run)


@scenario("windows", "start")
def windows_start(run):
    app = app_folder(run, "windows", "start", "tolvane.exe", "TITLE=Bench Window 1\r\n")
    return start_to_shown(run.x_wine, run.linux, app, ["wine", os.path.join(app, "tolvane.exe")], run.wine.env,
                          STARTED.end, run.starts)


@scenario("windows", "start_32767", rows=[("6b. start to shown window, 32,767 rows", "median_ms", "{:.0f}", " ms")])
def windows_start_many(run):
    app = app_folder(run, "windows", "start-32767", "tolvane.exe", many_rows(32767))
    return start_to_shown(run.x_wine, run.linux, app, ["wine", os.path.join(app, "tolvane.exe")], run.wine.env,
                          STARTED.end, 3)


@scenario("windows", "big_settings", rows=BIG_SETTINGS_ROW)
def windows_big_settings(run):
    return big_settings_peak(run, "windows", "tolvane.exe", run.wine.env)

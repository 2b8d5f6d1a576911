#!/usr/bin/env python3
"""Figures of tolvane.exe under Wine while it waits for a restarted program,
with 100 other windows on the desktop. Not a test: it prints figures.

  - CPU of tolvane.exe and of the prefix's wineserver over a 10 s wait for a
    window that never comes (utime + stime from /proc, as a share of a core);
  - latency from a window's appearance (the target's stamp) to the moment its
    "Restarted" line lands in Tolvane.log (the log polled every 2 ms).

  tests/e2e/win32/fixture_setup.sh build/windows build/windows/e2e
  tests/e2e/win32/measure_wait.py build/windows build/windows/e2e [EXE]
  tests/e2e/win32/fixture_cleanup.sh build/windows/e2e

EXE: measure another tolvane.exe instead of the build's (to compare two).
Everything it starts is ended by its id when it is done.
"""
import os
import shutil
import statistics
import subprocess
import sys
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
PRESENT = "Bench Window "
NEVER = "Never Shown"
LATENCY = "Latency "
LATENCY_ENTRIES, CYCLES = 5, 3

build, state = (os.path.abspath(a) for a in sys.argv[1:3])
exe = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else os.path.join(build, "tolvane.exe")
env = dict(os.environ)
with open(os.path.join(state, "env.sh")) as f:
    for line in f:
        if line.startswith("export "):
            key, value = line[len("export "):].strip().split("=", 1)
            env[key] = value.strip('"')
work = os.path.join(state, "measure_wait")
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
target = os.path.join(build, "win_target.exe")
started_wine = []  # the wine commands started here
starts_files = []  # where every target started here wrote its process id


def winpath(path):
    return "Z:" + path.replace("/", "\\")


def wine(args, out):
    proc = subprocess.Popen(["wine"] + args, env=env, stdout=open(out, "a"), stderr=subprocess.STDOUT)
    started_wine.append(proc)
    return proc


def probe(*args):
    return subprocess.run(["wine", os.path.join(build, "win_probe.exe")] + list(args), env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).returncode


def records(path, what):
    try:
        with open(path) as f:
            return [int(line.split()[1]) for line in f if line.startswith(what + " ")]
    except OSError:
        return []


def wait_until(predicate, seconds, what):
    end = time.monotonic() + seconds
    while not predicate():
        if time.monotonic() > end:
            raise SystemExit(f"waited {seconds} s in vain for {what}")
        time.sleep(0.05)


def log_lines(folder):
    try:
        with open(os.path.join(folder, "Tolvane.log"), newline="") as f:
            return [line[12:].rstrip("\r\n") for line in f]
    except OSError:
        return []


def cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def wineserver_pid():
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if not f.read().startswith("wineserver"):
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if f"WINEPREFIX={env['WINEPREFIX']}".encode() in f.read().split(b"\0"):
                    return int(pid)
        except OSError:
            pass
    raise SystemExit("no wineserver for the prefix")


def command(title, *extra):
    starts = os.path.join(work, title.replace(" ", "_") + ".starts")
    starts_files.append(starts)
    return f'"{winpath(target)}" --title "{title}" --starts "{winpath(starts)}" ' + " ".join(extra), starts


def start_tolvane(name, entries):
    folder = os.path.join(work, name)
    os.makedirs(folder)
    shutil.copy(exe, os.path.join(folder, "tolvane.exe"))
    lines = []
    for k in range(1, 101):
        lines += [f"TITLE={PRESENT}{k}", "PROGRAM=" + command(f"{PRESENT}{k}")[0]]
    for title, program in entries:
        lines += [f"TITLE={title}", "PROGRAM=" + program]
    with open(os.path.join(folder, "tolvane.ini"), "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    proc = wine([os.path.join(folder, "tolvane.exe")], os.path.join(folder, "wine.out"))
    return folder, proc


def close_tolvane(proc):
    probe("close")
    proc.wait(30)


def main():
    holder = os.path.join(work, "holder.starts")
    starts_files.append(holder)
    wine([target, "--title", PRESENT, "--count", "100", "--starts", winpath(holder)], os.path.join(work, "targets.out"))
    wait_until(lambda: records(holder, "shown"), 60, "the 100 windows")
    server = wineserver_pid()

    # A wait that never ends.
    program, _ = command(NEVER, "--never")
    folder, proc = start_tolvane("wait", [(NEVER, program)])
    wait_until(lambda: f"Restarting {NEVER}" in log_lines(folder), 60, f'"Restarting {NEVER}"')
    time.sleep(1)
    t0, a0, s0 = time.monotonic(), cpu(proc.pid), cpu(server)
    time.sleep(10)
    wall = time.monotonic() - t0
    process_pct, server_pct = 100 * (cpu(proc.pid) - a0) / wall, 100 * (cpu(server) - s0) / wall
    close_tolvane(proc)
    print(f"10 s wait among 100 windows: tolvane.exe {process_pct:.2f} % + wineserver {server_pct:.2f} % of a core")

    # Windows that appear 200 ms after their program starts, closed again
    # before the next tick, so that every tick restarts them.
    entries, stamps = [], {}
    for k in range(1, LATENCY_ENTRIES + 1):
        program, starts = command(f"{LATENCY}{k}", "--delay 200 --close-after 3000")
        entries.append((f"{LATENCY}{k}", program))
        stamps[f"{LATENCY}{k}"] = starts
    folder, proc = start_tolvane("latency", entries)
    seen = {}
    wanted = LATENCY_ENTRIES * CYCLES
    end = time.monotonic() + CYCLES * 10 + 40
    counted = 0
    while sum(len(v) for v in seen.values()) < wanted:
        if time.monotonic() > end:
            raise SystemExit("the latency rounds did not end")
        lines = log_lines(folder)
        now = time.time() * 1000
        for line in lines[counted:]:
            if line.startswith(f"Restarted {LATENCY}"):
                seen.setdefault(line[len("Restarted "):], []).append(now)
        counted = len(lines)
        time.sleep(0.002)
    close_tolvane(proc)
    samples = []
    for title, times in seen.items():
        samples += [noticed - shown for shown, noticed in zip(records(stamps[title], "shown"), times)]
    print(f"latency, window shown -> \"Restarted\" logged: median {statistics.median(samples):.1f} ms, "
          f"min {min(samples):.1f}, max {max(samples):.1f} ({len(samples)} samples)")


try:
    main()
finally:
    for path in starts_files:
        for pid in records(path, "start"):
            probe("kill", str(pid), "win_target.exe")
    for proc in started_wine:
        if proc.poll() is None:
            proc.terminate()
            proc.wait(10)

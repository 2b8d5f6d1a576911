"""The Wayland figure of the performance report: one cycle of 100 entries on
100 native toplevel windows, read through the Wayland window list from the
test fixture compositor (tests/wayland/toplevel_list_fixture.c), which
lists the windows "Bench Window 1" to "Bench Window 100".

    wayland_lookup(linux_build, workdir, quick) -> {"cycle_ms", "open_and_first_cycle_ms"}

Self-contained: it starts the fixture, runs wayland_cycle_bench against it
and ends the fixture by its pid, however it returns. Run alone:
    python3 bench/wayland_bench.py BUILD_DIR [--quick]
"""
import json
import os
import shutil
import subprocess
import sys
import time

WINDOWS = 100


def _wait_for(path, text, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(path) as f:
                if text in f.read():
                    return
        except FileNotFoundError:
            pass
        time.sleep(0.05)
    raise RuntimeError(f"the fixture compositor did not say {text!r} within {timeout} s (see {path})")


def _milliseconds(run):
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * factor


def wayland_lookup(linux, workdir, quick):
    shutil.rmtree(workdir, ignore_errors=True)
    run_dir = os.path.join(workdir, "run")
    os.makedirs(run_dir, mode=0o700)
    control = os.path.join(workdir, "fixture.ctl")
    os.mkfifo(control)
    socket = os.path.join(run_dir, "bench-wayland")
    log_path = os.path.join(workdir, "fixture.log")
    with open(log_path, "w") as log:
        fixture = subprocess.Popen([os.path.join(linux, "toplevel_list_fixture"), socket, control],
                                   stdout=log, stderr=subprocess.STDOUT)
    try:
        _wait_for(log_path, "ready", 10)
        # Opened for reading and writing, as the fixture does: never blocks.
        fd = os.open(control, os.O_RDWR)
        try:
            for k in range(1, WINDOWS + 1):
                os.write(fd, f"add w{k} Bench Window {k}\n".encode())
        finally:
            os.close(fd)
        _wait_for(log_path, f"  w{WINDOWS} Bench Window {WINDOWS}\n", 10)
        env = dict(os.environ, WAYLAND_DISPLAY=socket)
        out = subprocess.run([os.path.join(linux, "wayland_cycle_bench"), "--benchmark_format=json",
                              f"--benchmark_min_time={0.1 if quick else 0.5}"],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=240)
        if out.returncode != 0:
            raise RuntimeError(f"wayland_cycle_bench failed: {out.stderr.strip()}")
        runs = {run["name"]: run for run in json.loads(out.stdout)["benchmarks"]}
        for run in runs.values():
            if run.get("error_occurred"):
                raise RuntimeError(f"{run['name']}: {run.get('error_message')}")
        return {"cycle_ms": _milliseconds(runs["BM_Cycle"]),
                "open_and_first_cycle_ms": _milliseconds(runs["BM_OpenAndFirstCycle"])}
    finally:
        fixture.terminate()
        try:
            fixture.wait(timeout=5)
        except subprocess.TimeoutExpired:
            fixture.kill()
            fixture.wait()


if __name__ == "__main__":
    build = os.path.abspath(sys.argv[1])
    print(json.dumps(wayland_lookup(build, os.path.join(build, "bench-run", "wayland"), "--quick" in sys.argv)))

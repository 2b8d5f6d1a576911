"""The Wayland figures of the performance report, on the test fixture
compositor (tests/wayland/toplevel_list_fixture.c), whose toplevel list
holds the windows that its control pipe names:

    wayland_lookup(linux_build, workdir, quick)
        one cycle of 1,000 entries on 1,000 native windows, through the Wayland
        window list: {"cycle_ms", "open_and_first_cycle_ms"}
    wayland_latency(linux_build, workdir, x_env, rounds)
        the real program (its own window on the X server of x_env) waiting
        for a native window that its started program makes appear: from
        the moment the compositor has sent the window to the moment the
        "Restarted " line is in the log, each restart a run: a spread (spread.py)

Self-contained: each starts the fixture (and the program) itself and ends
them by pid, however it returns. Run alone (an Xvfb of its own):
    python3 bench/wayland_bench.py BUILD_DIR [--quick]
"""
import json
import os
import shutil
import subprocess
import sys
import time

from spread import spread

WINDOWS = 1000


def _wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.001)
    raise RuntimeError(f"{what} within {timeout} s")


def _read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def _end(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Fixture:
    """The fixture compositor in workdir; say() sends it commands."""

    def __init__(self, linux, workdir):
        shutil.rmtree(workdir, ignore_errors=True)
        run_dir = os.path.join(workdir, "run")
        os.makedirs(run_dir, mode=0o700)
        self.control = os.path.join(workdir, "fixture.ctl")
        os.mkfifo(self.control)
        self.socket = os.path.join(run_dir, "bench-wayland")
        self.log = os.path.join(workdir, "fixture.log")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen([os.path.join(linux, "toplevel_list_fixture"), self.socket, self.control],
                                         stdout=log, stderr=subprocess.STDOUT)
        try:
            _wait_until(lambda: "ready" in _read(self.log), 10, "the fixture compositor did not start")
            # Open for reading and writing, as the fixture holds it: never blocks.
            self.fd = os.open(self.control, os.O_RDWR)
        except Exception:
            _end(self.proc)
            raise

    def say(self, *lines):
        os.write(self.fd, "".join(line + "\n" for line in lines).encode())

    def stamps(self):
        """The wall clock of each change, in the order they were sent."""
        return [float(line.split()[1]) for line in _read(self.log).splitlines() if line.startswith("windows: ")]

    def close(self):
        os.close(self.fd)
        _end(self.proc)


def wayland_lookup(linux, workdir, quick):
    fixture = Fixture(linux, workdir)
    try:
        fixture.say(f"many {WINDOWS} Bench Window")
        _wait_until(lambda: len(fixture.stamps()) == 1, 10, "the fixture did not list the windows")
        env = dict(os.environ, WAYLAND_DISPLAY=fixture.socket)
        out = subprocess.run([os.path.join(linux, "wayland_cycle_bench"), "--benchmark_format=json",
                              f"--benchmark_min_time={0.1 if quick else 0.5}"],
                             env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=240)
        if out.returncode != 0:
            raise RuntimeError(f"wayland_cycle_bench failed: {out.stderr.strip()}")
        runs = {run["name"]: run for run in json.loads(out.stdout)["benchmarks"]}
        for run in runs.values():
            if run.get("error_occurred"):
                raise RuntimeError(f"{run['name']}: {run.get('error_message')}")

        def ms(run):
            return run["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]

        return {"cycle_ms": ms(runs["BM_Cycle"]), "open_and_first_cycle_ms": ms(runs["BM_OpenAndFirstCycle"])}
    finally:
        fixture.close()


def wayland_latency(linux, workdir, x_env, rounds):
    fixture = Fixture(linux, workdir)
    app = os.path.join(workdir, "app")
    os.makedirs(app)
    shutil.copy(os.path.join(linux, "tolvane"), app)
    starts = os.path.join(workdir, "program.starts")
    # The started program: after 0.3 s it has the fixture show its window.
    program = (f"sh -c 'echo $$ >>{starts}; sleep 0.3; "
               f"echo \"add w$$ Bench Native\" >{fixture.control}; exec sleep 3600'")
    with open(os.path.join(app, "tolvane.ini"), "w", newline="") as f:
        f.write(f"TITLE=Bench Native\r\nPROGRAM={program}\r\n")
    log = os.path.join(app, "Tolvane.log")

    def restarted():
        return _read(log).count("-> Restarted Bench Native")

    env = dict(x_env, WAYLAND_DISPLAY=fixture.socket)
    with open(os.path.join(workdir, "tolvane.err"), "w") as err:
        tolvane = subprocess.Popen(["./tolvane"], cwd=app, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=err)
    samples = []
    try:
        for k in range(1, rounds + 1):
            # A tick every 10 s restarts the missing window.
            _wait_until(lambda: restarted() >= k, 30, "no \"Restarted Bench Native\"")
            seen = time.time()
            samples.append((seen - fixture.stamps()[-1]) * 1e3)
            fixture.say(f"close w{_read(starts).split()[-1]}")
        return spread(samples)
    finally:
        _end(tolvane)
        for pid in _read(starts).split():
            try:
                os.kill(int(pid), 15)
            except ProcessLookupError:
                pass
        fixture.close()


if __name__ == "__main__":
    build = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv
    here = os.path.dirname(os.path.abspath(__file__))
    number, xvfb = subprocess.run([os.path.join(here, "..", "scripts", "start-xvfb")], check=True,
                                  stdout=subprocess.PIPE, text=True).stdout.split()
    try:
        work = os.path.join(build, "bench-run", "wayland")
        print(json.dumps({"lookup": wayland_lookup(build, os.path.join(work, "lookup"), quick),
                          "latency": wayland_latency(build, os.path.join(work, "latency"),
                                                     dict(os.environ, DISPLAY=f":{number}"), 2 if quick else 5)}))
    finally:
        os.kill(int(xvfb), 15)

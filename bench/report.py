"""The performance report: one table of every figure, side by side."""
import platform

import x11_scale
from harness import SCENARIOS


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
        fmt(get(W, "host_cycle", "host", "wall_ms"), "{:.2f}", " ms"), fmt(get(S, "xdotool", "cycle_ms"), "{:.0f}", " ms"),
        "X11 < 20 ms")
    cpu_ms = (lambda part: fmt(total(get(W, "host_cycle", part) or {}, "process_cpu_ms", "wineserver_cpu_ms"),
                               "{:.1f}", " ms CPU"))
    row("   Wine: the host's cycle (one snapshot), CPU + wineserver", "-", cpu_ms("host"), "-", "<= 20 ms CPU")
    row("   Wine: 100 FindWindowA calls, same run", "-",
        fmt(get(W, "host_cycle", "findwindow", "wall_ms"), "{:.1f}", " ms") + "; " + cpu_ms("findwindow") +
        " (" + fmt(get(W, "host_cycle", "wall_ratio"), "{:.0f}", "x the wall") + ")", "-", ">= 20x")
    row("   Wine: the host's cycle of 32,767 entries, median (max)", "-",
        fmt(get(W, "host_cycle", "large", "wall_ms"), "{:.1f}", " ms") + " (" +
        fmt(get(W, "host_cycle", "large", "wall_ms_max"), "{:.1f}", " ms") + ")", "-", "<= 100 ms")
    row("   first cycle (view built from nothing)", fmt(get(L, "lookup", "first_cycle_ms"), "{:.2f}", " ms"), "-", "-")
    row("   on Wayland, 1,000 entries on 1,000 native windows (fixture compositor)", fmt(get(L, "wayland", "cycle_ms"), "{:.3f}", " ms") +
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

    goals = {"32767x1000": "X11 <= 10 ms CPU", "10000x10000": "X11 <= 5 ms CPU"}
    for k, (entries, windows) in enumerate(x11_scale.SIZES):
        size = x11_scale.size_key(entries, windows)
        program = get(L, "program_cycles", size, "cpu_ms_per_cycle")
        row(f"{'7.' if k == 0 else '  '} cycle CPU, {entries:,} {'entry' if entries == 1 else 'entries'} on "
            f"{windows:,} windows",
            fmt(get(L, "scale", size, "tolvane", "cycle_cpu_ms"), "{:.3f}", " ms") +
            ("" if program is None else "; the program " + fmt(program, "{:.2f}", " ms")), "-",
            "python3-xlib " + fmt(get(L, "scale", size, "python", "cycle_cpu_ms"), "{:.1f}", " ms") + "; xdotool " +
            fmt(get(L, "scale", size, "xdotool_cpu_ms"), "{:,.0f}", " ms"), goals.get(size, ""))
    row("8. resident memory beside 100 captions of 256 KiB (peak)",
        fmt(get(L, "long_captions", "long", "rss_kb"), "{:.0f}", " KiB") + " (" +
        fmt(get(L, "long_captions", "long", "peak_kb"), "{:.0f}", " KiB") + "); beside ordinary captions " +
        fmt(get(L, "long_captions", "short", "rss_kb"), "{:.0f}", " KiB"), "-", "-", "X11 <= 20 MB")

    # The rows that registered scenarios bring, each in its platform's column.
    # A label that two platforms share is one row.
    columns = {"linux": 0, "windows": 1, "shell": 2}
    extra_rows = {}
    for platform, key, _, extra in SCENARIOS:
        for label, field, pattern, unit in extra:
            cells = extra_rows.setdefault(label, ["-", "-", "-"])
            cells[columns[platform]] = fmt(get(r.get(platform, {}), key, field), pattern, unit)
    for label, cells in extra_rows.items():
        row(label, *cells)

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
    print("Latency: the target's stamp once its window exists (Wine: just before it makes it) -> the line")
    print("landing in the log (inotify).")
    print("7.: the X11 view's cycle (x11_scale_bench, this thread's CPU) and the program's (schedstat per tick),")
    print("beside a python3-xlib script and an xdotool loop (timed on a sample of searches) on the same desktop.")
    print(f"Reproduce: {command}")


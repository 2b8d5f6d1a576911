"""The performance report: one table of every figure, side by side, each
the median [min-max] of its runs, with the physical floor beside the
cycles and the latencies and the machine's load in the header."""
import platform

import x11_scale
from harness import SCENARIOS
from spread import describe_load, is_spread, ratio


def fmt(value, pattern="{:.2f}", unit=""):
    """A number, or a spread as "median [min-max]", with its unit."""
    if value is None:
        return "n/a"
    if is_spread(value):
        return (f"{pattern.format(value['median'])} [{pattern.format(value['min'])}\u2013"
                f"{pattern.format(value['max'])}]{unit}")
    return pattern.format(value) + unit


def cpu_model():
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                return line.split(":", 1)[1].strip()
    return platform.processor() or "unknown"


def get(d, *path):
    for p in path:
        if not isinstance(d, dict) or d.get(p) is None:
            return None
        d = d[p]
    return d


def report(r, command, markdown=False):
    """Prints the table of the results r; markdown=True: as a Markdown table,
    for docs/performance.md."""
    L, W, S = r.get("linux", {}), r.get("windows", {}), r.get("shell", {})
    rows = []

    def row(label, linux, windows, shell, goal=""):
        rows.append((label, linux, windows, shell, goal))

    def each(*path, pattern="{:.2f}", unit=""):
        """The cells of one figure in the three columns; schedstat's are the
        watchdog's own, which the shell's children are not part of."""
        return [fmt(get(d, *path), pattern, unit) for d in (L, W)] + [
            "-" if "process_exact" in path else fmt(get(S, *path), pattern, unit)]

    def times(a, b, scale=1.0):
        """a / b (medians), each b unit `scale` of a's."""
        value = ratio(a, b)
        value = None if value is None else value / scale
        return "n/a" if value is None else f"{value:,.0f}x" if value >= 10 else f"{value:.1f}x"

    for lines in ("1000", "16000", "32767"):
        row(f"1. loader, per line at {int(lines):,} lines", fmt(get(L, "loader", lines), "{:.0f}", " ns"),
            fmt(get(W, "loader", lines), "{:.0f}", " ns"), "-")

    linux_cycle, wine_cycle = get(L, "lookup", "cycle_ms"), get(W, "host_cycle", "host", "wall_ms")
    shell_cycle = get(S, "xdotool", "cycle_ms")
    linux_floor, wine_floor = get(L, "floor", "cycle_us_100x100"), get(W, "floor", "cycle_us_100x100")
    row("2. cycle, 100 entries on 100 windows (wall)", fmt(linux_cycle, "{:.3f}", " ms"),
        fmt(wine_cycle, "{:.2f}", " ms"), fmt(shell_cycle, "{:.0f}", " ms"), "X11 < 20 ms")
    row("   floor: a timer wake + 100 probes", fmt(linux_floor, "{:.1f}", " us"), fmt(wine_floor, "{:.1f}", " us"),
        "as Linux")
    row("   cycle / floor (medians)", times(linux_cycle, linux_floor, 1e-3), times(wine_cycle, wine_floor, 1e-3),
        times(shell_cycle, linux_floor, 1e-3))
    row("   Wine: the host's cycle (one snapshot), CPU with wineserver", "-",
        fmt(get(W, "host_cycle", "host", "cpu_ms"), "{:.1f}", " ms"), "-", "<= 20 ms CPU")
    row("   Wine: 100 FindWindowA calls in turn with it, wall; CPU with wineserver", "-",
        fmt(get(W, "host_cycle", "findwindow", "wall_ms"), "{:.1f}", " ms") + "; " +
        fmt(get(W, "host_cycle", "findwindow", "cpu_ms"), "{:.1f}", " ms"), "-")
    row("   Wine: FindWindowA / the host's cycle, wall (per run)", "-",
        fmt(get(W, "host_cycle", "wall_ratio"), "{:.0f}", "x"), "-", ">= 20x")
    large, large_floor = get(W, "host_cycle", "large", "wall_ms"), get(W, "floor", "cycle_us_32767x100")
    row("   Wine: the host's cycle of 32,767 entries (wall)", "-", fmt(large, "{:.1f}", " ms"), "-", "<= 100 ms")
    row("   floor: a timer wake + 32,767 probes; cycle / floor", "-",
        fmt(large_floor, "{:.0f}", " us") + "; " + times(large, large_floor, 1e-3),
        "-")
    row("   first cycle (view built from nothing)", fmt(get(L, "lookup", "first_cycle_ms"), "{:.2f}", " ms"), "-", "-")
    row("   on Wayland, 1,000 entries on 1,000 native windows (fixture compositor)",
        fmt(get(L, "wayland", "cycle_ms"), "{:.3f}", " ms") + "; connect + first " +
        fmt(get(L, "wayland", "open_and_first_cycle_ms"), "{:.2f}", " ms"), "-", "-")
    row("   one lookup by xdotool search --name", "-", "-", fmt(get(S, "xdotool", "one_ms"), "{:.1f}", " ms"))

    row("3. CPU in a wait for a window that never comes (% of a core)", *each("scenario", "wait", "process_exact",
                                                                               pattern="{:.3f}", unit=" %"), "< 1 %")
    row("   the same from /proc/<pid>/stat (10 ms ticks; shell with children)",
        *each("scenario", "wait", "process", unit=" %"))
    row("   + X server (Xvfb)", *each("scenario", "wait", "xserver", unit=" %"))
    row("   + wineserver / other Wine processes", "-",
        fmt(get(W, "scenario", "wait", "wineserver"), unit=" %") + " / " +
        fmt(get(W, "scenario", "wait", "others"), unit=" %"), "-")
    row("   Wine, alone on the desktop: process + wineserver", "-",
        fmt(get(W, "alone", "wait", "process_exact"), "{:.3f}", " %") + " + " +
        fmt(get(W, "alone", "wait", "wineserver"), unit=" %"), "-")
    row("   a spinning wait instead: process + servers",
        fmt(get(L, "lookup", "spin_process_pct"), "{:.0f}", " %") + " + " +
        fmt(get(L, "lookup", "spin_xserver_pct"), "{:.0f}", " %"),
        fmt(get(W, "lookup", "spin_process_pct"), "{:.0f}", " %") + " + " +
        fmt(get(W, "lookup", "spin_wineserver_pct"), "{:.0f}", " %") + " + " +
        fmt(get(W, "lookup", "spin_others_pct"), "{:.0f}", " %"), "-")

    latency = [get(d, "scenario", "latency") for d in (L, W, S)]
    events = [get(d, "scenario", "floor", "event_ms") for d in (L, W, S)]
    row("4. latency, window appears -> noticed (restarts)",
        *[fmt(x, "{:.1f}", " ms") + (f" ({x['runs']})" if x else "") for x in latency], "median < 50 ms")
    row("   floor on the same desktop: one event's delivery (X: MapNotify; Wine: a creation event)",
        fmt(events[0], "{:.3f}", " ms"), fmt(events[1], "{:.2f}", " ms"), fmt(events[2], "{:.3f}", " ms"))
    row("   latency / floor (medians)", *[times(x, e) for x, e in zip(latency, events)])
    wayland = get(L, "wayland_latency")
    row("   on Wayland, a native window (fixture compositor), restarts",
        fmt(wayland, "{:.1f}", " ms") + (f" ({wayland['runs']})" if wayland else ""), "-", "-")

    idle = r.get("idle_s")
    row(f"5. idle CPU over {idle:.0f} s, the watchdog", *each("scenario", "idle", "process_exact", pattern="{:.4f}",
                                                               unit=" %"))
    row("   the same from /proc/<pid>/stat", *each("scenario", "idle", "process", pattern="{:.3f}", unit=" %"))
    row("   + X server / wineserver", fmt(get(L, "scenario", "idle", "xserver"), "{:.3f}", " %"),
        fmt(get(W, "scenario", "idle", "xserver"), "{:.3f}", " %") + " / " +
        fmt(get(W, "scenario", "idle", "wineserver"), "{:.3f}", " %"),
        fmt(get(S, "scenario", "idle", "xserver"), "{:.3f}", " %"))
    row("   floor: a timer wake + 100 probes every 10 s",
        *[fmt(None if f is None else f["median"] * 1e-5, "{:.5f}", " %") for f in (linux_floor, wine_floor)], "-")
    row("   resident memory (largest)", fmt(get(L, "scenario", "idle", "rss_kb"), "{:.0f}", " KiB"),
        fmt(get(W, "scenario", "idle", "rss_kb"), "{:.0f}", " KiB"),
        fmt(get(S, "scenario", "idle", "rss_kb"), "{:.0f}", " KiB") + " (bash)")
    row("6. start to shown window", fmt(get(L, "start", "ms"), "{:.0f}", " ms"),
        fmt(get(W, "start", "ms"), "{:.0f}", " ms"), "-")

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
        row("     floor (a timer wake + a probe per entry); view / floor",
            fmt(get(L, "scale", size, "floor_us"), "{:.1f}", " us") + "; " +
            fmt(get(L, "scale", size, "floor_ratio"), "{:.1f}", "x"), "-", "-")
    row("8. resident memory beside 100 captions of 256 KiB (peak)",
        fmt(get(L, "long_captions", "long", "rss_kb"), "{:.0f}", " KiB") + " (" +
        fmt(get(L, "long_captions", "long", "peak_kb"), "{:.0f}", " KiB") + "); beside ordinary captions " +
        fmt(get(L, "long_captions", "short", "rss_kb"), "{:.0f}", " KiB"), "-", "-", "X11 <= 20 MB")

    seen, event = get(L, "no_wm", "seen", "seen_ms_median"), get(L, "scale", "10000x10000", "event_floor_ms")
    row("10b. floor of 10.'s seen: one event's delivery among 10,000 windows; seen / floor",
        fmt(event, "{:.3f}", " ms") + "; " + times(seen, event), "-", "-")

    # The rows that registered scenarios bring, each in its platform's column.
    # A label that two platforms share is one row; "a.b" fields are nested.
    columns = {"linux": 0, "windows": 1, "shell": 2}
    extra_rows = {}
    for platform_name, key, _, extra, _ in SCENARIOS:
        for label, field, pattern, unit in extra:
            cells = extra_rows.setdefault(label, ["-", "-", "-"])
            cells[columns[platform_name]] = fmt(get(r.get(platform_name, {}), key, *field.split(".")), pattern, unit)
    for label, cells in extra_rows.items():
        row(label, *cells)

    headers = ("Figure", "Tolvane Linux (X11)", "Tolvane Windows build under Wine", "shell watchdog", "goal")
    print()
    print(f"Tolvane performance, {r['machine']}, {r['load_before']['time']}"
          + (f", a run of {r['seconds'] / 60:.0f} minutes" if "seconds" in r else ""))
    print(f"Machine load: {describe_load(r['load_before'], r['load_after'])}; a machine shared with other jobs.")
    print(f"Each figure: the median [min-max] of {r.get('rounds')} runs (latencies: of their restarts), taken in turn "
          "with the figures beside it.")
    print("Windows column: Wine's figures (every window and every wait a call into the Wine server), not Windows'.")
    if markdown:
        print()
        print("| " + " | ".join(headers) + " |")
        print("|" + "---|" * len(headers))
        for label, *cells in rows:
            label = "\u2026 " + label.strip() if label.startswith(" ") else label
            print("| " + " | ".join([label] + [str(v).strip() for v in cells]) + " |")
    else:
        widths = [max(len(str(x[i])) for x in rows + [headers]) for i in range(5)]
        line = "+".join("-" * (w + 2) for w in widths)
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
    print("Load per part (load average before -> after, seconds):")
    for part, load in r.get("loads", {}).items():
        print(f"  {part}: {load['before']['loadavg'][0]:.1f} -> {load['after']['loadavg'][0]:.1f}"
              + (f", {load['seconds']} s" if "seconds" in load else ""))
    print("CPU: schedstat (all threads, ns) or utime+stime from /proc/<pid>/stat (10 ms ticks; the shell with its")
    print("children) over each span, as a share of one core. Wine: the tolvane.exe process; the prefix's wineserver")
    print("and its other processes apart (spin: Windows = process + wineserver + the process holding the windows).")
    print("Latency: the target's stamp once its window exists (Wine: just before it makes it) -> the line")
    print("landing in the log (inotify). The floors leave out the log's write and its reading by inotify.")
    print("7.: the X11 view's cycle (x11_scale_bench, this thread's CPU) and the program's (schedstat per tick),")
    print("beside a python3-xlib script and an xdotool loop (timed on 4 searches a run) on the same desktop.")
    print(f"Reproduce: {command}")


if __name__ == "__main__":
    # The table again from a run's JSON: report.py REPORT.json [--markdown]
    import json
    import sys

    import scenarios  # noqa: F401  (register the scenarios, whose rows come last)
    import wine_scale  # noqa: F401

    with open(sys.argv[1]) as f:
        results = json.load(f)
    report(results, results.get("command", "scripts/bench"), "--markdown" in sys.argv)

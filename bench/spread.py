"""Figures of several runs, and the machine's load beside them.

Every figure of the report is the median [min-max] of several runs: a
scenario that repeats itself returns spread() figures, and scenarios that
share a group run in turn (A, B, A, B, ...) so that a change of the
machine's load meets each of them; their runs are combined into spreads.
"""
import os
import statistics
import time


def spread(values):
    """{"median", "min", "max", "runs"} of the numbers among values; None if none."""
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values), "runs": len(values)}


def is_spread(value):
    return isinstance(value, dict) and "median" in value and "runs" in value


def median(value):
    """The median of a spread, or the number itself."""
    return value["median"] if is_spread(value) else value


def combine(runs):
    """The figures of several runs of one scenario, dicts of one shape, as
    one: each number (or spread's median) a spread of the runs, dicts
    combined key by key, anything else as the first run has it."""
    first = runs[0]
    if is_spread(first) or (isinstance(first, (int, float)) and not isinstance(first, bool)):
        return spread([median(r) for r in runs])
    if isinstance(first, dict):
        keys = list(dict.fromkeys(k for r in runs if isinstance(r, dict) for k in r))
        return {k: combine([r[k] for r in runs if isinstance(r, dict) and k in r]) for k in keys}
    return first


def ratio(numerator, denominator):
    """The ratio of two figures' medians; None where either is missing or the floor is 0."""
    a, b = median(numerator), median(denominator)
    return None if a is None or not b else a / b


def machine_load():
    """The load average (1, 5, 15 min) and this process's cores, now."""
    return {"loadavg": [round(x, 2) for x in os.getloadavg()], "cores": len(os.sched_getaffinity(0)),
            "time": time.strftime("%Y-%m-%d %H:%M:%S UTC", time.gmtime())}


def describe_load(before, after):
    return (f"load average {before['loadavg'][0]:.1f} / {before['loadavg'][1]:.1f} / {before['loadavg'][2]:.1f} "
            f"before, {after['loadavg'][0]:.1f} / {after['loadavg'][1]:.1f} / {after['loadavg'][2]:.1f} after "
            f"(1 / 5 / 15 min), {before['cores']} cores")


def interleaved(rounds, functions, log):
    """Calls each of functions (name -> function()) once a round, in turn,
    for `rounds` rounds, and combines each one's runs. A function that
    raises is noted {"error": text} and not called again."""
    runs = {name: [] for name in functions}
    errors = {}
    for r in range(rounds):
        for name, function in functions.items():
            if name in errors:
                continue
            log(f"{name}: run {r + 1} of {rounds}")
            try:
                runs[name].append(function())
            except Exception as error:
                errors[name] = {"error": f"run {r + 1}: {error}"}
                log(f"{name}: {error}")
    return {name: errors.get(name) or combine(runs[name]) for name in functions}

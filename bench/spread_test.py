#!/usr/bin/env python3
"""Checks of bench/spread.py and of the report's cells, which every figure
of the report goes through; scripts/bench runs them before it measures.
    python3 bench/spread_test.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from report import fmt  # noqa: E402
from spread import combine, interleaved, ratio, spread  # noqa: E402


class CombineTest(unittest.TestCase):
    def test_runs_become_spreads(self):
        cases = [
            ("numbers", [3, 1, 2], {"median": 2, "min": 1, "max": 3, "runs": 3}),
            ("an even count: the mean of the middle two", [4.0, 1.0, 2.0, 3.0],
             {"median": 2.5, "min": 1.0, "max": 4.0, "runs": 4}),
            ("nested figures, key by key; text as the first run has it",
             [{"a": {"b": 1.0}, "name": "x"}, {"a": {"b": 3.0}, "name": "y"}],
             {"a": {"b": {"median": 2.0, "min": 1.0, "max": 3.0, "runs": 2}}, "name": "x"}),
            ("a key that one run lacks counts the others", [{"a": 1}, {}, {"a": 5}],
             {"a": {"median": 3.0, "min": 1, "max": 5, "runs": 2}}),
            ("runs that are spreads themselves: their medians", [spread([1, 2, 9]), spread([4, 4, 4])],
             {"median": 3.0, "min": 2, "max": 4, "runs": 2}),
            ("a figure missing in every run", [None, None], None),
        ]
        for name, runs, expected in cases:
            with self.subTest(name):
                self.assertEqual(combine(runs), expected)

    def test_ratio(self):
        cases = [(spread([10, 20, 30]), 2, 10.0), (8, spread([1, 2, 4]), 4.0), (None, 2, None), (5, 0, None)]
        for a, b, expected in cases:
            with self.subTest(a=a, b=b):
                self.assertEqual(ratio(a, b), expected)


class InterleavedTest(unittest.TestCase):
    def test_runs_in_turn_and_a_failure_stops_only_its_own(self):
        order = []

        def steady(name, value):
            return lambda: order.append(name) or value

        def fails_second():
            order.append("c")
            if order.count("c") == 2:
                raise RuntimeError("gone")
            return 1

        result = interleaved(3, {"a": steady("a", 1), "b": steady("b", 2), "c": fails_second}, lambda m: None)
        self.assertEqual(order, ["a", "b", "c", "a", "b", "c", "a", "b"])
        self.assertEqual(result["a"], {"median": 1, "min": 1, "max": 1, "runs": 3})
        self.assertEqual(result["c"], {"error": "run 2: gone"})


class FmtTest(unittest.TestCase):
    def test_cells(self):
        cases = [(spread([1.0, 2.0, 4.0]), "{:.1f}", " ms", "2.0 [1.0\u20134.0] ms"), (0.5, "{:.2f}", " %", "0.50 %"),
                 (None, "{:.1f}", " ms", "n/a")]
        for value, pattern, unit, expected in cases:
            with self.subTest(expected):
                self.assertEqual(fmt(value, pattern, unit), expected)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Counts the test cases of ctest runs: every GoogleTest case from the programs' XML
reports (test-results/NAME.xml), and each ctest test without a report (a script check)
as one case, as ctest judged it.

Usage: test_counts.py [--rig] RESULTS_DIR CTEST_OUTPUT
Prints "PASSED FAILED SKIPPED". With --rig, a case that skipped for want of what the run
set up itself (a display, the sound server, an installed tool) is reported on standard
error and the status is 1: the run was not what it claims.
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

RIG_MISSING = re.compile(r"no X display|no sound server|not installed|no MIT-SHM|wine", re.I)


def main(argv):
    rig = "--rig" in argv
    args = [a for a in argv if a != "--rig"]
    results, ctest_output = pathlib.Path(args[0]), pathlib.Path(args[1])
    passed = failed = skipped = 0
    missing = []
    ctest = {}
    for line in ctest_output.read_text(errors="replace").splitlines():
        m = re.search(r"Test +#\d+: (\S+) \.+[ *]*(Passed|Failed|Skipped|Not Run|Timeout|Exception)", line)
        if m:
            ctest[m.group(1)] = m.group(2)
    for name, verdict in ctest.items():
        report = results / (name + ".xml")
        if not report.exists():
            if verdict == "Passed":
                passed += 1
            elif verdict == "Skipped":
                skipped += 1
            else:
                failed += 1
            continue
        for case in ET.parse(report).getroot().iter("testcase"):
            if case.get("status") == "notrun":
                continue
            if case.find("failure") is not None:
                failed += 1
            elif case.get("result") == "skipped" or case.find("skipped") is not None:
                skipped += 1
                why = case.find("skipped")
                message = why.get("message", "") if why is not None else ""
                if RIG_MISSING.search(message):
                    missing.append(f"{name}: {case.get('classname')}.{case.get('name')}: {message.strip()}")
            else:
                passed += 1
        # A program that ctest failed (a crash, a time-out) counts even when its cases did not.
        if verdict not in ("Passed", "Skipped") and not any(
                c.find("failure") is not None for c in ET.parse(report).getroot().iter("testcase")):
            failed += 1
    print(passed, failed, skipped)
    if rig and missing:
        print("Cases skipped for want of what this run set up itself:", file=sys.stderr)
        for m in missing:
            print("  " + m, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

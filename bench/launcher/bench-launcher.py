#!/usr/bin/env python3
"""Prints how long the screensaver takes to start and exit (--help, which loads every library)
through its launcher and as a plain executable, and the difference: the launcher's own cost
(writing the memory file, loading the program object). Wall time suffers from other work on the
machine; the CPU time (user + system, from wait4) is the steadier figure.
usage: bench/launcher/bench-launcher.py [BUILD_DIR] [RUNS]
(build the targets GlowSaver and bench_saver_direct first)"""
import os
import statistics
import subprocess
import sys
import time

build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build")
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 60
programs = {
    "through the launcher": os.path.join(build, "bin", "GlowSaver.dat"),
    "plain executable": os.path.join(build, "bench", "bench_saver_direct"),
}


def start(path):
    """One start: (wall ms, cpu ms)."""
    begin = time.perf_counter()
    child = subprocess.Popen([path, "--help"], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter() - begin) * 1000
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"{path} exited {child.returncode}")
    return wall, (usage.ru_utime + usage.ru_stime) * 1000


for path in programs.values():
    start(path)  # warm the page cache
samples = {name: [] for name in programs}
for i in range(runs):  # interleaved, so that load on the machine hits both alike
    for name, path in programs.items():
        samples[name].append(start(path))

print(f"template {os.path.getsize(programs['through the launcher'])} bytes (launcher + program), "
      f"plain program {os.path.getsize(programs['plain executable'])} bytes; {runs} starts each")
medians = {}
for name, values in samples.items():
    wall = statistics.median(v[0] for v in values)
    cpu = statistics.median(v[1] for v in values)
    medians[name] = (wall, cpu)
    print(f"{name:22s} wall median {wall:6.1f} ms   cpu median {cpu:6.1f} ms")
launched, direct = medians["through the launcher"], medians["plain executable"]
print(f"launcher cost (difference of the medians): wall {launched[0] - direct[0]:+.1f} ms, "
      f"cpu {launched[1] - direct[1]:+.1f} ms")

#!/usr/bin/env bash
# Start to first frame: starts the real `Kelvarin.scr /s` again and again under Wine
# (warm: the wineserver runs and the first start is not counted) and times, per start,
# from launching `wine` to the saver's trace line of its first frame on the window. Runs
# with the built-in figures (an empty figure folder setting) and with a figure folder of
# 10,000 files that are not figures (so the built-in figures dance there too), and prints
# median and worst of each, the time the saver itself counts from its process's creation,
# the catalogue's own listing time and the start stage by stage (the process's age at
# its entry, once its settings are read, once its saver form is made, at its first tick),
# as the saver traces them; first, how long Wine takes to start and end a program that
# does nothing.
#   bench/saver/start_to_frame.sh [starts, default 20] [build folder, default build/windows]
set -u
cd "$(dirname "$0")/../.."
STARTS=${1:-20}
BUILD=$(cd "${2:-build/windows}" && pwd)
export KV_WINE_BUILD=$BUILD
tools/winenv start >/dev/null || { echo "the Wine environment did not start"; exit 1; }
source tools/wine-env.sh
KEY='HKCU\Software\Veltrix\Kelvarin'
folder=$KV_WINE_STATE/bench-10000
if [ ! -f "$folder/note09999.txt" ]; then
  mkdir -p "$folder"
  (cd "$folder" && seq -f 'note%05g.txt' 0 9999 | xargs touch)
fi
winfolder=$(wine winepath -w "$folder" 2>/dev/null)
old=$(wine reg query "$KEY" /v StickDir 2>/dev/null | tr -d '\r' | sed -n 's/^ *StickDir *REG_SZ *//p')
restore() {
  if [ -n "$old" ]; then wine reg add "$KEY" /v StickDir /t REG_SZ /d "$old" /f >/dev/null 2>&1
  else wine reg delete "$KEY" /v StickDir /f >/dev/null 2>&1; fi
}
trap restore EXIT

measure() { # label, folder setting
  wine reg add "$KEY" /v StickDir /t REG_SZ /d "$2" /f >/dev/null 2>&1
  python3 - "$1" "$STARTS" "$BUILD" <<'PY'
import os, re, signal, subprocess, sys, time
label, starts, build = sys.argv[1], int(sys.argv[2]), sys.argv[3]
env = dict(os.environ, KELVARIN_TRACE_LEVEL="tlMsg", WINEDEBUG="-all,err+module,+debugstr")
wall, inside, listed = [], [], []
stages = {}  # stage name -> process ages at which it was reached, as the saver traces them
for run in range(starts + 1):
    t0 = time.monotonic()
    p = subprocess.Popen(["wine", "./Kelvarin.scr", "/s"], cwd=build, env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first = lst = None
    deadline = t0 + 30
    for raw in p.stderr:
        line = raw.decode("utf-8", "replace")
        m = re.search(r'"Figures: listed in (\d+) ms"', line)
        if m:
            lst = int(m.group(1))
        m = re.search(r'"Start: ([^"]*)"', line)
        if m and run > 0:
            for name, ms in re.findall(r'([a-z ]+) at (\d+) ms', m.group(1)):
                stages.setdefault(name.strip(), []).append(int(ms))
        m = re.search(r'"First frame: (\d+) ms after the process started"', line)
        if m:
            first = (time.monotonic() - t0, int(m.group(1)))
            break
        if time.monotonic() > deadline:
            break
    p.send_signal(signal.SIGKILL)
    p.wait()
    time.sleep(0.3)  # the wineserver tidies up after the killed process
    if run == 0 or first is None:  # the first start warms the caches
        if first is None:
            print("  start %d: no first frame" % run)
        continue
    wall.append(first[0] * 1000); inside.append(first[1])
    if lst is not None:
        listed.append(lst)
def stat(v):
    v = sorted(v)
    return "median %6.1f ms, worst %6.1f ms" % (v[len(v) // 2], v[-1]) if v else "none"
print("%s, %d starts:" % (label, len(wall)))
print("  launch -> first frame       %s" % stat(wall))
print("  process created -> frame    %s" % stat(inside))
print("  listing the catalogue       %s" % stat(listed))
print("  the start stage by stage, as process ages (Wine's own start lies before 'entered'):")
for name, ages in stages.items():
    print("    %-26s%s" % (name, stat(ages)))
print("    %-26s%s" % ("first frame", stat(inside)))
PY
}
# What Wine itself takes: a program that does nothing, from launch to its end.
python3 - "$STARTS" "$BUILD/bench/saver/bench_empty_program.exe" <<'PY'
import subprocess, sys, time
starts, exe = int(sys.argv[1]), sys.argv[2]
t = []
for run in range(starts + 1):
    t0 = time.monotonic()
    subprocess.run(["wine", exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if run:
        t.append((time.monotonic() - t0) * 1000)
t.sort()
print("a program that does nothing, %d starts:\n  launch -> exit              median %6.1f ms, worst %6.1f ms" % (len(t), t[len(t) // 2], t[-1]))
PY
# And a program that shows one black window, with the saver's manifest, from launch to
# its window painted: the least a first frame costs under Wine.
python3 - "$STARTS" "$BUILD/bench/saver/bench_empty_program.exe" <<'PY'
import os, signal, subprocess, sys, time
starts, exe = int(sys.argv[1]), sys.argv[2]
env = dict(os.environ, WINEDEBUG="-all,err+module,+debugstr")
t = []
for run in range(starts + 1):
    t0 = time.monotonic()
    p = subprocess.Popen(["wine", exe, "window"], env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    painted = None
    for raw in p.stderr:
        if b'"Window painted"' in raw:
            painted = (time.monotonic() - t0) * 1000
            break
        if time.monotonic() - t0 > 30:
            break
    p.send_signal(signal.SIGKILL)
    p.wait()
    time.sleep(0.3)
    if run and painted is not None:
        t.append(painted)
t.sort()
print("a program that shows one window, %d starts:" % len(t))
print("  launch -> window painted    %s" % ("median %6.1f ms, worst %6.1f ms" % (t[len(t) // 2], t[-1]) if t else "none"))
PY
measure "built-in figures (no figure folder)" ""
measure "a figure folder of 10,000 files that are not figures" "$winfolder"

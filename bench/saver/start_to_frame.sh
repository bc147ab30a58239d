#!/usr/bin/env bash
# Start to first frame: starts the real `Kelvarin.scr /s` again and again under Wine
# (warm: the wineserver runs and the first round is not counted) and times, per start,
# from launching `wine` to the saver's trace line of its first frame on the window. Runs
# with the built-in figures (an empty figure folder setting) and with a figure folder of
# 10,000 files that are not figures (so the built-in figures dance there too), and prints
# median and worst of each, the time the saver itself counts from its process's creation,
# the catalogue's own listing time and the start stage by stage (the process's age at
# its entry, once its settings are read, once its saver form is made, at its first tick),
# as the saver traces them. Beside them, what Wine itself takes: a program that does
# nothing, from launch to its end, and one that shows a single black full-screen window
# with the saver's manifest, from launch to its window painted. Each round starts all
# four in turn, so that a change in the machine's load falls on all of them alike.
#   bench/saver/start_to_frame.sh [starts, default 20] [build folder, default build/windows]
set -u
cd "$(dirname "$0")/../.."
STARTS=${1:-20}
source tools/bench-lib.sh
kv_wine_start "${2:-build/windows}"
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

python3 - "$STARTS" "$BUILD" "$KEY" "$winfolder" <<'PY'
import os, re, signal, subprocess, sys, time
starts, build, key, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
empty = os.path.join(build, "bench", "saver", "bench_empty_program.exe")
quiet = dict(os.environ, WINEDEBUG="-all")
traced = dict(os.environ, KELVARIN_TRACE_LEVEL="tlMsg", WINEDEBUG="-all,err+module,+debugstr")

def until_line(args, env, pattern):
    """Starts a program, reads its debugger output until a line matches, ends it; returns
    the milliseconds from launch to that line and every line read, or None on timeout."""
    t0 = time.monotonic()
    p = subprocess.Popen(args, cwd=build, env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    lines, found = [], None
    for raw in p.stderr:
        lines.append(raw.decode("utf-8", "replace"))
        if re.search(pattern, lines[-1]):
            found = (time.monotonic() - t0) * 1000
            break
        if time.monotonic() - t0 > 30:
            break
    p.send_signal(signal.SIGKILL)
    p.wait()
    time.sleep(0.3)  # the wineserver tidies up after the killed process
    return found, lines

def set_folder(value):
    subprocess.run(["wine", "reg", "add", key, "/v", "StickDir", "/t", "REG_SZ", "/d", value, "/f"],
                   env=quiet, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

nothing, window, window_entered, window_painted = [], [], [], []
runs = {label: {"wall": [], "inside": [], "listed": [], "stages": {}} for label in ("builtin", "folder")}
for run in range(starts + 1):
    counted = run > 0  # the first round warms the caches
    t0 = time.monotonic()
    subprocess.run(["wine", empty], env=quiet, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    if counted:
        nothing.append((time.monotonic() - t0) * 1000)
    painted, lines = until_line(["wine", empty, "window"], traced, r'"Window painted')
    if counted and painted is not None:
        window.append(painted)
        m = re.search(r'"Window painted: entered at (\d+) ms, painted at (\d+) ms"', lines[-1])
        if m:
            window_entered.append(int(m.group(1)))
            window_painted.append(int(m.group(2)))
    for label, value in (("builtin", ""), ("folder", folder)):
        set_folder(value)
        wall, lines = until_line(["wine", "./Kelvarin.scr", "/s"], traced,
                                 r'"First frame: \d+ ms after the process started"')
        if wall is None:
            print("  round %d, %s: no first frame" % (run, label))
            continue
        if not counted:
            continue
        r = runs[label]
        r["wall"].append(wall)
        for line in lines:
            m = re.search(r'"First frame: (\d+) ms after the process started"', line)
            if m:
                r["inside"].append(int(m.group(1)))
            m = re.search(r'"Figures: listed in (\d+) ms"', line)
            if m:
                r["listed"].append(int(m.group(1)))
            m = re.search(r'"Start: ([^"]*)"', line)
            if m:
                for name, ms in re.findall(r'([a-z ]+) at (\d+) ms', m.group(1)):
                    r["stages"].setdefault(name.strip(), []).append(int(ms))

def stat(v):
    v = sorted(v)
    return "median %6.1f ms, worst %6.1f ms" % (v[len(v) // 2], v[-1]) if v else "none"

print("a program that does nothing, %d starts:" % len(nothing))
print("  launch -> exit              %s" % stat(nothing))
print("a program that shows one window, %d starts:" % len(window))
print("  launch -> window painted    %s" % stat(window))
print("  as process ages: entered    %s" % stat(window_entered))
print("                   painted    %s" % stat(window_painted))
for label, title in (("builtin", "built-in figures (no figure folder)"),
                     ("folder", "a figure folder of 10,000 files that are not figures")):
    r = runs[label]
    print("%s, %d starts:" % (title, len(r["wall"])))
    print("  launch -> first frame       %s" % stat(r["wall"]))
    print("  process created -> frame    %s" % stat(r["inside"]))
    print("  listing the catalogue       %s" % stat(r["listed"]))
    print("  the start stage by stage, as process ages (Wine's start and the loading of the")
    print("  program's libraries lie before 'entered'):")
    for name, ages in r["stages"].items():
        print("    %-26s%s" % (name, stat(ages)))
    print("    %-26s%s" % ("first frame", stat(r["inside"])))
PY

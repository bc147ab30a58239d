#!/usr/bin/env bash
# Sound to what the screen shows: clicks played into the PulseAudio null sink by a native
# player (a client of the sound server with a 10 ms buffer), and the real saver form listening
# under Wine (bench_saver_latency), which prints when it recorded each click and when the
# first frame posed with it reached the window. Both use the system's monotonic clock.
# Prints, per click, median and worst:
#   sink -> shown       from the sink playing the click to the frame (the goal)
#   sink -> captured    the sound server's and Wine's own buffering: from the sink playing
#                       it to the instant its first sample was recorded, as the buffer
#                       that holds it tells
#   captured -> shown   the saver's own part: its recording buffers, the wait for the next
#                       tick, the analysis and the drawing
# and the latencies PulseAudio reports for both streams while they run.
#   bench/saver/sound_to_frame.sh [seconds, default 60] [build folder, default build/windows]
set -u
cd "$(dirname "$0")/../.."
SECONDS_ASKED=${1:-60}
source tools/bench-lib.sh
kv_wine_start "${2:-build/windows}"
out=$(mktemp -d)
player=
trap '[ -n "$player" ] && kill "$player" 2>/dev/null; [ -n "${KV_KEEP:-}" ] && cp -r "$out" "$KV_KEEP"; rm -rf "$out"' EXIT

# The player, a native client of the sound server with a 10 ms buffer: a quiet 538 Hz
# tone that keeps the saver hearing music, and a 10 ms burst of 1950 Hz every 0.7 to
# 1.1 s. For each click it logs when the sink plays its first sample: the time its
# chunk was handed over, plus the latency the server reports for the stream, less the
# frames after that sample in the chunk. Wine's performance counter reads the system's
# CLOCK_MONOTONIC_RAW, so the player takes its times from that clock too.
python3 - "$((SECONDS_ASKED + 8))" "$out/clicks" <<'PY' &
import ctypes, math, random, struct, sys, time
seconds, log = float(sys.argv[1]), open(sys.argv[2], "w")
rate, chunk = 44100, 220
pa = ctypes.CDLL("libpulse-simple.so.0")
class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]
class BufferAttr(ctypes.Structure):
    _fields_ = [(n, ctypes.c_uint32) for n in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]
sample_format = SampleSpec(3, rate, 2)  # PA_SAMPLE_S16LE
attr = BufferAttr(0xFFFFFFFF, rate * 4 // 100, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
err = ctypes.c_int(0)
pa.pa_simple_new.restype = ctypes.c_void_p
pa.pa_simple_get_latency.restype = ctypes.c_uint64
s = pa.pa_simple_new(None, b"clicks", 1, b"nul", b"clicks", ctypes.byref(sample_format), None, ctypes.byref(attr), ctypes.byref(err))
if not s:
    sys.exit("the sound server refused the player: %d" % err.value)
# One second of the background (a whole number of periods, so it repeats seamlessly)
# and the click burst, made once: the loop below only slices and mixes.
background = [int(2500 * math.sin(2 * math.pi * 538 * k / rate)) for k in range(rate)]
length = rate // 100
burst = [int(24000 * math.sin(2 * math.pi * 1950 * k / rate)) for k in range(length)]
def pcm(values):
    return b"".join(struct.pack("<hh", v, v) for v in values)
plain = pcm(background) * 2
n, next_click = 0, int(rate * 5.0)
while n < seconds * rate:
    first = next_click - n if n <= next_click < n + chunk else None
    if n < next_click + length and n + chunk > next_click:
        values = []
        for i in range(chunk):
            k, v = n + i, background[(n + i) % rate]
            if next_click <= k < next_click + length:
                v = max(-32767, min(32767, v + burst[k - next_click]))
            values.append(v)
        data = pcm(values)
    else:
        o = (n % rate) * 4
        data = plain[o:o + chunk * 4]
    if pa.pa_simple_write(ctypes.c_void_p(s), data, ctypes.c_size_t(len(data)), ctypes.byref(err)) < 0:
        break
    if first is not None:
        latency = pa.pa_simple_get_latency(ctypes.c_void_p(s), ctypes.byref(err)) / 1e6
        log.write("click %.6f %.1f\n" % (time.clock_gettime(time.CLOCK_MONOTONIC_RAW) + latency - (chunk - first) / rate, latency * 1e3))
        log.flush()
    n += chunk
    if n >= next_click + length:
        next_click = n + int(rate * random.uniform(0.7, 1.1))
PY
player=$!
sleep 1
( sleep $((SECONDS_ASKED / 2)); { pactl list sink-inputs; pactl list source-outputs; } >"$out/pactl" 2>&1 ) &
wine "$BUILD/bench/saver/bench_saver_latency.exe" "$SECONDS_ASKED" >"$out/saver" 2>"$out/saver.err"
kill "$player" 2>/dev/null
player=
wait 2>/dev/null

grep -h '^hearing' "$out/saver" | sed 's/^hearing \(.*\) of \(.*\)$/frames drawn while music was heard: \1 of \2/'
sed -n 's/^\t\(Buffer Latency\|Sink Latency\|Source Latency\): \([0-9]*\) usec$/\1 \2/p' "$out/pactl" |
  awk '{ printf "%s%s %s %.1f ms", (NR > 1 ? "; " : "PulseAudio reports: "), $1, $2, $3 / 1000 } END { if (NR) printf " (the player, then the saver'"'"'s recording stream)\n" }'
cat "$out/clicks" "$out/saver" | sort -k2 -n | awk '
  function report(name, a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    printf "  %-20s median %6.1f ms, worst %6.1f ms, best %6.1f ms\n", name, a[int((n + 1) / 2)] * 1000, a[n] * 1000, a[1] * 1000
  }
  # Clicks in the first second of listening or after it ended do not count.
  $1 == "listening" { from = $2 + 1 }
  $1 == "buffers" { frames = $2; rate = $3 }
  $1 == "end" { if (c) missed++; c = 0; over = 1 }
  $1 == "click" { if (c) missed++; c = (from && !over && $2 > from) ? $2 : 0; cap = 0 }
  $1 == "captured" && c && !cap && $2 - c < 0.5 { cap = $2 }
  $1 == "shown" && c && cap {
    n++; ws[n] = $2 - c; wc[n] = cap - c; cs[n] = $2 - cap; c = 0
  }
  END {
    printf "sound to drawn frame over %d clicks (%d not seen; buffers of %s frames at %s Hz, a 30 ms tick; goal 45 ms):\n", n, missed, frames, rate
    if (!n) exit 1
    report("sink -> shown", ws, n); report("sink -> captured", wc, n); report("captured -> shown", cs, n)
  }'

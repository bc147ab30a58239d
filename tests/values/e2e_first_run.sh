#!/usr/bin/env bash
# First and second runs of the real Kelvarin.scr /c under Wine and Xvfb, with the
# prefix's registry read back by Wine's reg: OK stores every value of the main data
# module with its effective value, Cancel stores nothing, and what was stored is
# what the next run shows and stores again.
set -u
cd "$KV_BINARY_DIR"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
PID=
trap 'rm -rf "$out"; [ -n "$PID" ] && kill $PID 2>/dev/null' EXIT
wine_reg() { timeout 60 "$KV_WINE_RUN" reg "$@" </dev/null 2>/dev/null | tr -d '\r'; }

KEY='HKCU\Software\Veltrix\Kelvarin'
SYSKEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers'

# The stored type and data of a value, "TYPE DATA", or "absent". A key is read once after
# each run (a Wine process for each value took much of the test's time).
stored() { # key, name
  local line file
  file=$out/key-$(echo "$1" | md5sum | cut -c1-12)
  [ -f "$file" ] || wine_reg query "$1" >"$file"
  line=$(grep -E "^ +$2 +REG_" "$file")
  if [ -z "$line" ]; then echo absent; return; fi
  echo "$line" | sed -E "s/^ +$2 +(REG_[A-Z_]+) *(.*)$/\1 \2/"
}
expect() { # what, key, name, expected "TYPE DATA" or absent
  local got
  got=$(stored "$2" "$3")
  [ "$got" = "$4" ] || fail "$1: $3 is '$got', expected '$4'"
}

# run NAME KEY: the dialog opens, the key closes it (Return: OK, Escape: Cancel),
# the run ends by itself with exit code 0.
run() {
  local name=$1 key=$2 before=$failures
  rm -f "$out"/key-*
  xdotool mousemove 1000 700
  timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /c </dev/null >"$out/$name.out" 2>"$out/$name.err" &
  PID=$!
  if ! eventually 30 window '^Options for Kelvarin$'; then
    fail "$name: no dialog on the screen"
  else
    eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(X|Y)=')"
    # No window manager gives the dialog the keyboard: a click on its active tab does.
    # The key is pressed again while the dialog stays (a busy machine may show it
    # before it takes clicks and keys), at most five times.
    for _ in 1 2 3 4 5; do
      xdotool mousemove $((X + 94)) $((Y + 18)) click 1 key "$key"
      eventually 6 ended && break
    done
  fi
  finish "$name" 30
  echo "run $name ($key)"
  [ "$failures" -eq "$before" ] || sed -n '1,20p' "$out/$name.err"
}

# First run: nothing stored, no figure editor registered. The start creates the
# system settings it needs (Password Delay 30, Mouse Threshold 100, Active Config 0);
# the values load what is then there. "Mute" is the values' own and still absent.
wine_reg delete "$KEY" /f >/dev/null
wine_reg delete "$SYSKEY" /f >/dev/null
run first Return
expect first "$KEY" StickDir 'REG_SZ \sticks'
expect first "$KEY" EnableListening 'REG_DWORD 0x1'
expect first "$KEY" AudioSource 'REG_SZ 0'
expect first "$SYSKEY" Mute 'REG_DWORD 0x1'
expect first "$SYSKEY" 'Active Config' 'REG_DWORD 0x0'
expect first "$SYSKEY" 'Password Delay' 'REG_DWORD 0x1e'
expect first "$SYSKEY" 'Password Delay Index' 'REG_DWORD 0x0'
# 100 lies in "Normal", whose number is 200.
expect first "$SYSKEY" 'Mouse Threshold' 'REG_DWORD 0xc8'
expect first "$SYSKEY" 'Mouse Threshold Index' 'REG_DWORD 0x1'
expect first "$SYSKEY" 'Mouse Corners' 'REG_SZ ----'

# Second run: what the user stored is kept, cleaned where the system value says so.
wine_reg add "$KEY" /v StickDir /t REG_SZ /d 'C:\Figures' /f >/dev/null
wine_reg add "$KEY" /v EnableListening /t REG_DWORD /d 0 /f >/dev/null
wine_reg add "$KEY" /v AudioSource /t REG_SZ /d 1 /f >/dev/null
wine_reg add "$SYSKEY" /v Mute /t REG_DWORD /d 0 /f >/dev/null
# (A corners text longer than four characters would not survive the start itself.)
wine_reg add "$SYSKEY" /v 'Mouse Corners' /t REG_SZ /d 'yN' /f >/dev/null
wine_reg add "$SYSKEY" /v 'Mouse Threshold' /t REG_DWORD /d 5000 /f >/dev/null
wine_reg add "$SYSKEY" /v 'Password Delay' /t REG_DWORD /d 90 /f >/dev/null
run second Return
expect second "$KEY" StickDir 'REG_SZ C:\Figures'
expect second "$KEY" EnableListening 'REG_DWORD 0x0'
expect second "$KEY" AudioSource 'REG_SZ 1'
expect second "$SYSKEY" Mute 'REG_DWORD 0x0'
expect second "$SYSKEY" 'Mouse Corners' 'REG_SZ -N--'
expect second "$SYSKEY" 'Mouse Threshold' 'REG_DWORD 0x190'
expect second "$SYSKEY" 'Mouse Threshold Index' 'REG_DWORD 0x2'
expect second "$SYSKEY" 'Password Delay' 'REG_DWORD 0x5a'
expect second "$SYSKEY" 'Password Delay Index' 'REG_DWORD 0x1'

# Cancel stores nothing: the folder stays unstored, so the next start computes it again.
wine_reg delete "$KEY" /f >/dev/null
run cancelled Escape
expect cancelled "$KEY" StickDir absent
expect cancelled "$KEY" EnableListening absent
expect cancelled "$KEY" AudioSource absent

# A stored "<init>" is replaced at start like a missing folder.
wine_reg add "$KEY" /v StickDir /t REG_SZ /d '<init>' /f >/dev/null
run placeholder Return
expect placeholder "$KEY" StickDir 'REG_SZ \sticks'

[ "$failures" -eq 0 ] && echo "every run stored what was expected"
[ "$failures" -eq 0 ]

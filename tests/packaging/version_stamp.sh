#!/usr/bin/env bash
# The version a build gets from the one version and the history
# (cmake/KvVersionStamp.cmake), on throwaway repositories: a release only for a clean
# tree that is tagged v<version> or whose changelog has the version's entry and nothing
# unreleased; anything else a snapshot numbered by its history.
set -u
stamp=$KV_SOURCE_DIR/cmake/KvVersionStamp.cmake
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@t GIT_COMMITTER_NAME=t GIT_COMMITTER_EMAIL=t@t
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1

released='# Changes\n\n## Not yet released\n\n## 0.3.0 (2026-01-02)\n\n- First.\n'
pending='# Changes\n\n## Not yet released\n\n- Something new.\n\n## 0.3.0 (2026-01-02)\n\n- First.\n'
older='# Changes\n\n## Not yet released\n\n## 0.2.9 (2026-01-01)\n\n- First.\n'
run() { cmake -DSOURCE_DIR="$1" -DVERSION=0.3.0 -DOUT_DIR="$1/out" -P "$stamp" >"$work/log" 2>&1; }

# name | changelog | then, in the repository | version.txt | numbers | comment (@: the commit)
while IFS='|' read -r name log setup text numbers comment; do
  dir=$work/$name
  mkdir -p "$dir/out" && cd "$dir" || exit 1
  # Three commits, the last one adding the changelog.
  git init -q . && echo a >file && git add file && git commit -qm one && git commit -q --allow-empty -m two
  printf "${!log}" >CHANGELOG.md && git add CHANGELOG.md && git commit -qm three
  eval "$setup"
  [ -d .git ] && comment=${comment/@/$(git rev-parse --short=9 HEAD)}
  cd - >/dev/null
  run "$dir" || { fail "$name: the stamp failed: $(cat "$work/log")"; continue; }
  got=$(cat "$dir/out/version.txt")
  [ "$got" = "$text" ] || fail "$name: version.txt holds \"$got\", not \"$text\""
  grep -qx "#define KV_STAMP_NUMBERS $numbers" "$dir/out/kv_version.h" ||
    fail "$name: $(grep NUMBERS "$dir/out/kv_version.h"), not $numbers"
  grep -qx "#define KV_STAMP_TEXT \"$text\"" "$dir/out/kv_version.h" ||
    fail "$name: $(grep TEXT "$dir/out/kv_version.h"), not $text"
  grep -qx "#define KV_STAMP_COMMENT \"$comment\"" "$dir/out/kv_version.h" ||
    fail "$name: $(grep COMMENT "$dir/out/kv_version.h"), not \"$comment\""
done <<'ROWS'
released|released||0.3.0|0,3,0,0|
pending|pending||0.3.0.3-snapshot|0,3,0,3|Snapshot of commit @
older-entry|older||0.3.0.3-snapshot|0,3,0,3|Snapshot of commit @
tagged|pending|git tag v0.3.0|0.3.0|0,3,0,0|
other-tag|pending|git tag v0.2.9|0.3.0.3-snapshot|0,3,0,3|Snapshot of commit @
tagged-later|pending|git tag v0.3.0 && git commit -q --allow-empty -m four|0.3.0.4-snapshot|0,3,0,4|Snapshot of commit @
released-modified|released|echo b >file|0.3.0.3-snapshot|0,3,0,3|Snapshot of commit @ with local changes
released-untracked|released|echo n >new|0.3.0|0,3,0,0|
no-git-released|released|rm -rf .git|0.3.0|0,3,0,0|
no-git-pending|pending|rm -rf .git|0.3.0.0-snapshot|0,3,0,0|Snapshot built outside version control
ROWS

# An unchanged version leaves the files alone (nothing relinks); a new commit rewrites them.
dir=$work/pending
touch -d '2020-01-01' "$dir/out/kv_version.h" "$dir/out/version.txt"
run "$dir"
rewritten=$(find "$dir/out" -type f -newermt 2020-01-02)
[ -z "$rewritten" ] || fail "an unchanged version rewrote $rewritten"
git -C "$dir" commit -q --allow-empty -m four && run "$dir"
[ "$(cat "$dir/out/version.txt")" = 0.3.0.4-snapshot ] || fail "a new commit reads $(cat "$dir/out/version.txt")"

[ $failures -eq 0 ] && echo PASS || echo "$failures failures"
[ $failures -eq 0 ]

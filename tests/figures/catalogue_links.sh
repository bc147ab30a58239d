#!/usr/bin/env bash
# Folder links that lead back into the figure tree: made here with ln, since Wine
# cannot create them, then listed by the catalogue under Wine.
set -euo pipefail
test_exe="$1"
dir=$(mktemp -d /tmp/kv_figlinks.XXXXXX)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/top/sub" "$dir/other"
: > "$dir/top/a.stk"
: > "$dir/top/sub/b.stk"
: > "$dir/other/e.stk"
ln -s "$dir/top" "$dir/top/sub/back"
ln -s "$dir/other" "$dir/top/ext"
export KV_FIG_LINK_TREE="Z:$(printf '%s' "$dir/top" | tr / '\\')"
timeout 120 "$KV_WINE_RUN" "$test_exe" --no-skip --test-case="a folder link back*"

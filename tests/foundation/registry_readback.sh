#!/usr/bin/env bash
# registry_readback.sh REGISTRY_TEST: the value the registry test program writes is in
# the prefix's registry, as Wine's own reg reads it. The program runs here first: tests
# run in slots of their own, so its run as a test of its own wrote another prefix.
set -eu
"$KV_WINE_RUN" "$1" </dev/null >/dev/null
out=$("$KV_WINE_RUN" reg query 'HKCU\Software\KelvarinTest' /v Probe </dev/null 2>&1)
echo "$out"
echo "$out" | grep -qi 'Probe.*REG_DWORD.*0x4b454c56'

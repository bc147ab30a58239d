#!/usr/bin/env bash
# The value the registry test program wrote is in the prefix's registry.
set -eu
out=$("$KV_WINE_RUN" reg query 'HKCU\Software\KelvarinTest' /v Probe </dev/null 2>&1)
echo "$out"
echo "$out" | grep -qi 'Probe.*REG_DWORD.*0x4b454c56'

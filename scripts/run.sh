#!/usr/bin/env bash
# Sets up, builds and starts the program from the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# Only the program and what it runs with; the tests are built by scripts/test.sh.
"$root/scripts/build.sh" corvena
# The web engine's sandbox refuses to start under root (a container, a fresh machine's
# only user): there the message views run without it.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
exec "$root/build/corvena"

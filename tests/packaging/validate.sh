#!/usr/bin/env bash
# The desktop entry and the AppStream data pass their validators.
set -euo pipefail
# $1: the desktop entry; $2: the AppStream file as configured into the build.
desktop-file-validate "$1"
appstreamcli validate --no-net --pedantic "$2"

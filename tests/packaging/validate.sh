#!/usr/bin/env bash
# The desktop entry and the AppStream data pass their validators.
set -euo pipefail
dir=$1
desktop-file-validate "$dir/com.zemrowa.vexlora.desktop"
appstreamcli validate --no-net --pedantic "$dir/com.zemrowa.vexlora.metainfo.xml"

#!/usr/bin/env bash
# Fails when a document names a file or folder of the repository that does not exist, so that
# the document cannot quietly go stale as code moves. A name counts as a path when it stands
# in backticks and holds a "/" or ends in a source or document extension; "*" and "?" in it
# are wild cards that must match something.
# usage: scripts/check-doc-paths.sh DOCUMENT...   (paths are taken from the repository root)
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
for document in "$@"; do
  while IFS= read -r path; do
    if ! compgen -G "$path" >/dev/null; then
      echo "$document names $path, which does not exist" >&2
      missing=1
    fi
  done < <(grep -o '`[A-Za-z0-9_.*?/-]*`' "$document" | tr -d '`' |
    grep -E '/|\.(cpp|h|md|txt|sh|supp)$' | sort -u)
done
exit "$missing"

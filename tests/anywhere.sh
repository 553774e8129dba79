#!/usr/bin/env bash
# The game and the test programs run from anywhere: a working folder outside the source and build
# trees, a program copied out of the build tree, an installed prefix.
#   anywhere.sh copied SOURCE_DIR GAME TEST_PROGRAM FILTER [TEST_PROGRAM FILTER]...
#     copies the game and the test programs into a folder of their own and runs them from
#     another one; the game must find the source tree's content.
#   anywhere.sh installed CMAKE BUILD_DIR BINDIR DATADIR
#     installs the build into a fresh prefix and runs the installed game from another folder; it
#     must find the installed content, not the source tree's.
set -euo pipefail

tmp=$(mktemp -d "${TMPDIR:-/tmp}/shardshot-anywhere.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/work"

# Runs the game from the working folder: the content check must pass on `content`, then a
# short headless run must get into the level and end cleanly.
play() {
  local game=$1 content=$2 out status=0
  out=$(cd "$tmp/work" && "$game" --check-content) || status=$?
  echo "$out"
  if ((status)) || [[ "$out" != *"content OK"*" in $content)"* ]]; then
    echo "FAIL: $game did not pass the content check on $content (exit status $status)" >&2
    exit 1
  fi
  out=$(cd "$tmp/work" && "$game" --headless --frames 120 --prefs "$tmp/work/progress.db") || status=$?
  echo "$out"
  if ((status)) || [[ "$out" != *"of scene 'Level'"* ]]; then
    echo "FAIL: $game did not reach the level from $tmp/work (exit status $status)" >&2
    exit 1
  fi
}

case "$1" in
  copied)
    source_dir=$2 game=$3
    shift 3
    mkdir "$tmp/bin"
    cp "$game" "$tmp/bin/"
    play "$tmp/bin/$(basename "$game")" "$source_dir/content"
    while (($#)); do
      cp "$1" "$tmp/bin/"
      (cd "$tmp/work" && "$tmp/bin/$(basename "$1")" --gtest_filter="$2" --gtest_brief=1)
      shift 2
    done
    ;;
  installed)
    cmake=$2 build=$3 bindir=$4 datadir=$5
    DESTDIR= "$cmake" --install "$build" --prefix "$tmp/prefix" >/dev/null
    play "$tmp/prefix/$bindir/shardshot" "$tmp/prefix/$datadir/shardshot/content"
    ;;
  *)
    echo "usage: anywhere.sh copied|installed ..." >&2
    exit 2
    ;;
esac

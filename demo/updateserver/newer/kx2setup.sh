#!/bin/sh
# The demo's stand-in set-up: in place of installing, it leaves a mark in the folder it was
# started in (the run folder) saying which version it stands for.
echo "installed 9.0.0.0" > "$PWD/update-installed.txt"

#!/bin/sh
# Prints the README's table of the shipped airplanes' flight figures,
# measured by skymodel in the ready-to-fly folder of a build (build/release
# unless given).
set -e
build=${1:-build/release}
cd "$build/fly"
exec ../tools/skymodel/skymodel table TRAINER ACRO GLIDER PARKFLY SPORT

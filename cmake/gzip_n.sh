#!/bin/sh
# gzip -9n FILE > OUT: compressed without a name or a time stamp, so the output repeats.
set -e
gzip -9n -c "$1" > "$2"

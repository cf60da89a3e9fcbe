#!/usr/bin/env bash
# Writes the small seed corpora of the replay fuzzers: movies from the tests' movie tool and the
# default movie, and a tiny stored loop written by the loop writer itself.
# usage: fuzz/replay/make-corpus.sh BUILD_DIR   (a dev build: bin/Glowpane.swf, tests/replay_test_movie)
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for kind in nested script small stop intro label; do "$build/tests/replay_test_movie" "$here/corpus/movie/$kind.swf" "$kind"; done
cp "$build/bin/Glowpane.swf" "$here/corpus/movie/default.swf"

# Three frames of 64x32: a full picture, a moved square, the picture again.
cat >"$work/seed.cpp" <<'CPP'
#include "CLoopWriter.h"
#include <cstdio>
#include <vector>
int main(int, char** argv)
{
    const uint32_t w = 64, h = 32;
    CLoopWriter writer(w, h, 3, 12 << 8);
    for (uint32_t f = 0; f < 3; ++f) {
        std::vector<uint32_t> pixels(w * h, 0xff000000u | (f == 1 ? 0x203040u : 0x102030u));
        for (uint32_t y = 4; y < 12; ++y)
            for (uint32_t x = 8 * f; x < 8 * f + 8; ++x) pixels[y * w + x] = 0xffff00ffu;
        if (!writer.AddFrame(pixels.data(), w)) return 1;
    }
    std::vector<uint8_t> file;
    if (!writer.Finish(file)) return 1;
    FILE* out = std::fopen(argv[1], "wb");
    return out && std::fwrite(file.data(), 1, file.size(), out) == file.size() && std::fclose(out) == 0 ? 0 : 1;
}
CPP
c++ -std=c++17 -O1 -I"$src/replay" "$work/seed.cpp" "$src/replay/CLoopWriter.cpp" -lzstd -o "$work/seed"
"$work/seed" "$here/corpus/loop/three-frames.glwloop"

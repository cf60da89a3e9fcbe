# The two set-up commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
.PHONY: deps build run test fuzz asan package format clean

deps:
	scripts/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

run: build
	scripts/run-main.sh

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -LE gui

# Fuzzers run first for a bounded time; the main suite's CTest summary closes the run.
test: build fuzz
	ctest --preset dev

package: build
	cmake --build --preset dev --target package

# Applies .clang-format to every C++ source and header of ours (node_modules and build trees aside).
FORMAT_DIRS = engine package platform widgets editor installer saver cli tests bench fuzz assets
format:
	find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i --style=file

clean:
	rm -rf build build-asan build-fuzz

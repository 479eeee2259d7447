# Thin wrapper over CMake presets; see README.md.
SHELL := /bin/bash

PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy shellcheck python3 \
	qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-httpserver-dev qt6-websockets-dev qt6-tools-dev qt6-l10n-tools qt6-charts-dev \
	libqt6sql6-sqlite libqt6sql6-psql qtkeychain-qt6-dev libssl-dev \
	libbenchmark-dev xvfb xauth wrk postgresql curl poppler-utils \
	dpkg-dev desktop-file-utils appstream nginx sqlite3

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
FUZZ_SECONDS ?= 60

.PHONY: deps build test test-asan test-asan-windows test-tsan check run bench bench-server fuzz package clean

# Installs only what is missing, so a second run does nothing.
deps:
	@missing=$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing:" $$missing; \
		$(SUDO) apt-get update -q && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -q $$missing; \
	fi

build: deps
	cmake --preset default
	cmake --build --preset default

test: build
	ctest --preset default
	$(MAKE) --no-print-directory check
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-asan-windows
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=30

# The format, the shell scripts, the layers of the folders, clang-tidy on every
# source (those it passed unchanged are skipped: scripts/tidy-passed.txt, to be
# committed), and that windows leave timers, clock, history, requests and file
# writes to their sessions.
check: build
	scripts/check-format.sh
	scripts/check-shell.sh
	scripts/check-layers.sh build/default
	scripts/tidy.py build/default
	scripts/check-windows.sh

# The logic libraries and the server once more under AddressSanitizer and UBSan,
# with the stricter warnings as errors.
test-asan:
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The windows and the HTML view under the same sanitizers, offscreen: only the
# window tests and what they link are built. Chromium's and the system
# libraries' own leaks are suppressed in cmake/lsan-windows.supp; Chromium
# frees some objects with a sized delete of another type, so that check is
# off here (new_delete_type_mismatch=0 in the preset).
test-asan-windows:
	cmake --preset asan-windows
	cmake --build --preset asan-windows
	ctest --preset asan-windows

# What runs on more than one thread (the server's database worker, the history
# store, the learning search) under ThreadSanitizer: only those tests are built.
test-tsan:
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan

run: build
	@for f in data/sets/*.txt; do build/default/src/cli/quizora-cli check "$$f" || exit 1; done
	scripts/run.sh

bench: build
	build/default/bench/quizora-bench
	build/default/bench/quizora-bench-ratios --cli=build/default/src/cli/quizora-cli

# The web server under wrk: archive page, set download, result publishing.
bench-server: build
	bench/server/wrk.sh build/default/server/quizora-server

# The Debian package (build/default/quizora_*.deb): the three programs, the
# desktop entry with icon and AppStream metadata, the sample sets.
package: build
	cmake --build --preset default --target package

# Each target for FUZZ_SECONDS; the first folder (in the build tree, so a run
# changes nothing in the sources) keeps what it finds, the others are
# read-only seeds.
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz --target fuzz_reader fuzz_convert fuzz_requesthead
	mkdir -p build/fuzz/corpus-reader build/fuzz/corpus-convert build/fuzz/corpus-requesthead
	build/fuzz/fuzz/fuzz_reader build/fuzz/corpus-reader data/sets $(FUZZ_FLAGS)
	build/fuzz/fuzz/fuzz_convert build/fuzz/corpus-convert tests/convert/fixtures data/sets \
		-dict=fuzz/convert.dict $(FUZZ_FLAGS)
	build/fuzz/fuzz/fuzz_requesthead build/fuzz/corpus-requesthead fuzz/requesthead-seeds \
		-dict=fuzz/requesthead.dict $(FUZZ_FLAGS)

clean:
	rm -rf build

# TALVEN: the two commands of the README, and a few more for developers.
# CMake is the build; this file only strings the steps together.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: all deps configure build programs run test bench sanitize screenshot clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The two programs only: the tests and benchmarks are for `make test`.
programs: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target talven TALVENUpdate

run: programs
	./$(BUILD_DIR)/bin/talven

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Every benchmark runs; the command fails when one of them missed a target.
bench: build
	@if [ -d $(BUILD_DIR)/bench ]; then \
	  failed=0; \
	  for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] || continue; "$$b" || failed=1; done; \
	  exit $$failed; \
	else echo "No benchmarks built."; fi

# Every test built with clang under the address and undefined-behaviour
# sanitizers, in a build folder of its own (developers; not part of `make
# test`). Any report, leaks included, fails the test it came from.
SANITIZE_DIR ?= build-asan
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer
sanitize:
	@WITH_SANITIZERS=1 ./scripts/install-deps.sh
	@CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTALVEN_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# A picture of the running program under a virtual display (developers).
screenshot:
	@WITH_OPTIONAL=1 ./scripts/install-deps.sh
	@$(MAKE) --no-print-directory build
	./scripts/screenshot.sh

clean:
	rm -rf $(BUILD_DIR)

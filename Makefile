# TALVEN: the two commands of the README, and a few more for developers.
# CMake is the build; this file only strings the steps together.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 4)

.PHONY: all deps configure build run test bench screenshot clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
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

# A picture of the running program under a virtual display (developers).
screenshot:
	@WITH_OPTIONAL=1 ./scripts/install-deps.sh
	@$(MAKE) --no-print-directory build
	./scripts/screenshot.sh

clean:
	rm -rf $(BUILD_DIR)

# The README's commands. Each installs what is missing first, so a fresh Debian machine needs
# nothing else.
BUILD_DIR ?= build
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)

.PHONY: all deps configure build run test unit-tests fuzz-build bench screenshots clean

all: build

deps:
	scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLO_PCH=ON; \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/bin/quillo

# Every test: unit tests, integration tests inside a private X, D-Bus and sound session, and a
# short run of each fuzzer.
test: build fuzz-build
	scripts/with-test-session ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(CTEST_JOBS) --timeout 600
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(CTEST_JOBS)

unit-tests: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(CTEST_JOBS) -LE integration

fuzz-build: deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  cmake -S . -B $(FUZZ_DIR) -G Ninja -DQUILLO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++; \
	fi
	cmake --build $(FUZZ_DIR) -j $(JOBS)

bench: build
	@set -e; for b in $(BUILD_DIR)/bench/*; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_min_time=0.2; \
	done

# Every screenshot program (the suite's panel pages, then each tool's pages, light and dark),
# rendered headless to build/screenshots/*.png.
screenshots: build
	@set -e; for p in $(BUILD_DIR)/bin/*-screenshots; do echo "== $$p"; "$$p" $(BUILD_DIR)/screenshots; done

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR)

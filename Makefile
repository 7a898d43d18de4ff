# A thin front over CMake. `make run` and `make test` install what is missing, build, and then
# start the Pelmora window or run the whole test suite.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# ccache (installed by deps, the compiler launcher of .ci/configure) finds objects by paths
# relative to this tree, so that clones in other folders share its cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps configure build run test bench clean

all: build

deps:
	./.ci/install-deps

configure: deps
	./.ci/configure $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/pelmora

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) --timeout 600

bench: build
	for b in $(BUILD)/*_bench; do [ -x $$b ] && $$b; done

clean:
	rm -rf $(BUILD)

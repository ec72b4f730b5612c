# CrewDesk: one Makefile drives CMake (Ninja) for the C++ parts and npm/Vite for the interface.
#   make run     the product (bootstraps, builds, starts it)
#   make test    every test suite
#   make build   everything, without running
#   make bench   the benchmarks
#   make lint    the static checks (clang-format, clang-tidy, ESLint, ShellCheck), first in make test
SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD_TYPE ?= RelWithDebInfo
NATIVE_DIR := build/native
WEB_DIR    := build/web
WEB_STAMP  := $(WEB_DIR)/.stamp
NPM_STAMP  := node_modules/.crewdesk-lock-sha256
WASM_BUILD := build/wasm-cmake
# Debian's Emscripten finds its JavaScript dependencies (acorn) only through NODE_PATH.
EMSDK_ENV  := NODE_PATH=/usr/share/nodejs

WEB_INPUTS := $(shell find src public -type f 2>/dev/null) index.html jeppesen-admin.html vite.config.ts $(wildcard tsconfig*.json scripts/vite/*.ts) \
              package-lock.json config/build.json config/local.json $(wildcard build/wasm/*/*)

.PHONY: bootstrap build wasm web native native-product run test lint bench clean

bootstrap:
	@scripts/bootstrap

build: bootstrap
	@$(MAKE) --no-print-directory web native

# The WebAssembly modules (build/wasm/<module>/); Ninja keeps it incremental.
wasm:
	@[[ -f $(WASM_BUILD)/build.ninja ]] || $(EMSDK_ENV) emcmake cmake -S modules -B $(WASM_BUILD) \
	  -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev > /dev/null
	@set -o pipefail; $(EMSDK_ENV) cmake --build $(WASM_BUILD) | { grep -v '^ninja: no work to do' || true; }

web: wasm $(WEB_STAMP)

$(WEB_STAMP): $(WEB_INPUTS)
	@echo "== interface build"
	@npx tsc -b
	@npx vite build --logLevel warn
	@touch $@

native: $(WEB_STAMP)
	@echo "== native build"
	@cmake -S . -B $(NATIVE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -Wno-dev > /dev/null
	@cmake --build $(NATIVE_DIR)

# Only what the product runs: the server and the desktop host (tests and benchmarks are built
# by make test, make bench and make build).
PRODUCT_TARGETS := crewdesk-server crewdesk
native-product: $(WEB_STAMP)
	@echo "== native build (product)"
	@cmake -S . -B $(NATIVE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -Wno-dev > /dev/null
	@cmake --build $(NATIVE_DIR) --target $(PRODUCT_TARGETS)

run: bootstrap
	@$(MAKE) --no-print-directory web native-product
	@scripts/run

test: build
	@scripts/test-all

lint: build
	@scripts/lint

bench: build
	@scripts/bench-all

clean:
	rm -rf build

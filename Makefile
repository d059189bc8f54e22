# Lyravine: one entry point for building, running, testing and measuring.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
DATA_DIR ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/lyravine
# The password of the demo accounts `make run` seeds on its first run (see README.md).
DEMO_PASSWORD ?= lyravine-demo
# Where `make install` puts the desktop package; any writable folder works without root.
PREFIX ?= /usr/local
CPP_SOURCES = $(shell git ls-files -co --exclude-standard -- 'backend/*.cpp' 'backend/*.h' 'bench/*.cpp' 'bench/*.h' 'host/*.cpp' 'host/*.h')

SERVER_BIN = $(abspath $(BUILD_DIR))/bin/lyravine-server

.PHONY: all bootstrap configure build run install test bench fuzz fmt lint clean
.PHONY: node-fmt-check node-lint node-typecheck sdk-test client-test client-build e2e-test

all: build

bootstrap:
	@scripts/bootstrap

# The build directory also holds the test-only host that WebDriver drives (a few seconds more).
$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
	  -DLYRAVINE_AUTOMATION=ON

configure: bootstrap $(BUILD_DIR)/build.ninja

# The host compiles the built client in, so the client is built first.
build: configure client-build
	cmake --build $(BUILD_DIR) -j $(JOBS)

# With a display the service runs behind the desktop window; without one it serves a browser.
run: build
	LYRAVINE_DEMO_PASSWORD="$(DEMO_PASSWORD)" scripts/run "$(BUILD_DIR)" "$(DATA_DIR)"

install: build
	cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

test: build
	@scripts/check-format
	$(MAKE) node-fmt-check node-lint node-typecheck
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) sdk-test client-test e2e-test

# The Node side: each check is its own step so that a failure names what failed. Format, lint
# and type-check cover every workspace (sdk/, client/, e2e/).
node-fmt-check: bootstrap
	npx prettier --check .

node-lint: bootstrap
	npx eslint .

node-typecheck: bootstrap
	npm run typecheck

# The SDK tests start the server built above, one per test file.
sdk-test: build
	LYRAVINE_SERVER_BIN=$(SERVER_BIN) npm test --workspace sdk

# The client's component tests share one server with the product's access rules.
client-test: build
	LYRAVINE_SERVER_BIN=$(SERVER_BIN) npm test --workspace client

# The built client (client/dist) is what the host compiles in and `serve --app` hands out.
client-build: bootstrap
	npm run build --workspace client

# The browser tests drive Debian's Chromium against one server that serves a same-origin build
# of the client (made by the tests themselves) and the platform service.
e2e-test: build
	LYRAVINE_SERVER_BIN=$(SERVER_BIN) npm test --workspace e2e

bench: build
	@scripts/run-benchmarks $(BUILD_DIR)

fuzz: bootstrap
	cmake -S . -B $(BUILD_DIR)-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRAVINE_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_DIR)-fuzz -j $(JOBS) --target fuzz_value_decoder fuzz_query_parser
	scripts/run-fuzzers $(BUILD_DIR)-fuzz

fmt: bootstrap
	clang-format -i $(CPP_SOURCES)
	npx prettier --write .

# clang-tidy needs each file's own compile command, which the batched test build does not list
# (its test files compile in groups), so lint reads a configuration without batches.
LINT_DIR = $(BUILD_DIR)-lint
$(LINT_DIR)/build.ninja:
	cmake -S . -B $(LINT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
	  -DLYRAVINE_AUTOMATION=ON -DLYRAVINE_BATCH_TESTS=OFF

lint: bootstrap $(LINT_DIR)/build.ninja
	@scripts/check-format
	$(MAKE) node-fmt-check node-lint node-typecheck
	clang-tidy -p $(LINT_DIR) --quiet $(filter %.cpp,$(CPP_SOURCES))

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-fuzz

# make run   installs what is missing, builds and opens the editor in a window.
# make test  installs what is missing, builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps build run test bench clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-window $(BUILD)/korvidex

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	@$(BUILD)/bench/korvidex_bench

# make docs  builds, then remakes the README's pictures in docs/images from docs/shots.
.PHONY: docs
docs: build
	@bash docs/make-screenshots $(BUILD)/korvidex

clean:
	@rm -rf $(BUILD)

# make run   installs what is missing, builds and opens the editor in a window.
# make test  installs what is missing, builds and runs every test: the suite, a bounded run
#            of every fuzzer, and the suite again under AddressSanitizer and
#            UndefinedBehaviorSanitizer.
# make fuzz  the fuzzers alone (FUZZ_SECONDS each; `make fuzz FUZZ_SECONDS=600` searches longer).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20

.PHONY: all deps build run test fuzz sanitize bench measure clean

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
	@bash scripts/fuzz $(FUZZ_SECONDS)
	@JOBS=$(JOBS) bash scripts/sanitize-test

fuzz: deps
	@bash scripts/fuzz $(FUZZ_SECONDS)

sanitize: deps
	@JOBS=$(JOBS) bash scripts/sanitize-test

bench: build
	@$(BUILD)/bench/korvidex_bench

# make measure  start-up time, memory, idle CPU and key-to-frame time of the window program.
measure: build
	@bash scripts/measure $(BUILD)

# make docs  builds, then remakes the README's pictures in docs/images from docs/shots.
.PHONY: docs
docs: build
	@bash docs/make-screenshots $(BUILD)/korvidex

clean:
	@rm -rf $(BUILD)

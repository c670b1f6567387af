# make run   installs what is missing, builds the program alone and opens it in a window.
# make test  installs what is missing, builds and runs every test: the suite, a bounded run
#            of every fuzzer, and the suite again under AddressSanitizer and
#            UndefinedBehaviorSanitizer.
# make install   the program, its desktop entry, icons, metainfo and man page under PREFIX
#                (default /usr/local), staged under DESTDIR when given.
# make package   a .deb of the same files (prefix /usr) in BUILD.
# make fuzz  the fuzzers alone (FUZZ_SECONDS each; `make fuzz FUZZ_SECONDS=600` searches longer).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20

PREFIX ?= /usr/local

.PHONY: all deps build run test fuzz sanitize bench measure clean install package

all: build

deps:
	@bash scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program is built, quietly: its compiler output goes to a log that is shown when
# the build fails.
run: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@echo "Building $(BUILD)/korvidex"
	@cmake --build $(BUILD) --target korvidex -j $(JOBS) >$(BUILD)/run-build.log 2>&1 || { cat $(BUILD)/run-build.log; exit 1; }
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

install: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build $(BUILD) --target korvidex korvidex_desktop_files -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build $(BUILD) --target korvidex korvidex_desktop_files -j $(JOBS)
	@cd $(BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD)

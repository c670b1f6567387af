# make run   installs what is missing, builds the program alone and opens it in a window.
# make test  installs what is missing, builds (the web edition too) and runs every test: the
#            suite with the browser suite, a bounded run of every fuzzer, and the suite again
#            under AddressSanitizer and UndefinedBehaviorSanitizer.
# make install   the program, its desktop entry, icons, metainfo and man page under PREFIX
#                (default /usr/local), staged under DESTDIR when given.
# make package   a .deb of the same files (prefix /usr) in BUILD.
# make web        builds the web edition into build-web/site; make serve-web serves it on
#                 127.0.0.1 (WEB_PORT, 8080 unless told).
# make fuzz  the fuzzers alone (FUZZ_SECONDS each; `make fuzz FUZZ_SECONDS=600` searches longer).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 20

PREFIX ?= /usr/local
WEB_BUILD ?= build-web
WEB_PORT ?= 8080

.PHONY: all deps build run test fuzz sanitize bench measure clean install package web serve-web

all: build

deps:
	@bash scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

web: deps
	@bash scripts/build-web $(WEB_BUILD) $(JOBS)

serve-web: web
	@echo "KORVIDEX at http://127.0.0.1:$(WEB_PORT)/"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# Only the program is built, quietly: its compiler output goes to a log that is shown when
# the build fails.
run: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@echo "Building $(BUILD)/korvidex"
	@cmake --build $(BUILD) --target korvidex -j $(JOBS) >$(BUILD)/run-build.log 2>&1 || { cat $(BUILD)/run-build.log; exit 1; }
	@bash scripts/run-window $(BUILD)/korvidex

test: build web
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@JOBS=$(JOBS) bash scripts/fuzz $(FUZZ_SECONDS)
	@JOBS=$(JOBS) bash scripts/sanitize-test

fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz $(FUZZ_SECONDS)

sanitize: deps
	@JOBS=$(JOBS) bash scripts/sanitize-test

bench: build
	@$(BUILD)/bench/korvidex_bench

# make measure  start-up time, memory, idle CPU and key-to-frame time of the window program,
#               render of 100 drawings to SVG (beside PNG), the printout PDF beside img2pdf and
#               a print run's peak memory, and the web edition's size, first frame, idle CPU
#               and key-to-canvas time.
measure: build web
	@bash scripts/measure $(BUILD)
	@bash scripts/measure-export $(BUILD)
	@bash scripts/measure-printout $(BUILD)
	@node scripts/measure-web.mjs $(WEB_BUILD)/site

# make docs  builds, then remakes the README's pictures in docs/images from docs/shots, and
#            the web edition's picture in docs/images/web.
.PHONY: docs
docs: build web
	@bash docs/make-screenshots $(BUILD)/korvidex
	@node docs/make-web-screenshot.mjs $(WEB_BUILD)/site

install: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@cmake --build $(BUILD) --target korvidex korvidex_desktop_files -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
	@cmake --build $(BUILD) --target korvidex korvidex_desktop_files -j $(JOBS)
	@cd $(BUILD) && cpack -G DEB

clean:
	@rm -rf $(BUILD) $(WEB_BUILD)

# Short commands around CMake. `make test`, `make demo` and `make docs` install
# what is missing from Debian's packages when run as root (scripts/install-deps).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DZV_WERROR=$${ZV_WERROR:-OFF} $(CMAKE_FLAGS)
# What the program needs to run and to be installed: zvdump, the library with
# its resource file, the man page and the shell completions.
PROGRAM_TARGETS = zvdump zvdump_manual_pages

.PHONY: all deps build program test test-asan fuzz demo install docs bench format-check clean

all: build

deps:
	@bash scripts/install-deps

# The tests and benchmarks are built unless a build folder says otherwise;
# `make test` turns them on in a folder `make demo` made without them.
build: deps
	$(CONFIGURE) -DZV_BUILD_TESTS=ON -DZV_BUILD_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)

# A build folder of the program alone, unless there is one already.
program:
	@test -f $(BUILD)/build.ninja || $(CONFIGURE) -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAM_TARGETS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZV_BUILD_BENCH=OFF \
	  -DZV_SANITIZE=address,undefined $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The fuzz targets built with clang, libFuzzer, ASan and UBSan in their own
# folder, each run for FUZZ_SECONDS (the kept inputs also run in `make test`).
fuzz:
	@bash scripts/install-deps fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_FUZZ=ON -DZV_SANITIZE=address,undefined -DZV_WERROR=$${ZV_WERROR:-OFF} \
	  -DZV_BUILD_TESTS=OFF -DZV_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)
	@$(MAKE) --no-print-directory difftest

# The differential tester of translated SQL, longer than in `make test`:
# this many views, CHECKs, triggers and defaults on each test server.
DIFFTEST_VIEWS ?= 3000
DIFFTEST_CHECKS ?= 600
DIFFTEST_TRIGGERS ?= 400
DIFFTEST_DEFAULTS ?= 400
difftest: build
	ZV_DIFFTEST_VIEWS=$(DIFFTEST_VIEWS) ZV_DIFFTEST_CHECKS=$(DIFFTEST_CHECKS) \
	  ZV_DIFFTEST_TRIGGERS=$(DIFFTEST_TRIGGERS) ZV_DIFFTEST_DEFAULTS=$(DIFFTEST_DEFAULTS) \
	  ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -R 'DiffTest'

# The demo builds the program alone, and its packages include no server.
demo:
	@bash scripts/install-deps demo
	@$(MAKE) --no-print-directory program
	@bash scripts/demo $(BUILD)

# zvdump, its library, headers, man page and completions under PREFIX (with
# DESTDIR before it, for a package).
install: program
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The library's API pages from its public headers (docs/Doxyfile), in
# $(BUILD)/docs/html; a warning fails the build.
docs:
	@bash scripts/install-deps docs
	@mkdir -p $(BUILD)/docs
	ZV_DOCS_OUT=$(abspath $(BUILD))/docs doxygen docs/Doxyfile

bench: build
	@BUILD=$(abspath $(BUILD)) bash bench/compare.sh

format-check:
	@if ! command -v clang-format >/dev/null; then echo "format-check: no clang-format, skipped"; \
	else clang-format --dry-run --Werror $$(git ls-files '*.h' '*.cpp'); fi

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# The one front door: `make run` starts the arena, `make test` runs every test.
# Both install the Debian packages that are missing, then configure and build with CMake and Ninja.

SHELL := /bin/bash
PACKAGES := cmake ninja-build g++ pkg-config qt6-base-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libstb-dev nlohmann-json3-dev libxcb1-dev libxcb-shm0-dev \
            libfreetype-dev fonts-dejavu-core xvfb xauth x11-apps libsqlite3-dev parallel \
            chromium clang-14 libclang-rt-14-dev libwebp-dev libgif-dev \
            libseccomp-dev emscripten nodejs libboost-dev libcli11-dev libpq-dev postgresql \
            libssl-dev valgrind lld
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)
SUPPRESSIONS := $(CURDIR)/tests/sanitizers
XVFB := xvfb-run -a -s "-screen 0 1280x1024x24 -noreset"
CTEST := ctest --output-on-failure --timeout 600 -j $(JOBS)

export ASAN_OPTIONS := detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1
export LSAN_OPTIONS := suppressions=$(SUPPRESSIONS)/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS := halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS := halt_on_error=1:second_deadlock_stack=1:suppressions=$(SUPPRESSIONS)/tsan.supp

# The sanitizer and fuzz trees are built by clang, which compiles with the checks in about 60% of
# GCC's time (and warns where GCC does not: both compilers' warnings are errors in make test); the
# optimised tree is GCC's. They compile each target's sources sixteen at a time as one unit (a
# unity build) and keep only the line tables their reports need (-g1): the same checks, built in
# about a third of the time. The Release tree stays an ordinary build for the program's own
# sources, which shows each compiles on its own; the tests' own code is a unity build in every
# tree, and the address tree compiles it without the checks (tests/CMakeLists.txt says why). The
# sanitizer and fuzz trees link with lld, which links their large instrumented programs in about
# half the time of the default linker.
LLD := -fuse-ld=lld
SANITIZER_TREE := -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARENA_WERROR=ON -DCMAKE_UNITY_BUILD=ON \
                  -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
                  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
                  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
                  -DCMAKE_EXE_LINKER_FLAGS=$(LLD) -DCMAKE_SHARED_LINKER_FLAGS=$(LLD) \
                  -DCMAKE_MODULE_LINKER_FLAGS=$(LLD)

.PHONY: deps configure build run install deb test test-main build-asan test-asan build-tsan test-tsan \
        build-fuzz test-fuzz fuzz bench format clean

deps:
	@missing=$$(for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

# The program and everything it needs land in build/bin/.
configure: deps
	cmake -S . -B build/main -G Ninja -DCMAKE_BUILD_TYPE=Release -DARENA_WERROR=ON \
	  -DARENA_OUTPUT_DIR=$(CURDIR)/build/bin

build: configure
	cmake --build build/main -j $(JOBS)

# Only what the window needs (the target `window`): tests and benchmarks wait for make test and
# make bench.
run: configure
	cmake --build build/main -j $(JOBS) --target window
	@if [ -x build/bin/arena ]; then cd build/bin && ./arena; \
	else echo "The arena window is not built yet: build/bin/arena does not exist."; exit 1; fi

# Installs the programs, the engine, the players, the pictures, the font, the maps, the player
# header and the CMake package ArenaPlayer under PREFIX (the programs in PREFIX/lib/arena, linked
# from PREFIX/bin).
PREFIX ?= /usr/local
install: build
	cmake --install build/main --prefix $(PREFIX)

# The Debian package of everything the build installs, under /usr, in build/deb/; then checked:
# its files where Debian wants them, lintian without errors, its programs run from an extracted
# copy (the same check is a test of make test).
deb: build
	cd build/main && cpack -G DEB -B $(CURDIR)/build/deb
	package/deb/check_deb.sh build/deb/arena_*.deb

# make test builds the optimised tree, then runs the trees' tests one after the other while the next
# tree builds at idle priority beside them (`chrt --idle`: only on what the tests leave of the
# processors). Each step's output is printed whole when it ends; a failure of any step fails make
# test once the step beside it has ended.
test: build
	$(MAKE) --no-print-directory -j 2 --output-sync=target MAKE_TEST=1 \
	  test-main test-asan test-tsan test-fuzz

ifdef MAKE_TEST
BESIDE_TESTS := chrt --idle 0
test-asan: | test-main
build-tsan: | build-asan
test-tsan: | test-asan
build-fuzz: | build-tsan
test-fuzz: | test-tsan
endif

# Under make test the optimised tree is built before.
test-main: $(if $(MAKE_TEST),,build)
	cd build/main && $(XVFB) $(CTEST)

build-asan: deps
	$(BESIDE_TESTS) cmake -S . -B build/asan $(SANITIZER_TREE) -DARENA_SANITIZE=address
	$(BESIDE_TESTS) cmake --build build/asan -j $(JOBS)

test-asan: build-asan
	cd build/asan && $(XVFB) $(CTEST) -LE nosan

# Only the tests that involve threads run under ThreadSanitizer.
build-tsan: deps
	$(BESIDE_TESTS) cmake -S . -B build/tsan $(SANITIZER_TREE) -DARENA_SANITIZE=thread
	$(BESIDE_TESTS) cmake --build build/tsan -j $(JOBS) --target thread_tests

test-tsan: build-tsan
	cd build/tsan && $(XVFB) $(CTEST) -L threads -LE nosan

# The fuzzers of the rules, of the player protocol and of the replay reader, built with clang and
# libFuzzer, run side by side for FUZZ_SECONDS seconds each from their seed corpus in
# tests/fuzz/corpus/NAME; `make fuzz FUZZ_SECONDS=600` runs them longer. What they grow and find
# stays in build/fuzz/run/NAME/. Each fuzzer's report is printed whole when it ends, and a finding
# of any of them fails the target once the others have ended.
FUZZ_SECONDS ?= 20
FUZZERS := rules protocol replay
build-fuzz: deps
	$(BESIDE_TESTS) cmake -S . -B build/fuzz $(SANITIZER_TREE) -DARENA_SANITIZE=fuzzer
	$(BESIDE_TESTS) cmake --build build/fuzz -j $(JOBS) --target $(addsuffix _fuzzer,$(FUZZERS))

test-fuzz fuzz: build-fuzz
	parallel --will-cite --jobs 0 --halt soon,fail=1 \
	  tests/fuzz/run_fuzzer.sh build/fuzz/tests/{}_fuzzer $(FUZZ_SECONDS) tests/fuzz/corpus/{} \
	    build/fuzz/run/{} ::: $(FUZZERS)

bench: build
	@for b in build/main/bench/*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build

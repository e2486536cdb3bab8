# The two set-up commands: `make run` (demo device) and `make test` (every suite, then sanitizers).
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
DEMO_ROOT ?= $(CURDIR)/.demo/device
CCACHE := $(shell command -v ccache 2>/dev/null)
CMAKE_FLAGS = -G Ninja -DNB_WERROR=ON $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE))

.PHONY: run test deps build build-asan test-tsan

deps:
	@bash tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DNB_SANITIZE=ON -DNB_BENCH=OFF >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

test: build build-asan
	@bash tools/checks/check-format.sh
	@bash tools/checks/check-layers.sh
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

run: build
	@bash tools/run-demo.sh "$(BUILD)" "$(DEMO_ROOT)"

# The threaded suites under ThreadSanitizer, in a build folder of their own.
TSAN_SUITES ?= tests/views/lists/test_views_lists
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNB_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(notdir $(TSAN_SUITES))
	@for suite in $(TSAN_SUITES); do \
	  mkdir -p -m 700 $(TSAN_BUILD)/$$(dirname $$suite)/runtime; \
	  NIMBREL_RUNTIME_DIR=$(CURDIR)/$(TSAN_BUILD)/$$(dirname $$suite)/runtime \
	  TSAN_OPTIONS="halt_on_error=1 exitcode=66 suppressions=$(CURDIR)/tests/tsan.supp" \
	  $(TSAN_BUILD)/$$suite --gtest_filter='*Stress*' || exit 1; \
	done

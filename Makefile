# Two entry points: `make run` builds a release and runs the demo,
# `make test` builds with the sanitizers and runs every test.
RELEASE_DIR := build/release
TEST_DIR    := build/asan
FUZZ_DIR    := build/fuzz
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 600

.PHONY: run test deps deps-list release fuzz fuzz-eval bench

# Installs only what is missing, package by package (scripts/deps.sh says why).
deps:
	@scripts/deps.sh install

# What `deps` would install here; BARE=1: on a machine that has none of the tools.
deps-list:
	@scripts/deps.sh list $(if $(BARE),--bare)

release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	$(RELEASE_DIR)/vesk run examples/hello.vesk

test: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# Random programs, each run with the evaluator's fast paths on and off (VESK_PLAIN_EVAL=1), for
# as long as asked; differing programs are kept with both outputs: make fuzz-eval FUZZ_SECONDS=1800
fuzz-eval: release
	python3 tests/evalmodes/random_programs.py --vesk $(RELEASE_DIR)/vesk --seconds $(FUZZ_SECONDS) --random --jobs 3

# Fuzzing is not part of the tests: make fuzz FUZZ_SECONDS=600 [FUZZ_TARGET=frontend_fuzzer]
FUZZ_TARGET ?= frontend_fuzzer
fuzz: deps
	@{ command -v clang++-14 && ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a; } >/dev/null 2>&1 || \
	  { [ "$$(id -u)" = 0 ] && apt-get update -qq && apt-get install -y -qq clang-14 libclang-rt-14-dev >/dev/null; }
	@cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target $(FUZZ_TARGET)
	mkdir -p $(FUZZ_DIR)/corpus-$(FUZZ_TARGET)
	$(FUZZ_DIR)/fuzz/$(FUZZ_TARGET) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_DIR)/corpus-$(FUZZ_TARGET) fuzz/seeds/$(FUZZ_TARGET)

bench: release
	@bench/run_all.sh $(RELEASE_DIR)

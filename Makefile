# The two set-up commands of the README are `make run` and `make test`; the rest are
# for developers.
.PHONY: run test build fuzz bench install resources clean

PREFIX ?= /usr/local

run:
	scripts/run.sh

test:
	scripts/test.sh

build:
	scripts/deps.sh
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j$$(nproc)

fuzz:
	scripts/deps.sh
	scripts/fuzz.sh 300

bench: build
	for b in build/bench/bench_*; do $$b; done

install: build
	cmake --install build --prefix "$(PREFIX)"

resources:
	scripts/deps.sh
	cmake -S . -B build -G Ninja >/dev/null
	cmake --build build --target generate_resources
	build/resources/generate_resources resources/pictures

clean:
	rm -rf build build-asan build-fuzz

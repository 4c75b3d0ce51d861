# The two set-up commands of the README are `make run` and `make test`; the rest are
# for developers.
.PHONY: run test build windows fuzz bench install resources clean

PREFIX ?= /usr/local

run:
	scripts/run.sh

test:
	scripts/test.sh

build:
	scripts/deps.sh runtime build
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build -j$$(nproc)

# Tessal.scr for Windows, 64-bit in build-windows/ and 32-bit in build-windows-32/.
windows:
	scripts/deps.sh build windows
	scripts/windows.sh

fuzz:
	scripts/deps.sh runtime build test
	scripts/fuzz.sh 300

bench:
	scripts/deps.sh runtime build test
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAL_BENCH=ON >/dev/null
	cmake --build build -j$$(nproc)
	for b in build/bench/bench_*; do $$b; done

# Installs no packages: it says which are missing. The prefix is also built in (the
# settings dialog's home page is the installed README), so it is configured, not only
# given to the install step.
install:
	scripts/deps.sh --check build
	scripts/deps.sh --warn runtime
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	cmake --build build -j$$(nproc)
	cmake --install build --strip

resources:
	scripts/deps.sh runtime build
	cmake -S . -B build -G Ninja >/dev/null
	cmake --build build --target generate_resources
	build/resources/generate_resources resources/pictures

clean:
	rm -rf build build-asan build-fuzz build-release build-windows build-windows-32

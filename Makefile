# The entry points; everything else is CMake (see README.md).
.PHONY: run test fuzz peers
run:
	./scripts/build.sh run
test:
	./scripts/build.sh test
fuzz:
	./scripts/fuzz.sh
peers:
	./scripts/peers.sh

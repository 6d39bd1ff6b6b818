# The entry points; everything else is CMake (see README.md).
.PHONY: run test test-long check-threads fuzz peers
# make run EDITION=a or EDITION=grey starts another edition than B.
EDITION ?= b
run:
	EDITION=$(EDITION) ./scripts/build.sh run
test:
	./scripts/build.sh test
test-long:
	./scripts/build.sh test-long
check-threads:
	./scripts/build.sh check-threads
fuzz:
	./scripts/fuzz.sh
peers:
	./scripts/peers.sh

# The two entry points; everything else is CMake (see README.md).
.PHONY: run test
run:
	./scripts/build.sh run
test:
	./scripts/build.sh test

// Where the checkout's own files are, for tests and demos that read the
// program's resources or the test data in place.
//
// The folders are written into one small source when the build tree is
// configured, not passed to every test as macros: a path on the command line
// makes each test object differ from one checkout to another, and a clone in
// another folder would then compile every test again instead of reusing the
// compiler cache.
#pragma once

#include <string>

namespace kvtest {

// The checkout's root folder (resources/ and tests/ lie under it).
const std::string& source_dir();

// The test data folder, tests/data under the root.
const std::string& test_data_dir();

}  // namespace kvtest

// Hands the undefined-behaviour checker the script tests' suppressions (see
// ubsan_engine.supp): the engine's string values sit at 4-byte alignment.
// Options from UBSAN_OPTIONS still apply on top of these.
extern "C" const char* __ubsan_default_options() { return "suppressions=" KV_UBSAN_SUPPRESSIONS; }

/*
 * Prints a one-line notice and exits with status 0.
 */
#include <cstdio>

int main() {
  std::puts("kv7: the program is not assembled yet.");
  return 0;
}

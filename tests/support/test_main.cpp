// The test programs' main. Their tests are in the layers' test code libraries, linked whole: each
// test registers itself when the program starts. GoogleTest's own main is a library, and CMake
// makes no program of libraries alone: this file is the programs' one source.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

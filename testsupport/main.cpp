// The main() of test executables that start child processes (see child.h): a child runs its
// body; otherwise every test runs, as with GoogleTest's own main.
#include <gtest/gtest.h>

#include "testsupport/child.h"

int main(int argc, char** argv) {
    int status = 0;
    if (testsupport::runChildIfAsked(argc, argv, status)) return status;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

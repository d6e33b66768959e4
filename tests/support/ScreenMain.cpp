/*
 * Runs the screen tests and returns GoogleTest's result as exit code.
 */
#include "ScreenFixture.h"

int main(int argc, char **argv)
{
    return juntamesa::testing::runScreenTests(argc, argv);
}

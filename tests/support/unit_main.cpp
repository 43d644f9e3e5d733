// Entry of the test program without windows: the toolkit's base is initialised, no display needed.
#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/log.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    wxLog::EnableLogging(false);
    return RUN_ALL_TESTS();
}

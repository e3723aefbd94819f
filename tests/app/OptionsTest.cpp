// The command-line parser: every bad option is one line, whatever its value holds or how large.
#include <gtest/gtest.h>

#include "app/Options.h"

TEST(Options, BadValuesGiveOneLineNamingWhatIsWrong) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--size", "99999x99999"}, "from 16 to 16384 pixels"},
        {{"--size", "540x99999999999999999999999"}, "from 16 to 16384 pixels"},
        {{"--size", "540x"}, "wants WIDTHxHEIGHT"},
        {{"--size", "-540x960"}, "wants WIDTHxHEIGHT"},
        {{"--frames", "99999999999999999999"}, "from 0 to 2000000000"},
        {{"--seed", "-1"}, "whole number"},
        {{"--fps", "4\n0"}, "not '4?0'"},
        {{"--size", "999-ri:e99x9999\n99"}, "wants WIDTHxHEIGHT"},
        {{"--bogus\r\n--help"}, "unknown option '--bogus??--help'"},
        {{"--capture-every", "2"}, "needs --capture DIR"},
        {{"--capture", "f", "--capture-every", "0"}, "from 1 to 1000000"},
        {{"--headless", "--no-render", "--capture", "f"}, "--capture needs drawing"},
    };
    for (const auto& [args, says] : cases) {
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(says), std::string::npos) << error;
        EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << "one line: " << error;
    }
    std::string error;
    auto o = app::ParseOptions({"--size", "16384x16"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->width, 16384);
    EXPECT_EQ(o->height, 16);
}

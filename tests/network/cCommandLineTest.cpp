// Cutting command lines and reading their numbers.
#include "network/cCommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, CutsVerbObjectAndArguments) {
    const cCommandLine cue("LOG CUE 2024-05-01T10:00:00Z,1");
    EXPECT_EQ(cue.Verb(), "LOG");
    EXPECT_EQ(cue.Object(), "CUE");
    EXPECT_EQ(cue.ArgumentsText(), "2024-05-01T10:00:00Z,1");
    EXPECT_EQ(cue.Arguments(), (std::vector<std::string>{"2024-05-01T10:00:00Z", "1"}));

    const cCommandLine bare("KILL");
    EXPECT_EQ(bare.Verb(), "KILL");
    EXPECT_EQ(bare.Object(), "");
    EXPECT_TRUE(bare.Arguments().empty());

    const cCommandLine objectOnly("GET TIME");
    EXPECT_EQ(objectOnly.Object(), "TIME");
    EXPECT_EQ(objectOnly.ArgumentsText(), "");

    // Empty fields count and fields are not trimmed one by one.
    const cCommandLine fields("GET LOG BLS,, a ,");
    EXPECT_EQ(fields.Arguments(), (std::vector<std::string>{"BLS", "", " a ", ""}));
    EXPECT_TRUE(fields.ArgumentIs(0, "bls"));
    EXPECT_EQ(fields.Argument(9), "");

    // The line itself keeps its letter case; keywords compare without it.
    const cCommandLine lower("log play x");
    EXPECT_TRUE(lower.VerbIs("LOG"));
    EXPECT_TRUE(lower.ObjectIs("PLAY"));
    EXPECT_EQ(lower.Line(), "log play x");
}

TEST(CommandLine, NumbersRoundHalvesToEvenAndRefuseOutOfRange) {
    struct Case {
        const char* field;
        std::optional<int16_t> expected;
    };
    const Case cases[] = {
        {"5", 5},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"  7 ", 7},
        {"32767", 32767},
        {"-32768", -32768},
        {".5", 0},
        {"5.", 5},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"99999999999999999999999999", std::nullopt},
        // Read whole or not at all: never the number at the field's start.
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"  7x", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cCommandLine::Number(c.field), c.expected) << c.field;
    }
    EXPECT_EQ(cCommandLine("CG PLAY 5,1").ArgumentsNumber(), int16_t{5});
    EXPECT_EQ(cCommandLine("CG PLAY").ArgumentsNumber(), int16_t{0});
    // Past the fields a command reads: nothing, or one whole number.
    EXPECT_TRUE(cCommandLine("CG PLAY 5").NothingPast(1));
    EXPECT_TRUE(cCommandLine("CG PLAY 5,1").NothingPast(1));
    EXPECT_FALSE(cCommandLine("CG PLAY 5,1x").NothingPast(1));
    EXPECT_FALSE(cCommandLine("CG PLAY 5,1,1").NothingPast(1));
    EXPECT_FALSE(cCommandLine("LOG RECUE x").NothingPast(0));
}

// Typed lyric text into syllables.
#include <gtest/gtest.h>

#include "editing/lyrics_edit.h"

namespace {

// Runs a table of typed lyrics through split_syllables and compares the whole returned vector with
// the expected one, so order, count and joined text are checked together. The text is handled as
// bytes, and a Chinese character takes two of them. The table covers the separators, the joining
// tilde, punctuation that clings to a neighbour, and input that yields no syllable.
struct SplitCase {
    const char* name;
    std::string typed;
    std::vector<std::string> syllables;
};

TEST(SyllableSplit, TypedTextGivesTheSyllablesStored)
{
    // The bytes are spelled as escapes, so the test does not depend on the encoding the source is
    // saved or compiled in.
    const std::string ni = "\xc4\xe3", hao = "\xba\xc3";                   // two Chinese characters
    const std::string open_quote = "\xa1\xb0", close_quote = "\xa1\xb1";   // full-width quotes
    const std::string comma = "\xa3\xac";                                  // full-width comma
    const std::vector<SplitCase> cases = {
        {"hyphen splits and marks the first half", "Hel-lo", {"Hel^", "lo"}},
        {"escaped hyphen stays in the word", "a\\-b", {"a-b"}},
        {"star is a blank syllable", "*", {" "}},
        {"extender and bar stand alone", "_ | la_", {"_", "|", "la", "_"}},
        {"lone hyphen", "a - b", {"a", "^", "b"}},
        {"spaces separate", "  la  ti   do ", {"la", "ti", "do"}},
        {"two Chinese characters are two syllables", ni + hao, {ni, hao}},
        {"a tilde joins them", ni + "~" + hao, {ni + hao}},
        {"tilde between words", "a~b", {"ab"}},
        {"opening quote starts a syllable, goes with what follows",
         ni + open_quote + hao + close_quote,
         {ni, open_quote + hao + close_quote}},
        {"full-width comma stays with its character", ni + comma + hao, {ni + comma, hao}},
        {"ASCII punctuation after a character stays, a letter does not", ni + "," + "ab", {ni + ",", "ab"}},
        {"star inside a word ends it", "la*ti", {"la", " ", "ti"}},
        {"lead byte at the end is dropped", "la\xc4", {"la"}},
        {"lead byte alone", "\xc4", {}},
        {"empty", "", {}},
        {"tilde alone", "~ ~", {}},
    };
    for (const SplitCase& c : cases) {
        // The trace adds the row's name to a failure, which would otherwise show just the two
        // vectors.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split_syllables(c.typed), c.syllables);
    }
}

}   // namespace

// Beams by the beat of the meter and the beam tools on symbols in memory.
#include <gtest/gtest.h>

#include <sstream>

#include "editing/beam_tools.h"
#include "tests/engine_state_fixture.h"

namespace {

// "24" a note of that length, "r24" a rest, "|" a bar line.
std::vector<SymbolRecord> symbols_of(const std::string& spec)
{
    std::vector<SymbolRecord> out;
    std::istringstream in(spec);
    std::string word;
    while (in >> word) {
        SymbolRecord s = symbol_template;
        if (word == "|") {
            s.type = BAR;
        } else {
            s.type = word[0] == 'r' ? REST : NOTE;
            // The "r" is cut off before std::stoi, which throws on a word that does not begin with
            // a number.
            s.length = std::stoi(word[0] == 'r' ? word.substr(1) : word);
            NoteHead head;
            head.length = s.length;
            s.heads.push_back(head);
            s.head_count = 1;
        }
        // Each symbol starts out alone, so a parenthesis from beams_of() shows a mark that was
        // cleared after this point.
        s.beam_start = s.beam_end = 1;
        out.push_back(s);
    }
    return out;
}

// "(" a beam starts, ")" it ends, neither: inside a beam; both: alone.
std::string beams_of(const std::vector<SymbolRecord>& symbols)
{
    std::string out;
    for (const SymbolRecord& s : symbols) {
        if (!out.empty())
            out += ' ';
        if (s.type == BAR) {
            out += "|";
            continue;
        }
        const std::string body = (s.type == REST ? "r" : "") + std::to_string(s.length);
        // This test comes first because a lone symbol also satisfies the two below. Lone and inner
        // symbols both print as a bare length; only the parentheses around them tell which is
        // which.
        if (s.beam_start && s.beam_end)
            out += body;
        else if (s.beam_start)
            out += "(" + body;
        else if (s.beam_end)
            out += body + ")";
        else
            out += body;
    }
    return out;
}

struct RunCase {
    const char* name;
    std::string symbols;
    int beat;
    int style;
    std::string beams;
};

TEST(GroupRun, GroupsByTheBeat)
{
    // The expected groups add up lengths until the beat is full: with 72, three 24s close a group.
    // In "24 12 48" the sum is 36 and the 48 would pass the beat, so the group closes after the 12
    // and the 48 stands alone.
    const std::vector<RunCase> cases = {
        {"4/4 eighths in pairs", "24 24 24 24", 48, STYLE_STAFF, "(24 24) (24 24)"},
        {"6/8 eighths in threes", "24 24 24 24 24 24", 72, STYLE_STAFF, "(24 24 24) (24 24 24)"},
        {"dotted quarter and eighth stand alone", "72 24", 48, STYLE_STAFF, "72 24"},
        {"a quarter stands alone", "24 24 48 24 24", 48, STYLE_STAFF, "(24 24) 48 (24 24)"},
        {"dotted eighth and sixteenth", "36 12 36 12", 48, STYLE_STAFF, "(36 12) (36 12)"},
        {"four sixteenths", "12 12 12 12", 48, STYLE_STAFF, "(12 12 12 12)"},
        {"past the beat the group ends", "24 12 48", 48, STYLE_STAFF, "(24 12) 48"},
        {"an open group ends at the run's end", "24 12", 48, STYLE_STAFF, "(24 12)"},
        {"staff rest at the start stays out", "r24 24 24", 72, STYLE_STAFF, "r24 (24 24)"},
        {"staff rest at the end stays out", "24 24 r24", 72, STYLE_STAFF, "(24 24) r24"},
        {"jianpu rest stays in the group", "r24 24 24", 72, STYLE_JIANPU, "(r24 24 24)"},
        {"jianpu rest at the end too", "24 24 r24", 72, STYLE_JIANPU, "(24 24 r24)"},
        {"a lone symbol keeps its marks", "24", 48, STYLE_STAFF, "24"},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SymbolRecord> s = symbols_of(c.symbols);
        GroupRun(s, 0, static_cast<int>(s.size()) - 1, c.beat, c.style);
        EXPECT_EQ(beams_of(s), c.beams);
    }
}

TEST(BeatOfMeter, CompoundMetersAndBadDenominators)
{
    // The values fit a whole note of 192 units: 192 / 4 = 48, and for 6/8 and 3/8 three eighths of
    // 24 make 72. With 256 the whole-number quotient is 0, the same answer as for a zero or
    // negative denominator.
    EXPECT_EQ(beat_of_meter(4, 4), 48);
    EXPECT_EQ(beat_of_meter(6, 8), 72);
    EXPECT_EQ(beat_of_meter(3, 8), 72);
    EXPECT_EQ(beat_of_meter(2, 2), 96);
    EXPECT_EQ(beat_of_meter(4, 0), 0);
    EXPECT_EQ(beat_of_meter(4, 256), 0);
    EXPECT_EQ(beat_of_meter(4, -4), 0);
}

class BeamVoice : public EngineStateTest {
protected:
    // symbol_count includes the STAFF_END put after the spec's symbols, so the last symbol of the
    // spec is at symbol_count - 2.
    void set_voice(const std::string& spec, int style = STYLE_STAFF, int numerator = 4, int denominator = 4)
    {
        voice_count = 1;
        voice_table[0].style = style;
        voice_table[0].meter_start.numerator = numerator;
        voice_table[0].meter_start.denominator = denominator;
        voice_symbols[0] = symbols_of(spec);
        SymbolRecord end = symbol_template;
        end.type = STAFF_END;
        voice_symbols[0].push_back(end);
        voice_table[0].symbol_count = static_cast<int>(voice_symbols[0].size());
    }
    std::string beams() const
    {
        // set_voice() must run first: the closing STAFF_END is dropped here, and end() - 1 on an
        // empty vector is undefined.
        std::vector<SymbolRecord> s(voice_symbols[0].begin(), voice_symbols[0].end() - 1);
        return beams_of(s);
    }
    void set_meter(int column, int numerator, int denominator)
    {
        SymbolRecord& m = voice_symbols[0][column];
        // The whole symbol is overwritten, so the old length and heads are gone and beams() prints
        // the meter change as 0.
        m = symbol_template;
        m.type = TIMESIG;
        m.value_a = numerator;
        m.value_b = denominator;
    }
};

TEST_F(BeamVoice, GroupingByMeterFollowsMeterChangesAndStaysInItsRange)
{
    set_voice("24 24 24 24 | 24 24 24 24 24 24 24 24", STYLE_STAFF, 4, 4);
    set_meter(4, 6, 8);   // the bar line becomes a 6/8 change
    // Columns 5 to 12 are the eighths after the change. Threes close at 7 and 10; column 11 is the
    // range's end and 12 lies beyond it, so both stay alone.
    GroupBeamsByMeter(0, 0, 11);
    // The symbol at the range's end keeps its marks.
    EXPECT_EQ(beams(), "(24 24) (24 24) 0 (24 24 24) (24 24 24) 24 24");
}

TEST_F(BeamVoice, DenominatorsWithoutABeatKeepTheBeatBefore)
{
    // The threes after column 2 show that the beat of 72 from the 6/8 at the start still holds; a
    // beat of 48 would give pairs.
    for (int denominator : {0, 193, 1 << 20}) {
        SCOPED_TRACE(denominator);
        set_voice("24 24 24 24 24 24 24 24", STYLE_STAFF, 6, 8);
        set_meter(2, 4, denominator);
        GroupBeamsByMeter(0, 0, 8);
        EXPECT_EQ(beams(), "(24 24) 0 (24 24 24) (24 24)");
    }
}

TEST_F(BeamVoice, BeamSelectionMakesOneGroupBrokenByBarLines)
{
    struct Case {
        const char* name;
        std::string symbols;
        int style;
        std::string beams;
    };
    // The beat plays no part here: "24 r24 r24 24" lasts 96, twice the 4/4 beat, and still becomes
    // one group.
    const std::vector<Case> cases = {
        {"staff: a bar line makes two groups", "24 24 | 24 24", STYLE_STAFF, "(24 24) | (24 24)"},
        {"staff: rests lie under the beam", "24 r24 r24 24", STYLE_STAFF, "(24 r24 r24 24)"},
        {"staff: rests at the ends stay out", "r24 24 24 r24", STYLE_STAFF, "r24 (24 24) r24"},
        {"jianpu: rests are beamed", "r24 24 r24", STYLE_JIANPU, "(r24 24 r24)"},
        {"jianpu: a bar line makes two groups", "24 | r24 24", STYLE_JIANPU, "24 | (r24 24)"},
        {"one note stands alone", "r24 24 r24", STYLE_STAFF, "r24 24 r24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_voice(c.symbols, c.style);
        EXPECT_TRUE(BeamSelection(0, 0, voice_table[0].symbol_count - 2));
        EXPECT_EQ(beams(), c.beams);
    }
}

TEST_F(BeamVoice, BeamSelectionWithoutBeamableSymbolsChangesNothing)
{
    set_voice("r24 | r24", STYLE_STAFF);
    // Clearing only beam_end leaves an open beam, printed as "(r24", so a call that reset the
    // marks would be noticed.
    voice_symbols[0][0].beam_end = 0;   // marks that must stay as they are
    EXPECT_FALSE(BeamSelection(0, 0, 2));
    EXPECT_EQ(beams(), "(r24 | r24");
}

}   // namespace

// Every built-in chord sounds the chord its name says: the notes its frets
// give on a guitar in standard tuning are tones of the chord, the tones that
// make the chord what it is are there, and a stray open bass string does not
// turn it into another chord.
#include "chord_test_support.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Open strings from string 6 to string 1, as pitch classes (C = 0).
constexpr int open_string[6] = {4, 9, 2, 7, 11, 4};

// Semitones above the root.
// clang-format off
std::map<std::string, int> interval = {
    {"1", 0}, {"b9", 1}, {"2", 2}, {"9", 2}, {"#9", 3}, {"b3", 3}, {"3", 4}, {"4", 5}, {"11", 5},
    {"b5", 6}, {"#11", 6}, {"5", 7}, {"#5", 8}, {"6", 9}, {"13", 9}, {"bb7", 9}, {"b7", 10}, {"7", 11},
    // clang-format on
};

struct Tones {
    const char* allowed;     // every tone the chord may sound
    const char* required;    // tones that must sound
    bool extended = false;   // a ninth or beyond: a voicing may leave out the root
};

// The chord a name's suffix says (after the root letter and its accidental).
const std::map<std::string, Tones> suffixes = {
    {"", {"1 3 5", "1 3"}},
    {"maj", {"1 3 5", "1 3"}},
    {"m", {"1 b3 5", "1 b3"}},
    {"min", {"1 b3 5", "1 b3"}},
    {"+", {"1 3 #5", "1 3 #5"}},
    {"dim", {"1 b3 b5 bb7", "1 b3 b5"}},
    {"5", {"1 5", "1 5"}},
    {"sus", {"1 4 5", "1 4"}},
    {"sus4", {"1 4 5", "1 4"}},
    {"4", {"1 4 5", "1 4"}},
    {"sus2", {"1 2 5", "1 2"}},
    {"sus9", {"1 9 5", "1 9"}},
    {"6", {"1 3 5 6", "1 3 6"}},
    {"m6", {"1 b3 5 6", "1 b3 6"}},
    {"7", {"1 3 5 b7", "1 3 b7"}},
    {"m7", {"1 b3 5 b7", "1 b3 b7"}},
    {"maj7", {"1 3 5 7", "1 3 7"}},
    {"7sus4", {"1 4 5 b7", "1 4 b7"}},
    {"7(sus4)", {"1 4 5 b7", "1 4 b7"}},
    {"m7sus4", {"1 4 5 b7", "1 4 b7"}},
    {"7sus2", {"1 2 5 b7", "1 2 b7"}},
    {"7+", {"1 3 #5 b7", "1 3 #5 b7"}},
    {"7+5", {"1 3 #5 b7", "1 3 #5 b7"}},
    {"7(5b)", {"1 3 b5 b7", "1 3 b5 b7"}},
    {"7(b5)", {"1 3 b5 b7", "1 3 b5 b7"}},
    {"m7b5", {"1 b3 b5 b7", "1 b3 b5 b7"}},
    {"m7-5", {"1 b3 b5 b7", "1 b3 b5 b7"}},
    {"m6(5b)", {"1 b3 b5 6", "1 b3 b5 6"}},
    {"m(#5)", {"1 b3 #5", "1 b3 #5"}},
    {"m#5", {"1 b3 #5", "1 b3 #5"}},
    {"m(#7)", {"1 b3 5 7", "1 b3 7"}},
    {"m#7", {"1 b3 5 7", "1 b3 7"}},
    {"m(7#)", {"1 b3 5 7", "1 b3 7"}},
    {"m(maj7)", {"1 b3 5 7", "1 b3 7"}},
    {"mmaj7", {"1 b3 5 7", "1 b3 7"}},
    {"maj7(+5)", {"1 3 #5 7", "1 3 #5 7"}},
    {"maj7sus4", {"1 4 5 7", "1 4 7"}},
    {"add9", {"1 3 5 9", "1 3 9"}},
    {"(add9)", {"1 3 5 9", "1 3 9"}},
    {"addD", {"1 3 5 9", "1 3 9"}},   // C with D
    {"(addD)", {"1 3 5 9", "1 3 9"}},
    {"addG", {"1 3 5 9", "1 3 9"}},   // F with G
    {"add2", {"1 2 3 5", "1 2 3"}},
    {"m(add9)", {"1 b3 5 9", "1 b3 9"}},
    {"madd9", {"1 b3 5 9", "1 b3 9"}},
    // Names that join a minor chord and a suspension: the fourth or the
    // ninth must sound, the third may.
    {"m(sus4)", {"1 b3 4 5", "1 4"}},
    {"msus4", {"1 b3 4 5", "1 4"}},
    {"m(sus9)", {"1 b3 5 9", "1 9"}},
    {"msus9", {"1 b3 5 9", "1 9"}},
    {"(addE)", {"1 3 4 5", "1 4"}},   // B with E
    {"addE", {"1 3 4 5", "1 4"}},
    {"6(sus4)", {"1 4 5 6", "1 4 6"}},
    {"6sus4", {"1 4 5 6", "1 4 6"}},
    {"9", {"1 3 5 b7 9", "3 b7 9", true}},
    {"m9", {"1 b3 5 b7 9", "b3 b7 9", true}},
    {"maj9", {"1 3 5 7 9", "3 7 9", true}},
    {"9sus", {"1 4 5 b7 9", "4 b7 9", true}},
    {"7(9+)", {"1 3 5 b7 #9", "3 b7 #9", true}},
    {"7#9", {"1 3 5 b7 #9", "3 b7 #9", true}},
    {"7(#9)", {"1 3 5 b7 #9", "3 b7 #9", true}},
    {"7b9", {"1 3 5 b7 b9", "3 b7 b9", true}},
    {"7(b9)", {"1 3 5 b7 b9", "3 b7 b9", true}},
    // Eleventh chords are often played without their third.
    {"11", {"1 3 5 b7 9 11", "b7 11", true}},
    {"m11", {"1 b3 5 b7 9 11", "b7 11", true}},
    {"7(11)", {"1 3 5 b7 9 11", "b7 11", true}},
    {"9(11)", {"1 3 5 b7 9 11", "b7 9 11", true}},
    {"13", {"1 3 5 b7 9 13", "3 b7 13", true}},
    {"11/13", {"1 3 5 b7 9 11 13", "b7 11 13", true}},
    {"9(add6)", {"1 3 5 6 9", "3 6 9", true}},
    {"9add6", {"1 3 5 6 9", "3 6 9", true}},
    {"+7+11", {"1 3 5 7 #11", "3 7 #11", true}},
    {"m9(maj7)", {"1 b3 5 7 9", "b3 7 9", true}},
    {"m9maj7", {"1 b3 5 7 9", "b3 7 9", true}},
};

std::optional<int> note_class(const std::string& name, std::size_t& used)
{
    static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    used = 0;
    if (name.empty() || !letters.count(name[0]))
        return std::nullopt;
    int pc = letters.at(name[0]);
    used = 1;
    if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) {
        pc += name[1] == '#' ? 1 : -1;
        used = 2;
    }
    return (pc + 12) % 12;
}

std::set<int> classes(int root, const char* intervals)
{
    std::set<int> out;
    std::string word;
    std::string text = std::string(intervals) + " ";
    for (char c : text) {
        if (c != ' ') {
            word += c;
            continue;
        }
        if (!word.empty())
            out.insert((root + interval.at(word)) % 12);
        word.clear();
    }
    return out;
}

std::string spelled(const std::set<int>& pcs)
{
    static const char* names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::string out;
    for (int pc : pcs)
        out += std::string(out.empty() ? "" : " ") + names[pc];
    return out;
}

struct Expected {
    std::set<int> allowed, required;
    int root = 0;
    bool extended = false;
    std::optional<int> bass;   // a slash chord's bass note
};

// The chord a name says; nothing when the name is not understood.
std::optional<Expected> chord_of(const std::string& name)
{
    std::size_t used = 0;
    const std::optional<int> root = note_class(name, used);
    if (!root)
        return std::nullopt;
    std::string suffix = name.substr(used);
    Expected e;
    e.root = *root;
    // "F#m/C#m": F sharp minor, also read as C sharp minor over it.
    if (name == "F#m/C#m") {
        e.allowed = classes(*root, "1 b3 5");
        e.required = e.allowed;
        for (int pc : classes(1, "1 b3 5"))
            e.allowed.insert(pc);
        return e;
    }
    const std::size_t slash = suffix.rfind('/');
    if (slash != std::string::npos && suffix != "11/13") {
        std::size_t bass_used = 0;
        e.bass = note_class(suffix.substr(slash + 1), bass_used);
        if (!e.bass || slash + 1 + bass_used != suffix.size())
            return std::nullopt;
        suffix = suffix.substr(0, slash);
    }
    const auto it = suffixes.find(suffix);
    if (it == suffixes.end())
        return std::nullopt;
    e.allowed = classes(*root, it->second.allowed);
    e.required = classes(*root, it->second.required);
    e.extended = it->second.extended;
    if (e.bass) {
        e.allowed.insert(*e.bass);
        e.required.insert(*e.bass);
    }
    return e;
}

TEST(ChordTones, NamesGiveTheirChordTones)
{
    struct Case {
        const char* name;
        const char* allowed;
        const char* required;
    } cases[] = {
        {"C", "C E G", "C E"},         {"F#m7-5", "C E F# A", "C E F# A"}, {"Bbm9", "C C# F G# A#", "C C# G#"},
        {"A/D", "C# D E A", "C# D A"}, {"G7(#9)", "D F G A# B", "F A# B"}, {"Gsus4", "C D G", "C G"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = chord_of(c.name);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(spelled(e->allowed), c.allowed);
        EXPECT_EQ(spelled(e->required), c.required);
    }
    EXPECT_FALSE(chord_of("H7").has_value());
    EXPECT_FALSE(chord_of("Cwhat").has_value());
}

// What is wrong with a shape under its name; empty when nothing.
std::string faults(const ChordShape& shape)
{
    const std::optional<Expected> e = chord_of(shape.name);
    if (!e)
        return "a name this table does not know";
    std::set<int> sounded;
    int lowest = -1;
    int lowest_string = 0;
    bool lowest_open = false;
    for (int i = 0; i < 6; ++i) {
        const int row = shape.frets[i];
        if (row < 0)
            continue;
        const int fret = row == 0 ? 0 : shape.base_fret + row - 1;
        const int pc = (open_string[i] + fret) % 12;
        sounded.insert(pc);
        if (lowest < 0) {
            lowest = pc;
            lowest_string = 6 - i;
            lowest_open = row == 0;
        }
    }
    std::string out;
    std::set<int> foreign, missing;
    for (int pc : sounded)
        if (!e->allowed.count(pc))
            foreign.insert(pc);
    for (int pc : e->required)
        if (!sounded.count(pc))
            missing.insert(pc);
    if (!foreign.empty())
        out += "sounds " + spelled(foreign) + "; ";
    if (!missing.empty())
        out += "lacks " + spelled(missing) + "; ";
    if (!e->extended && !sounded.count(e->root))
        out += "no root; ";
    if (e->bass && lowest != *e->bass)
        out += "bass is not the named one; ";
    // A low open string left sounding plays the chord over another bass.
    if (!e->bass && lowest_open && lowest_string >= 5 && lowest != e->root && lowest != (e->root + 7) % 12)
        out += "open bass " + spelled({lowest}) + "; ";
    return out;
}

// The check finds the shapes that were wrong before they were mended.
TEST(ChordTones, WrongShapesAreFound)
{
    const ChordShape wrong[] = {
        make_shape("F#m7-5", 2, {1, 0, 2, 3, 3, 3}),    // F# A F B D# G#
        make_shape("Bm7b5", 1, {1, 2, 4, 2, 3, 1}),     // natural fifth F#
        make_shape("Gsus4", 1, {-1, -1, 0, 0, 1, 1}),   // G7sus4
        make_shape("B7", 1, {0, 2, 1, 2, 0, 2}),        // open low E
        make_shape("C7", 1, {0, 3, 2, 3, 1, 0}),        // over its third
        make_shape("A4", 1, {0, 0, 2, 2, 0, 0}),        // Asus2
        make_shape("A/D", 1, {-1, -1, 0, 0, 2, 2}),     // no A at all
        make_shape("E6", 9, {-1, -1, 3, 3, 3, 3}),      // two frets too high
        make_shape("Am#7", 1, {-1, -1, 2, 1, 1, 0}),    // an augmented triad
    };
    for (const ChordShape& s : wrong) {
        SCOPED_TRACE(s.name);
        EXPECT_NE(faults(s), "");
    }
}

using ChordDictionaryTones = WithDictionary;

TEST_F(ChordDictionaryTones, EveryEntrySoundsItsChord)
{
    ASSERT_NE(ChordDictionary, nullptr);
    for (const ChordShape* p = ChordDictionary; p; p = p->next) {
        SCOPED_TRACE(p->name);
        EXPECT_EQ(faults(*p), "");
    }
}

}   // namespace

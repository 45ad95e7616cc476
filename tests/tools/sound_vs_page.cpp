// sound_vs_page [--examples N] [--list] [--play] [--fail-on WHAT]... FILE_OR_FOLDER...
//
// For every tune of the ABC files (a tune runs from its "X:" line to the
// next) runs the engine as the screen editor does, writes the score's MIDI
// file through the export, and compares its notes with a reading of what the
// laid-out page shows: the heads where they are drawn, their drawn
// accidentals, the key signatures drawn, accidentals held to the bar line on
// their staff step, tie arcs (a tied head goes on sounding what it was tied
// from), octave marks of the clefs, the symbols' times along the line
// (tuplets, broken rhythm), jianpu numbers with their octave dots and signs
// in the key the page names, and tablature frets on their strings. The one
// rule of the sound that the page does not show, a key repeated under a slur
// sounding on as one note, is applied to the reading and counted.
// Mismatches are tallied by kind and by what the page shows at the note;
// --examples N prints up to N of each, --list prints all of them. --play
// compares what the player sends to a recording device on a virtual clock
// (tunes whose tempo changes are left out) in place of the file. The exit
// status is 1 when there is a mismatch, or with --fail-on only when a
// mismatch is of a named kind (onset, length, ...) or its note shows one of
// the named things (tie-in, octave-clef, ...). A note whose onset is a
// tick or more from the page's time is an onset mismatch, and so is every
// note after it that stays off.
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine_entry.h"
#include "midi/midi_export.h"
#include "midi/playback.h"
#include "midi/tempo_map.h"
#include "notation/jianpu_key_label.h"
#include "notation/score.h"
#include "platform/console.h"
#include "platform/device_context_painter.h"
#include "render/geometry.h"
#include "render/output.h"
#include "tests/midi/midi_test_support.h"
#include "tests/midi/smf_test_reader.h"
#include "tests/tools/tune_files.h"

namespace fs = std::filesystem;

namespace {

// ---- What the page shows ----------------------------------------------------

// What the page shows at a note, for telling causes apart.
enum Shows : unsigned {
    shows_tie_in = 1u << 0,         // a tie arc arrives at the head
    shows_slur = 1u << 1,           // under a slur
    shows_tuplet = 1u << 2,         // under a tuplet number
    shows_chord = 1u << 3,          // one head of several
    shows_carried = 1u << 4,        // sounds an accidental drawn earlier in the bar
    shows_key_alter = 1u << 5,      // the key signature alters its letter
    shows_octave_clef = 1u << 6,    // an 8 on the clef
    shows_tie_over_bar = 1u << 7,   // tied from before a bar line
    shows_jianpu = 1u << 8,
    shows_tab = 1u << 9,
    shows_head_length = 1u << 10,   // a chord head longer or shorter than its symbol
};

const char* shows_names[] = {"tie-in",      "slur",         "tuplet", "chord", "carried-accidental", "key-alters",
                             "octave-clef", "tie-over-bar", "jianpu", "tab",   "head-length"};

struct PageNote {
    int voice = 0;
    double start = 0, end = 0;
    int key = 0;
    int symbol = 0;   // index in the laid-out row
    unsigned shows = 0;
};

// Semitones of the steps above C, and of the jianpu degrees 1..7 above 1.
constexpr int major_semitones[7] = {0, 2, 4, 5, 7, 9, 11};

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Key of a staff step as drawn on the staff, before any sign: middle C (16) is 60.
int natural_key(int step)
{
    const int from_c = step - middle_c_pitch;
    const int octave = floor_div(from_c, 7);
    return 60 + 12 * octave + major_semitones[from_c - 7 * octave];
}
int letter_of(int step) { return ((step - middle_c_pitch) % 7 + 7) % 7; }   // C 0 .. B 6

int sign_semitones(int accidental)
{
    switch (accidental) {
    case ACC_SHARP:
        return 1;
    case ACC_FLAT:
        return -1;
    case ACC_DOUBLE_SHARP:
        return 2;
    case ACC_DOUBLE_FLAT:
        return -2;
    default:
        return 0;
    }
}

// The steps (treble staff) at which the key signature's signs are drawn.
constexpr int sharp_steps[8] = {0, 26, 23, 27, 24, 21, 25, 22};   // F C G D A E B
constexpr int flat_steps[8] = {0, 22, 25, 21, 24, 20, 23, 19};    // B E A D G C F

struct Reading {
    std::vector<PageNote> notes;
    int grace_shown = 0;
    int after_grace_sign = 0;
    int held_under_slur = 0;
    int repeats_shown = 0;
    int endings_shown = 0;
    int chord_names_shown = 0;
    int tab_voices_not_read = 0;
    int chord_frets_not_read = 0;
    // Voice and time of the heads not read: what sounds there is not compared.
    std::vector<std::pair<int, double>> unread;
    std::vector<int> unread_voices;
};

// The letters the drawn signature alters: +1 sharp, -1 flat per letter C..B.
void read_keysig(const SymbolRecord& s, int alter[7])
{
    std::fill(alter, alter + 7, 0);
    const int first = s.value_a, last = s.value_b, first_natural = s.value_c, kind = s.value_d;
    if (last > 7 || first < 1 || (kind != ACC_SHARP && kind != ACC_FLAT))
        return;
    for (int i = first; i <= last; ++i)
        if (i < first_natural)
            alter[letter_of(kind == ACC_SHARP ? sharp_steps[i] : flat_steps[i])] = kind == ACC_SHARP ? 1 : -1;
}

// The key of the digit 1 that a jianpu key sign "1=X" names: the tonic
// from the B below middle C up to the A above it.
int tonic_key(const SymbolRecord& keysig)
{
    const int root = keysig.key_root >= 0 && keysig.key_root < 7 ? keysig.key_root : 2;   // A 0 .. G 6
    const int from_c = (root + 5) % 7;                                                    // C 0 .. B 6
    int key = natural_key(middle_c_pitch + (from_c == 6 ? -1 : from_c));
    if (keysig.key_root_acc == ACC_SHARP)
        ++key;
    else if (keysig.key_root_acc == ACC_FLAT)
        --key;
    return key;
}

bool is_sounding(int pitch) { return pitch != 0 && pitch != placeholder_pitch; }

// Per voice: the notes in page time, ties joined.
void read_row(int voice, const std::vector<SymbolRecord>& row, Reading& out)
{
    const VoiceRecord& v = voice_table[voice];
    const bool jianpu = v.style == STYLE_JIANPU;
    const bool tab = v.style == STYLE_TAB;
    if (tab && v.key.clef_type != CLEF_STANDARDTAB) {
        ++out.tab_voices_not_read;
        out.unread_voices.push_back(voice);
        return;
    }
    // The key "1=" names for jianpu: the tune heading's, then the row's key signs.
    SymbolRecord heading_key;
    set_jianpu_key_label(heading_key, v.key_start.signature);
    int tonic = tonic_key(heading_key);
    int alter[7] = {};
    int octave = 0;
    std::map<int, int> bar_signs;   // staff step -> drawn accidental, to the bar line
    // Signs of grace notes in the bar: not read for the notes after them,
    // only counted where they would change one.
    std::map<int, int> grace_signs;
    int slurs = 0;
    // The tuplet number drawn over the next notes: p notes in the time of q.
    int tuplet_left = 0, tuplet_p = 1, tuplet_q = 1;
    // Heads tied on: step -> index in out.notes of the note that goes on.
    std::map<int, std::size_t> tied_on;
    bool bar_since_tie = false;
    // Slur arcs (ties among them) open after the last note or rest, and the
    // single note before: the same key again under an arc is held on.
    int arcs_open = 0;
    int previous_single = -1;
    const std::size_t first_note = out.notes.size();
    for (std::size_t i = 0; i < row.size(); ++i) {
        const SymbolRecord& s = row[i];
        if (s.type == CLEF) {
            octave = clef_octave_semitones(s.value_a);
            continue;
        }
        if (s.type == KEYSIG) {
            read_keysig(s, alter);
            tonic = tonic_key(s);
            continue;
        }
        if (s.type == BAR) {
            if (s.value_a != BAR_NONE)
                bar_signs.clear(), grace_signs.clear();
            if (s.value_a >= BAR_LEFT_REPEAT && s.value_a <= BAR_DOUBLE_REPEAT)
                ++out.repeats_shown;
            if (s.value_a == BAR_BRACKET_REPEAT)
                ++out.repeats_shown;
            if (s.value_b != 0)
                ++out.endings_shown;
            bar_since_tie = true;
            continue;
        }
        if (s.type != NOTE && s.type != REST && s.type != JIANPU_CONTINUATION)
            continue;
        if (s.tuplet_p != 0) {
            tuplet_left = s.tuplet_q != 0 ? s.tuplet_r : s.tuplet_p;
            tuplet_p = s.tuplet_p;
            tuplet_q = s.tuplet_q != 0 ? s.tuplet_q : default_tuplet_q(s.tuplet_p, v.meter_start.numerator);
        }
        const bool in_tuplet = tuplet_left > 0;
        if (tuplet_left > 0)
            --tuplet_left;
        // The note lasts until the next symbol along the line that takes time.
        double end = s.time + (in_tuplet ? static_cast<double>(s.length) * tuplet_q / tuplet_p : s.length);
        for (std::size_t j = i + 1; j < row.size(); ++j)
            if (row[j].type == NOTE || row[j].type == REST || row[j].type == JIANPU_CONTINUATION) {
                end = row[j].time;
                break;
            }
        if (s.type == JIANPU_CONTINUATION) {
            // A dash holds every note that sounds to its end.
            for (auto& [step, index] : tied_on)
                out.notes[index].end = end;
            for (std::size_t n = first_note; n < out.notes.size(); ++n)
                if (out.notes[n].end == s.time)
                    out.notes[n].end = end;
            continue;
        }
        if (s.type == REST) {
            tied_on.clear();
            arcs_open = std::max(arcs_open + s.slur_starts - s.slur_ends, 0);
            previous_single = -1;
            continue;
        }
        if (s.grace.count > 0)
            out.grace_shown += s.grace.count;
        if (!jianpu && !tab)
            for (std::size_t g = 0; g < s.grace.pitches.size() && g < s.grace.accidentals.size(); ++g)
                if (s.grace.accidentals[g] >= ACC_SHARP && s.grace.accidentals[g] <= ACC_DOUBLE_FLAT)
                    grace_signs[s.grace.pitches[g]] = s.grace.accidentals[g];
        if (s.text[0] != 0)
            ++out.chord_names_shown;
        const int heads = std::min(s.head_count, static_cast<int>(s.heads.size()));
        std::map<int, std::size_t> next_tied;
        for (int h = 0; h < heads; ++h) {
            const NoteHead& head = s.heads[static_cast<std::size_t>(h)];
            if (!is_sounding(head.pitch))
                continue;
            unsigned shows = 0;
            if (slurs > 0)
                shows |= shows_slur;
            if (in_tuplet)
                shows |= shows_tuplet;
            if (heads > 1)
                shows |= shows_chord;
            if (head.length != s.length)
                shows |= shows_head_length;
            if (octave != 0)
                shows |= shows_octave_clef;
            int key = 0;
            const int letter = letter_of(head.pitch);
            if (tab) {
                shows |= shows_tab;
                // The fret on its string, in standard tuning.
                static constexpr int open_strings[7] = {0, 64, 59, 55, 50, 45, 40};
                if (head.pitch < 1 || head.pitch > 6 || head.accidental < 97 || head.accidental > 97 + 40) {
                    ++out.chord_frets_not_read;
                    out.unread.emplace_back(voice, s.time);
                    continue;
                }
                key = open_strings[head.pitch] + head.accidental - 97;
            } else if (jianpu) {
                // The digit (the step's degree above C) and its octave dots,
                // above the tonic; a sign raises or lowers the degree itself.
                shows |= shows_jianpu;
                const int from_c = head.pitch - middle_c_pitch;
                const int dots = floor_div(from_c, 7);
                key = tonic + 12 * dots + major_semitones[from_c - 7 * dots];
                if (head.accidental >= ACC_SHARP && head.accidental <= ACC_DOUBLE_FLAT) {
                    bar_signs[head.pitch] = head.accidental;
                    key += sign_semitones(head.accidental);
                } else if (auto it = bar_signs.find(head.pitch); it != bar_signs.end()) {
                    shows |= shows_carried;
                    key += sign_semitones(it->second);
                }
            } else if (head.accidental >= ACC_SHARP && head.accidental <= ACC_DOUBLE_FLAT) {
                bar_signs[head.pitch] = head.accidental;
                key = natural_key(head.pitch) + sign_semitones(head.accidental);
            } else if (auto it = bar_signs.find(head.pitch); it != bar_signs.end()) {
                shows |= shows_carried;
                key = natural_key(head.pitch) + sign_semitones(it->second);
            } else {
                if (alter[letter] != 0)
                    shows |= shows_key_alter;
                key = natural_key(head.pitch) + alter[letter];
                if (auto g = grace_signs.find(head.pitch);
                    g != grace_signs.end() && natural_key(head.pitch) + sign_semitones(g->second) != key)
                    ++out.after_grace_sign;
            }
            if (!tab && !jianpu)
                key += octave;
            // A tie arc from the head before on the same step (on tablature:
            // the same fret of the string): it goes on.
            if (auto it = tied_on.find(head.pitch); it != tied_on.end() && (!tab || out.notes[it->second].key == key)) {
                PageNote& held = out.notes[it->second];
                held.end = end;
                held.shows |= shows_tie_in | (bar_since_tie ? shows_tie_over_bar : 0u);
                if (head.tie || s.tie_starts > 0)
                    next_tied[head.pitch] = it->second;
                continue;
            }
            if (heads == 1 && arcs_open > 0 && previous_single >= 0 &&
                out.notes[static_cast<std::size_t>(previous_single)].key == key) {
                out.notes[static_cast<std::size_t>(previous_single)].end = end;
                ++out.held_under_slur;
                if (head.tie || s.tie_starts > 0)
                    next_tied[head.pitch] = static_cast<std::size_t>(previous_single);
                continue;
            }
            out.notes.push_back({voice, s.time, end, key, static_cast<int>(i), shows});
            if (head.tie || s.tie_starts > 0)
                next_tied[head.pitch] = out.notes.size() - 1;
        }
        previous_single = -1;
        if (heads == 1 && !out.notes.empty() && is_sounding(s.heads[0].pitch)) {
            // The note this head sounds in (itself, or the one it goes on from).
            for (std::size_t n = out.notes.size(); n-- > first_note;)
                if (out.notes[n].end == end) {
                    previous_single = static_cast<int>(n);
                    break;
                }
        }
        arcs_open = std::max(arcs_open + s.slur_starts - s.slur_ends, 0);
        tied_on = std::move(next_tied);
        bar_since_tie = false;
        slurs = std::max(slurs + (s.slur_starts - s.tie_starts) - (s.slur_ends - s.tie_ends), 0);
    }
}

Reading read_page()
{
    Reading r;
    const int rows = std::clamp(last_row + 1, 0, std::min(voice_capacity, display_row_capacity));
    for (int row = 0; row < rows && static_cast<std::size_t>(row) < laid_out_symbols.size(); ++row) {
        const int voice = RowVoice[row];
        if (voice < 0 || voice >= voice_count || !voice_table[voice].play)
            continue;
        read_row(voice, laid_out_symbols[static_cast<std::size_t>(row)], r);
    }
    return r;
}

// ---- Comparison -------------------------------------------------------------

struct Mismatch {
    std::string kind;   // pitch, onset, length, missing, extra
    PageNote page;
    smf_test::Note sound{};
};

// Notes whose onset is a tick or more from the page's time, and the largest
// such distance: whole-tick tuplet notes add up.
struct Drift {
    long long notes = 0;
    double largest = 0;
};

void compare_voice(int voice, std::vector<PageNote> page, std::vector<smf_test::Note> sound, std::vector<Mismatch>& out,
                   Drift& drift)
{
    std::sort(page.begin(), page.end(), [](const PageNote& a, const PageNote& b) {
        return a.start != b.start ? a.start < b.start : a.key < b.key;
    });
    std::sort(sound.begin(), sound.end(), [](const smf_test::Note& a, const smf_test::Note& b) {
        return a.start != b.start ? a.start < b.start : a.key < b.key;
    });
    std::vector<char> used(sound.size(), 0);
    double offset = 0;   // the sound's drift against the page so far
    std::size_t low = 0;
    auto find = [&](auto&& accept, double at, double window) -> int {
        while (low < sound.size() && (used[low] || sound[low].start < at - 400))
            ++low;
        int best = -1;
        for (std::size_t j = low; j < sound.size() && sound[j].start <= at + window; ++j) {
            if (used[j] || std::abs(sound[j].start - at) > window || !accept(sound[j]))
                continue;
            if (best < 0 || std::abs(sound[j].start - at) < std::abs(sound[static_cast<std::size_t>(best)].start - at))
                best = static_cast<int>(j);
        }
        return best;
    };
    for (const PageNote& p : page) {
        const double at = p.start + offset;
        int j = find([&](const smf_test::Note& n) { return n.key == p.key; }, at, 1.01);
        if (j >= 0) {
            const smf_test::Note& n = sound[static_cast<std::size_t>(j)];
            used[static_cast<std::size_t>(j)] = 1;
            offset = static_cast<double>(n.start) - p.start;
            if (std::abs(offset) >= 0.999) {
                ++drift.notes;
                drift.largest = std::max(drift.largest, std::abs(offset));
                out.push_back({"onset", p, n});
            }
            if (std::abs(static_cast<double>(n.start + n.length) - (p.end + offset)) > 1.01)
                out.push_back({"length", p, n});
            continue;
        }
        j = find([&](const smf_test::Note& n) { return n.key != p.key; }, at, 1.01);
        if (j >= 0) {
            // Another head of a chord may still want it: only a key no page
            // note at that time has.
            const smf_test::Note& n = sound[static_cast<std::size_t>(j)];
            bool other_head = false;
            for (const PageNote& q : page)
                if (std::abs(q.start - p.start) < 0.5 && q.key == n.key)
                    other_head = true;
            if (!other_head) {
                used[static_cast<std::size_t>(j)] = 1;
                out.push_back({"pitch", p, n});
                continue;
            }
        }
        j = find([&](const smf_test::Note& n) { return n.key == p.key; }, at, 6);
        if (j >= 0) {
            const smf_test::Note& n = sound[static_cast<std::size_t>(j)];
            used[static_cast<std::size_t>(j)] = 1;
            out.push_back({"onset", p, n});
            offset = static_cast<double>(n.start) - p.start;
            continue;
        }
        out.push_back({"missing", p, {}});
    }
    for (std::size_t j = 0; j < sound.size(); ++j)
        if (!used[j]) {
            PageNote none;
            none.voice = voice;
            none.symbol = -1;
            out.push_back({"extra", none, sound[j]});
        }
}

// The notes the player sends for the laid-out score, per voice, in ticks:
// the first falls due one tick after the start. False when the score
// changes its tempo (ticks are then not one length).
bool played_notes(std::map<int, std::vector<smf_test::Note>>& by_voice)
{
    if (score_tempo_map().size() > 1)
        return false;
    midi_test::PlayerRig rig;
    std::vector<TrackSource> sources(voice_capacity);
    prepare_play_all(rig.player, sources.data(), rig.view.handle());
    // Channels count the sources added, in voice order.
    std::vector<int> voice_of_channel;
    for (int v = 0; v < voice_count && v < voice_capacity; ++v)
        if (voice_table[v].play)
            voice_of_channel.push_back(v);
    rig.player.Start();
    rig.run_to_end(24LL * 3600 * 1000);
    const double tick_ms = static_cast<double>(rig.player.MicrosecondsPerQuarter()) / 48.0 / 1000.0;
    smf_test::Track track;
    for (const auto& n : rig.notes()) {
        const long long tick = std::llround(static_cast<double>(n.time) / tick_ms) - 1;
        track.events.push_back({tick,
                                static_cast<std::uint8_t>(n.status),
                                0,
                                {static_cast<std::uint8_t>(n.key), static_cast<std::uint8_t>(n.velocity)}});
    }
    std::vector<smf_test::Note> notes;
    std::string error;
    if (!smf_test::pair_notes(track, notes, error))
        std::printf("player: %s\n", error.c_str());
    for (int v : voice_of_channel)
        by_voice[v];
    for (const smf_test::Note& n : notes)
        if (n.channel < static_cast<int>(voice_of_channel.size()))
            by_voice[voice_of_channel[static_cast<std::size_t>(n.channel)]].push_back(n);
    return true;
}

std::vector<std::uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string describe_shows(unsigned shows)
{
    std::string out;
    for (unsigned b = 0; b < sizeof shows_names / sizeof shows_names[0]; ++b)
        if (shows & (1u << b))
            out += (out.empty() ? "" : "+") + std::string(shows_names[b]);
    return out.empty() ? "plain" : out;
}

}   // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int examples = 3;
    bool list = false;
    bool play = false;
    std::vector<std::string> fail_on;
    std::vector<TuneText> tunes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--examples" && i + 1 < argc)
            examples = std::atoi(argv[++i]);
        else if (a == "--list")
            list = true;
        else if (a == "--play")
            play = true;
        else if (a == "--fail-on" && i + 1 < argc)
            fail_on.push_back(argv[++i]);
        else
            collect_tunes(a, tunes, "sound_vs_page");
    }
    if (tunes.empty()) {
        std::fprintf(stderr, "usage: sound_vs_page [--examples N] [--list] FILE_OR_FOLDER...\n");
        return 2;
    }
    QTemporaryDir dir;
    const std::string path = dir.filePath("tune.mid").toStdString();
    std::map<std::string, int> tally;   // kind / shows -> count
    std::map<std::string, int> shown;
    std::map<std::string, int> printed;
    long long page_notes = 0, sound_notes = 0, mismatches = 0, failing = 0;
    int failed_runs = 0, tunes_with_mismatch = 0, tempo_changing = 0;
    for (const TuneText& t : tunes) {
        lorv::ConsoleCapture quiet;
        reset_engine_state();
        if (run_script(t.text, LineBreaking::one_line) != script_run_ok) {
            ++failed_runs;
            continue;
        }
        {
            auto bitmap = lorv::create_bitmap(64, 64, 32);
            lorv::ImageDeviceContext dc(bitmap);
            draw_continuous(dc);
        }
        const Reading page = read_page();
        std::map<int, std::vector<smf_test::Note>> sound_by_voice;
        int wrong_channels = 0;
        if (play) {
            if (!played_notes(sound_by_voice)) {
                ++tempo_changing;
                continue;
            }
        } else {
            if (export_midi_file(QString::fromStdString(path)) != MidiExportResult::Written) {
                ++failed_runs;
                continue;
            }
            smf_test::SmfFile file;
            std::string error;
            if (!smf_test::read_smf(read_bytes(path), file, error)) {
                std::printf("%s:%d: unreadable file: %s\n", t.file.c_str(), t.line, error.c_str());
                ++failed_runs;
                continue;
            }
            // A track's channel is its voice's index; every track sets its program first.
            for (const smf_test::Track& track : file.tracks) {
                int voice = -1;
                for (const smf_test::FileEvent& e : track.events)
                    if ((e.status & 0xF0) == 0xC0) {
                        voice = e.status & 0x0F;
                        break;
                    }
                std::vector<smf_test::Note> notes;
                if (!smf_test::pair_notes(track, notes, error))
                    std::printf("%s:%d: voice %d: %s\n", t.file.c_str(), t.line, voice + 1, error.c_str());
                for (const smf_test::Note& n : notes)
                    wrong_channels += n.channel != voice;
                if (voice >= 0)
                    sound_by_voice[voice] = std::move(notes);
            }
        }
        if (wrong_channels)
            std::printf("%s:%d: %d notes on another channel than their track's\n", t.file.c_str(), t.line,
                        wrong_channels);
        mismatches += wrong_channels;
        failing += wrong_channels;
        std::map<int, std::vector<PageNote>> page_by_voice;
        for (const PageNote& n : page.notes)
            page_by_voice[n.voice].push_back(n);
        std::vector<Mismatch> found;
        Drift drift;
        for (int v : page.unread_voices)
            sound_by_voice.erase(v);
        for (auto& [v, notes] : sound_by_voice) {
            sound_notes += static_cast<long long>(notes.size());
            compare_voice(v, page_by_voice[v], notes, found, drift);
        }
        for (auto& [v, notes] : page_by_voice)
            if (!sound_by_voice.count(v))
                compare_voice(v, notes, {}, found, drift);
        page_notes += static_cast<long long>(page.notes.size());
        if (drift.notes > 0 && (list || printed["drift"]++ < examples))
            std::printf("%s:%d: %lld notes off the page's time, by up to %.2f ticks\n", t.file.c_str(), t.line,
                        drift.notes, drift.largest);
        shown["grace notes shown, not played"] += page.grace_shown;
        shown["plain heads after a grace note's sign on their step in the bar, read without it"] +=
            page.after_grace_sign;
        shown["same key again under a slur, held on"] += page.held_under_slur;
        shown["tablature voices of other tunings, not read"] += page.tab_voices_not_read;
        shown["tablature heads with a chord's fret, not read"] += page.chord_frets_not_read;
        shown["repeat signs shown, played once"] += page.repeats_shown;
        shown["endings shown, all played in turn"] += page.endings_shown;
        shown["chord names shown, not played"] += page.chord_names_shown;
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [&](const Mismatch& m) {
                                       if (m.kind != "extra")
                                           return false;
                                       for (const auto& [v, at] : page.unread)
                                           if (v == m.page.voice &&
                                               std::abs(static_cast<double>(m.sound.start) - at) < 1.01)
                                               return true;
                                       return false;
                                   }),
                    found.end());
        if (!found.empty())
            ++tunes_with_mismatch;
        for (const Mismatch& m : found) {
            ++mismatches;
            const std::string key = m.kind + " / " + describe_shows(m.page.shows);
            ++tally[key];
            for (const std::string& f : fail_on)
                failing += f == m.kind;
            for (const std::string& f : fail_on)
                for (unsigned b = 0; b < sizeof shows_names / sizeof shows_names[0]; ++b)
                    if (f == shows_names[b] && (m.page.shows & (1u << b)))
                        ++failing;
            if (list || printed[key]++ < examples)
                std::printf("%s:%d: %s: voice %d symbol %d page key %d %.2f..%.2f, sound key %d %lld..%lld\n",
                            t.file.c_str(), t.line, key.c_str(), m.page.voice + 1, m.page.symbol, m.page.key,
                            m.page.start, m.page.end, m.sound.key, m.sound.start, m.sound.start + m.sound.length);
        }
    }
    std::printf("\n%zu tunes (%d not run, %d left out for their tempo changes), %lld notes on the page, %lld %s\n",
                tunes.size(), failed_runs, tempo_changing, page_notes, sound_notes, play ? "played" : "in the files");
    std::printf("%lld mismatches in %d tunes\n", mismatches, tunes_with_mismatch);
    for (const auto& [k, n] : tally)
        std::printf("  %6d  %s\n", n, k.c_str());
    std::printf("shown on the page and not sounded as drawn:\n");
    for (const auto& [k, n] : shown)
        std::printf("  %6d  %s\n", n, k.c_str());
    if (!fail_on.empty()) {
        std::printf("%lld mismatches of the kinds that fail\n", failing);
        return failing == 0 ? 0 : 1;
    }
    return mismatches == 0 ? 0 : 1;
}

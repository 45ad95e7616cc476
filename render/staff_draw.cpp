// The staff line pass: staff lines, every symbol by its type, then the passes
// that pair marks across symbols, then the lyrics below.
#include "render/staff_draw.h"

#include <algorithm>

#include "notation/engine_flags.h"
#include "notation/format.h"
#include "platform/console.h"
#include "render/beams.h"
#include "render/decorations_draw.h"
#include "render/graphics.h"
#include "render/output.h"
#include "render/spacing.h"
#include "render/staff_seams.h"
#include "render/staff_texts.h"
#include "render/ties_slurs.h"

// Walks the visible part of line_symbols once from left to right, and then runs the passes that
// need the whole line. The loop leaves results behind for them: positions stored in the symbols,
// the lowest note, the number of lyric lines and the recorded endings. The beam state opens at the
// first note of a group and closes at its last, so notes and rests between them see the same
// geometry. All of this is reset at the start of each pass, and the range must be set before notes
// are counted for the lyrics.
int draw_first = 0;
int draw_last = -1;
float min_note_y = 0;
int lyric_lines = 0;

namespace {

int line_count() { return static_cast<int>(line_symbols.size()); }

// The open beam group of the line.
BeamGeometry beam;
bool in_beam_group = false;

// An unset hook hides nothing.
bool selection_hides_beams(int index)
{
    const auto& covers = score_view_hooks().selection_covers;
    return covers && covers(current_voice, index);
}

bool continuous_drawing() { return output_mode == OutputMode::continuous && !measure_only; }

int lyric_lines_stored(int voice)
{
    if (voice < 0 || static_cast<std::size_t>(voice) >= lyrics_store.size())
        return 0;
    return static_cast<int>(lyrics_store[voice].size());
}

void draw_line_note(int i)
{
    SymbolRecord& s = line_symbols[i];
    const float need = i == 0 ? s.left_width : s.left_width + line_symbols[i - 1].right_width;
    const float room = i == 0 ? s.x : s.x - line_symbols[i - 1].x;
    if (s.beam_start && !s.beam_end && compute_beam(i, beam))
        in_beam_group = true;
    float gchord_base = 0;
    const float extent = draw_note(s.x, need, room, s, in_beam_group ? 0 : 1, gchord_base);
    if (in_beam_group && i >= beam.end) {
        in_beam_group = false;
        if (!selection_hides_beams(i))
            draw_beams(beam);
    }
    s.gchord_base = gchord_base;
    s.decorations.extent = extent;
    min_note_y = std::min({min_note_y, static_cast<float>(s.ymin) - 5, text_decorations_bottom(s)});
}

void draw_line_rest(int i)
{
    SymbolRecord& s = line_symbols[i];
    // Inside a beam group only the drawn height changes; s.y keeps the layout's value.
    float y = s.y;
    if (in_beam_group)
        y = rest_y_in_beam(s.x, s.head_kind, beam);
    float gchord_base = 0;
    draw_rest(s.x, y, s, gchord_base);
}

// The notes counted before a voice's line, kept for its next line: the lines
// of one layout come in order, so each count goes on from the last one
// instead of from symbol 0.
struct CarriedNoteCount {
    const SymbolRecord* symbols = nullptr;   // the storage counted
    NoteCount count = nullptr;
    int upto = 0;   // symbols [0, upto) are counted
    int notes = 0;
};
CarriedNoteCount carried_counts[voice_capacity];

int notes_before(int voice, const std::vector<SymbolRecord>& symbols, int end, NoteCount count)
{
    end = std::min(end, static_cast<int>(symbols.size()));
    if (end <= 0)
        return 0;
    CarriedNoteCount& carried = carried_counts[voice];
    if (carried.symbols != symbols.data() || carried.count != count || carried.upto > end)
        carried = CarriedNoteCount{symbols.data(), count, 0, 0};
    carried.notes += count(symbols, carried.upto, end);
    carried.upto = end;
    return carried.notes;
}

}   // namespace

void forget_carried_note_counts()
{
    std::fill(std::begin(carried_counts), std::end(carried_counts), CarriedNoteCount{});
}

int lyric_note_counter_start(NoteCount count)
{
    int before = 0;
    if (output_mode == OutputMode::continuous) {
        if (last_row >= 0 && last_row == lent_row)
            before = count(line_symbols, 0, draw_first);
        else if (last_row >= 0 && static_cast<std::size_t>(last_row) < laid_out_symbols.size())
            before = count(laid_out_symbols[last_row], 0, draw_first);
    } else if (is_voice_index(current_voice) && static_cast<std::size_t>(current_voice) < voice_symbols.size()) {
        before = notes_before(current_voice, voice_symbols[current_voice], line_first_symbol[current_voice], count);
    }
    return before - 1;
}

void note_lyric_lines(const SymbolRecord& s, int note_counter)
{
    if (s.voice < 0)
        return;
    if (output_mode == OutputMode::continuous) {
        lyric_lines = std::max(lyric_lines, lyric_lines_stored(s.voice));
        return;
    }
    const int stored = lyric_lines_stored(current_voice);
    for (int i = 0; i < stored; ++i)
        if (!get_lyric_syllable(current_voice, i, note_counter).empty())
            lyric_lines = std::max(lyric_lines, i + 1);
}

float draw_line_lyrics(float below, float lowest)
{
    // With below 20, a lowest note at -11 gives -20 and one at -30 gives -30.
    float bottom = std::min(-below, lowest);
    if (lyric_lines >= 1) {
        float lyrics_bottom = bottom;
        draw_lyrics(lyric_lines, lowest, below, lyrics_bottom);
        bottom = std::min(bottom, lyrics_bottom);
    }
    return bottom;
}

void set_draw_range(int count)
{
    draw_first = 0;
    draw_last = count - 1;
    if (!continuous_drawing() || count == 0 || !graphics.dc)
        return;
    const lorv::Rect clip = graphics.dc->clip_box();
    int first = 0, last = count - 1;
    FindSymbolRangeInX(last_row, clip.left, clip.right, first, last);
    // Beam groups are opened only at their first note, so a range starting inside a group would
    // draw its remaining notes with flags and no beam.
    ExtendToBeamStart(last_row, first);
    ExtendToBeamEnd(last_row, last);
    draw_first = std::clamp(first, 0, count);
    draw_last = std::clamp(last, -1, count - 1);
}

void draw_staff_symbols(float below, float staff_length, float& bottom_out, float& done_out)
{
    beam = BeamGeometry{};
    in_beam_group = false;
    min_note_y = 0;
    lyric_lines = 0;
    const int n = line_count();
    set_draw_range(n);

    int note_counter = lyric_note_counter_start();
    if (!measure_only)
        draw_staff_lines(staff_length);

    for (int i = draw_first; i <= draw_last && i < n; ++i) {
        SymbolRecord& s = line_symbols[i];
        if (s.type == NOTE)
            ++note_counter;
        note_lyric_lines(s, note_counter);
        switch (s.type) {
        case HIDDEN:
            break;
        case NOTE:
            draw_line_note(i);
            break;
        case REST:
            draw_line_rest(i);
            break;
        case BAR:
            if (s.value_b != 0)
                record_ending(i);
            draw_bar(s.x, s);
            break;
        case CLEF:
            draw_clef(s.x, s);
            break;
        case TIMESIG:
            draw_timesig(s.x, s);
            break;
        case KEYSIG: {
            const int signature = draw_keysig(s.x, s);
            if (is_voice_index(current_voice))
                voice_table[current_voice].key.signature = signature;
            break;
        }
        case STAFF_END:
            draw_staff_end_mark(s.x, s.y, 24);
            break;
        default:
            lorv::console_printf(">>> cannot draw symbol type %d\n", s.type);
            break;
        }
    }

    const bool top_voice = current_voice == first_selected_voice;
    draw_tuplets();
    if (top_voice)
        draw_bar_numbers();
    if (is_voice_index(current_voice) && voice_table[current_voice].show_gchords)
        draw_gchord_texts();
    draw_ties();
    draw_slurs();
    draw_hairpins(current_format.staffwedgeyshift, current_format.staffwedgespread);
    if (top_voice)
        draw_endings();
    // The endings of a voice other than the top one are not drawn; none may
    // reach the next line.
    ending_count = 0;

    if (is_voice_index(current_voice) && voice_table[current_voice].show_gchords)
        draw_below_annotations(min_note_y);
    bottom_out = draw_line_lyrics(below, min_note_y);
    done_out = 0;
}

/*
 * Turns mouse positions into places in the laid-out score, and places back into screen rectangles.
 * A click is resolved in steps: HitTestRow picks the row, RowDeviceToUser brings the point into
 * that row's units, and the tests for symbols, heads and syllables work in those units.
 * RowTranslation lends the shared graphics translation to one row during a conversion and then
 * puts it back. The head tests and HeadSelectionRect place heads by the same geometry, so a change
 * to one needs the same change in the other. ClampEditStateToLayout brings EditState back inside
 * the rows.
 */
#include "editing/hit_tests.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "engine/edit_state.h"
#include "notation/format.h"
#include "notation/score.h"
#include "notation/symbol_writer.h"
#include "notation/text_measure.h"
#include "render/graphics.h"
#include "render/layout_geometry.h"
#include "render/output.h"

namespace {

// Tablature heads keep their string number in pitch, with string 1 at the top. String s lies at y
// (6 - s) * tabstringsep: string 6 at 0, string 1 five gaps higher.
constexpr int tab_string_count = 6;

// The graphics translation set to a row's for one scope.
class RowTranslation {
public:
    // The old translation is saved before the new one is written, so scopes can nest. With
    // use_band the vertical origin is band_y instead, which lets HitTestRow find a band edge by
    // converting the point (0, 0).
    RowTranslation(int row, bool use_band = false, float band_y = 0) : x_(graphics.trans_x), y_(graphics.trans_y)
    {
        const RowOrigin o = row_origin(row);
        graphics.trans_x = o.origin_x;
        graphics.trans_y = use_band ? band_y : o.origin_y;
    }
    ~RowTranslation()
    {
        graphics.trans_x = x_;
        graphics.trans_y = y_;
    }
    // A copy would write the saved values back a second time, perhaps over a translation set in
    // between.
    RowTranslation(const RowTranslation&) = delete;
    RowTranslation& operator=(const RowTranslation&) = delete;

private:
    float x_, y_;
};

int count(std::span<const SymbolRecord> s) { return static_cast<int>(s.size()); }

const SymbolRecord* symbol_at(int row, int index)
{
    const std::span<const SymbolRecord> s = row_symbols(row);
    return index >= 0 && index < count(s) ? &s[static_cast<std::size_t>(index)] : nullptr;
}

// Checked against both head_count and the size of heads, so a head index kept from an earlier
// layout, or -1, gives null rather than a read outside the heads.
const NoteHead* head_of(const SymbolRecord& s, int head)
{
    const int n = std::min(s.head_count, static_cast<int>(s.heads.size()));
    return head >= 0 && head < n ? &s.heads[static_cast<std::size_t>(head)] : nullptr;
}

int heads_of(const SymbolRecord& s) { return std::max(0, std::min(s.head_count, static_cast<int>(s.heads.size()))); }

// -1 for a row without a voice. The switches on the style then take their default staff branch.
int row_style(int row)
{
    const int v = EditRowVoice(row);
    return v >= 0 ? voice_table[v].style : -1;
}

// Lyric lines that have a stored y.
int lyric_lines(int voice) { return voice >= 0 ? std::clamp(voice_table[voice].verse_count, 0, verse_y_count) : 0; }

// x of the caret before index: halfway from the symbol before.
float caret_x(std::span<const SymbolRecord> s, int index)
{
    // The first symbol has no neighbour on its left, so the caret stands at its left edge. The
    // symbols are read unchecked: index must lie inside the row.
    if (index == 0)
        return s[0].x - s[0].left_width;
    return 0.5f * (s[static_cast<std::size_t>(index) - 1].x + s[static_cast<std::size_t>(index)].x);
}

std::string syllable_under(int row, int index, int line)
{
    const std::span<const SymbolRecord> s = row_symbols(row);
    const SymbolRecord& symbol = s[static_cast<std::size_t>(index)];
    if (symbol.voice < 0)
        return {};
    // Syllables are stored by note number, so the notes before index are counted. For a bar line
    // or a rest this is the number of the next note.
    int notes = 0;
    for (int i = 0; i < index; ++i)
        if (s[static_cast<std::size_t>(i)].type == NOTE)
            ++notes;
    return get_lyric_syllable(symbol.voice, line, notes);
}

// The font size is not applied here; callers multiply the result by lyric_size().
float syllable_width(const std::string& syllable)
{
    // Measured by the device when the layer has one (the view lends it a
    // screen context), else by the byte count.
    float w = 0;
    text_width(syllable, nullptr, w, nullptr, false, graphics.dc != nullptr);
    return w;
}

// The fraction is dropped: a vocalfont size of 13.5 counts as 13.
float lyric_size() { return std::trunc(current_format.vocalfont.size); }

// User y grows upwards and device y downwards, so the converted corners are sorted before they are
// returned.
DeviceBox device_box(int row, float x0, float y0, float x1, float y1)
{
    DeviceBox b;
    RowUserToDevice(row, x0, y0, b.left, b.top);
    RowUserToDevice(row, x1, y1, b.right, b.bottom);
    if (b.left > b.right)
        std::swap(b.left, b.right);
    if (b.top > b.bottom)
        std::swap(b.top, b.bottom);
    return b;
}

}   // namespace

void RowDeviceToUser(int row, int device_x, int device_y, float& user_x, float& user_y)
{
    const RowTranslation t(row);
    ps_device_to_user(device_x, device_y, user_x, user_y);
}

void RowUserToDevice(int row, float user_x, float user_y, int& device_x, int& device_y)
{
    const RowTranslation t(row);
    ps_user_to_device(user_x, user_y, device_x, device_y);
}

int HitTestRow(int device_y)
{
    for (int r = 0; r < row_count(); ++r) {
        const RowOrigin o = row_origin(r);
        int x = 0, y1 = 0, y0 = 0;
        {
            const RowTranslation t(r, true, o.bottom_y);
            ps_user_to_device(0, 0, x, y1);
        }
        {
            const RowTranslation t(r, true, o.top_y);
            ps_user_to_device(0, 0, x, y0);
        }
        // The band is open at the top and closed at the bottom. A pixel on an edge shared by two
        // rows therefore belongs to the upper one alone.
        if (y0 < device_y && device_y <= y1)
            return r;
    }
    return -1;
}

int SymbolAtX(int row, float user_x)
{
    const std::span<const SymbolRecord> s = row_symbols(row);
    const int n = count(s);
    // A row with fewer than two symbols gives 0, even when it is empty, so the result still has to
    // be checked against the row before a symbol is read.
    if (n < 2)
        return 0;
    // Place i reaches a fifth of the way towards symbol i + 1. With symbols at x 10, 30 and 50 the
    // limits are 14 and 34: a click at 12 gives 0, at 20 gives 1 and at 40 gives 2.
    auto boundary = [&](int i) {
        return 0.8f * s[static_cast<std::size_t>(i)].x + 0.2f * s[static_cast<std::size_t>(i) + 1].x;
    };
    int i = -1;
    if (user_x >= boundary(n - 2)) {
        i = n - 1;
    } else {
        for (int k = 0; k <= n - 2; ++k) {
            if (user_x <= boundary(k)) {
                i = k;
                break;
            }
        }
    }
    // Keeps the caret from landing between a clef and its key signatures. For CLEF, KEYSIG,
    // KEYSIG, NOTE, index 2 goes to 1 in the first step and to 0 in the second.
    if (i > 0 && s[static_cast<std::size_t>(i)].type == KEYSIG) {
        const int before = s[static_cast<std::size_t>(i) - 1].type;
        if (before == KEYSIG || before == CLEF)
            --i;
        // A key signature at the row start may have moved onto index 0.
        if (i > 0 && s[static_cast<std::size_t>(i) - 1].type == CLEF)
            --i;
    }
    return i;
}

bool SymbolCaretRect(int row, int index, CaretRect& out)
{
    // Without voices the call succeeds and leaves out as the caller passed it.
    if (voice_count <= 0)
        return true;
    const std::span<const SymbolRecord> s = row_symbols(row);
    if (index < 0 || index >= count(s))
        return false;
    // 24 is four staff gaps of 6 units, used for jianpu rows too. Six tablature strings have five
    // gaps.
    const float h = row_style(row) == STYLE_TAB ? 5 * current_format.tabstringsep : 24.0f;
    const float x = caret_x(s, index);
    int dx = 0, dy = 0, tx = 0, ty = 0;
    RowUserToDevice(row, x, 0, dx, dy);
    RowUserToDevice(row, 0, h, tx, ty);
    out.x = dx;
    out.y = std::min(dy, ty);
    out.height = std::abs(ty - dy);
    return true;
}

bool LyricCaretRect(int row, int index, int lyric_line, CaretRect& out)
{
    const int v = EditRowVoice(row);
    const SymbolRecord* symbol = symbol_at(row, index);
    // lyric_lines caps the count at verse_y_count, so this check also keeps the read of verse_y
    // inside its array.
    if (v < 0 || !symbol || lyric_line < 0 || lyric_line >= lyric_lines(v))
        return false;
    const float size = lyric_size();
    const float y = voice_table[v].verse_y[lyric_line];
    float x = symbol->x;
    const std::string syllable = syllable_under(row, index, lyric_line);
    // Syllables are centred on the symbol, so half the width leads to the left edge: a width of
    // 1.2 at size 10 moves the caret 6 units left. For "_" it stays at the symbol's x.
    if (symbol->voice >= 0 && syllable != "_")
        x -= 0.5f * syllable_width(syllable) * size;
    int dx = 0, dy = 0, bx = 0, by = 0;
    RowUserToDevice(row, x, y + size, dx, dy);
    RowUserToDevice(row, x, y, bx, by);
    out.x = dx;
    out.y = std::min(dy, by);
    out.height = std::abs(by - dy);
    return true;
}

void SyllableExtent(int row, int index, int lyric_line, float& left, float& right)
{
    const SymbolRecord* symbol = symbol_at(row, index);
    if (!symbol) {
        left = right = 0;
        return;
    }
    left = symbol->x - symbol->left_width;
    right = symbol->x + symbol->right_width;
    if (symbol->voice < 0)
        return;
    const std::string syllable = syllable_under(row, index, lyric_line);
    if (syllable.empty() || syllable == "_")
        return;
    // Half the syllable is added outside the symbol's own widths. A symbol at 100 with widths 4
    // and 6 and a syllable 12 wide spans 90 to 112.
    const float w = syllable_width(syllable) * lyric_size() * 0.5f;
    left -= w;
    right += w;
}

bool HitTestSyllable(int row, float user_x, float user_y, int& index, int& lyric_line)
{
    const int v = EditRowVoice(row);
    if (v < 0)
        return false;
    int line = -1;
    for (int l = 0; l < lyric_lines(v); ++l) {
        if (voice_table[v].verse_y[l] < user_y) {
            line = l;
            break;
        }
    }
    if (line < 0)
        return false;
    const int e = SymbolAtX(row, user_x);
    if (e < 0)
        return false;
    const int last = count(row_symbols(row)) - 1;
    // A long syllable can reach past its symbol, so the places on both sides are tried too, and
    // the leftmost match wins. If none holds the point, index stays at the place SymbolAtX gave.
    const int from = e == 0 ? e : e - 1;
    const int to = e >= last ? e : e + 1;
    index = e;
    for (int j = from; j <= to; ++j) {
        float left = 0, right = 0;
        SyllableExtent(row, j, line, left, right);
        if (left <= user_x && user_x <= right) {
            index = j;
            break;
        }
    }
    lyric_line = line;
    return true;
}

int HitTestStaffHead(int row, int index, float user_x, float user_y)
{
    const SymbolRecord* s = symbol_at(row, index);
    if (!s || s->type != NOTE)
        return -1;
    // A step is 3 units and pitch 18 with clef_offset 0 is the bottom line, so pitch 20 lies at y
    // 6. Where two heads are both within reach, the earlier one in heads wins.
    for (int i = 0; i < heads_of(*s); ++i) {
        const NoteHead& h = s->heads[static_cast<std::size_t>(i)];
        if (std::fabs(user_x - (s->x + h.x_offset)) < 3 &&
            std::fabs(user_y - static_cast<float>(3 * h.pitch + s->clef_offset - 54)) < 3)
            return i;
    }
    return -1;
}

int HitTestJianpuHead(int row, int index, float user_x, float user_y)
{
    const SymbolRecord* s = symbol_at(row, index);
    if (!s || (s->type != NOTE && s->type != REST))
        return -1;
    const float size = current_format.jianpufont.size;
    if (std::fabs(user_x - s->x) >= 5)
        return -1;
    // With font size 12 the digit centres lie at 10, 26 and so on, and the reach is 10 either way.
    // A click at 18 is within reach of levels 0 and 1 and goes to level 0.
    for (int level = 0; level < heads_of(*s); ++level) {
        const float y = static_cast<float>(level + 1) * 4.0f / 3.0f * size - 0.5f * size;
        if (std::fabs(user_y - y) < 10)
            return jianpu_head_at_level(*s, level);
    }
    return -1;
}

int HitTestTabHead(int row, int index, float user_x, float user_y)
{
    const SymbolRecord* s = symbol_at(row, index);
    if (!s || s->type != NOTE || std::fabs(user_x - s->x) >= 3)
        return -1;
    const float sep = current_format.tabstringsep;
    for (int i = 0; i < heads_of(*s); ++i) {
        const int string = s->heads[static_cast<std::size_t>(i)].pitch;
        // With a gap of 8, string 2 lies at 32 and takes clicks between 29 and 35.
        if (std::fabs(user_y - sep * static_cast<float>(tab_string_count - string)) < 3)
            return i;
    }
    return -1;
}

// The point must be in this row's units. A miss stores -1 as well, so an earlier head choice does
// not survive the click.
void SelectHeadAt(int row, int index, float user_x, float user_y)
{
    if (row < 0 || index < 0) {
        EditState.CaretHead = -1;
        return;
    }
    switch (row_style(row)) {
    case STYLE_TAB:
        EditState.CaretHead = HitTestTabHead(row, index, user_x, user_y);
        break;
    case STYLE_JIANPU:
        EditState.CaretHead = HitTestJianpuHead(row, index, user_x, user_y);
        break;
    default:
        EditState.CaretHead = HitTestStaffHead(row, index, user_x, user_y);
        break;
    }
}

// Points beyond the outer strings snap to them. With six strings and a gap of 8, y 20 is 2.5 gaps,
// which rounds to 3 and gives string 3.
int TabStringFromY(int string_count, float user_y)
{
    const float sep = current_format.tabstringsep;
    if (user_y < 0)
        return string_count;
    if (user_y > static_cast<float>(string_count - 1) * sep)
        return 1;
    // With a gap of 0, y above 0 has already returned 1. This catches y 0, where 0 / 0 would be
    // cast to int.
    if (!(sep > 0))
        return string_count;
    // A half goes to the larger integer.
    return string_count - static_cast<int>(std::floor(user_y / sep + 0.5f));
}

// floor rounds correctly below the staff too: y -4 gives step -1, where a plain cast would give 0.
int StaffStepFromY(float user_y) { return static_cast<int>(std::floor(user_y / 3 + 0.5f)); }

// Reverses the height formula of HitTestStaffHead: with clef offset 0, step 2 becomes pitch 20. A
// voice out of range is treated as having clef type 0.
int StepToPitch(int voice, int step)
{
    const int clef = voice >= 0 && voice < voice_count ? voice_table[voice].key.clef_type : 0;
    return step - clef_offset_for(clef) / 3 + 18;
}

DeviceBox RangeSelectionRect()
{
    if (!HasRangeSelection())
        return {};
    const int row = EditState.EditRow;
    const std::span<const SymbolRecord> s = row_symbols(row);
    // A selection past the row (the layout shrank) shows nothing.
    if (EditState.SelStart >= count(s) || EditState.SelEnd >= count(s))
        return {};
    const float left = caret_x(s, EditState.SelStart);
    // The right edge is the caret before SelEnd, so the symbol at SelEnd itself is outside the
    // selection.
    const float right = caret_x(s, EditState.SelEnd);
    const RowOrigin o = row_origin(row);
    // The band edges are measured like origin_y, which the row's translation adds again, so it is
    // subtracted first.
    return device_box(row, left, o.top_y - o.origin_y, right, o.bottom_y - o.origin_y);
}

DeviceBox HeadSelectionRect()
{
    if (!HasHeadSelection())
        return {};
    const int row = EditState.EditRow;
    const SymbolRecord* s = symbol_at(row, EditState.CaretIndex);
    const NoteHead* h = s ? head_of(*s, EditState.CaretHead) : nullptr;
    if (!h)
        return {};
    switch (row_style(row)) {
    case STYLE_TAB: {
        const float y = current_format.tabstringsep * static_cast<float>(tab_string_count - h->pitch);
        return device_box(row, s->x - 4, y - 4, s->x + 4, y + 4);
    }
    case STYLE_JIANPU: {
        // A digit's cell is one step high: with font size 12, level 0 covers 0 to 16 and level 1
        // covers 16 to 32.
        const float step = 4.0f / 3.0f * current_format.jianpufont.size;
        const float top = static_cast<float>(jianpu_level_of_head(*s, EditState.CaretHead) + 1) * step;
        return device_box(row, s->x - 6, top - step, s->x + 6, top);
    }
    default: {
        const float x = s->x + h->x_offset;
        // The same centre as in HitTestStaffHead, since 3 * (pitch - 18) equals 3 * pitch - 54.
        const float y = static_cast<float>(3 * (h->pitch - 18) + s->clef_offset);
        return device_box(row, x - 4, y - 4, x + 4, y + 4);
    }
    }
}

void ClampEditStateToLayout()
{
    EditStateRecord& e = EditState;
    if (e.EditRow < 0)
        return;
    if (e.EditRow >= row_count() || EditRowVoice(e.EditRow) < 0) {
        // The caret falls back to the start of row 0, or to no row when row 0 has no voice. The
        // input kind follows: 0 without a row, else 1 plus the style.
        e.EditRow = row_count() > 0 && EditRowVoice(0) >= 0 ? 0 : -1;
        e.CaretIndex = e.CaretAnchor = e.SelAnchor = e.SelActive = 0;
        e.SelStart = e.SelEnd = -1;
        e.CaretHead = -1;
        e.CaretInputKind = e.EditRow < 0 ? 0 : 1 + std::clamp(row_style(0), 0, 2);
        return;
    }
    const int last = count(row_symbols(e.EditRow)) - 1;
    // std::clamp needs an upper bound not below the lower one. An empty row has last -1, so max
    // makes the bound 0.
    auto cut = [last](int& i) { i = std::clamp(i, 0, std::max(last, 0)); };
    cut(e.CaretIndex);
    cut(e.CaretAnchor);
    cut(e.SelAnchor);
    cut(e.SelActive);
    // A selection that no longer fits is dropped whole, not shortened. Its anchors collapse onto
    // the caret, which has to be cut before this.
    if (e.SelStart > last || e.SelEnd > last) {
        e.SelStart = e.SelEnd = -1;
        e.SelAnchor = e.SelActive = e.CaretIndex;
    }
    // Must follow the cut of CaretIndex, because the head is checked against the symbol the caret
    // now stands at.
    const SymbolRecord* s = symbol_at(e.EditRow, e.CaretIndex);
    if (!s || !head_of(*s, e.CaretHead))
        e.CaretHead = -1;
    // Kind 4 is the caret in a lyric line. When that line is gone, the caret returns to the kind
    // of the row's style.
    if (e.CaretInputKind == 4 && e.CaretLyricLine >= lyric_lines(EditRowVoice(e.EditRow))) {
        e.CaretLyricLine = 0;
        e.CaretInputKind = 1 + std::clamp(row_style(e.EditRow), 0, 2);
    }
}

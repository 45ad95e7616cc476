/*
 * Holds the three shared format records and the font-name table, and sets and checks their values.
 * The records get the standard values during static initialisation; set_standard_format restores
 * them later through the same filling function and can also log. Scale, font size and page size
 * each have a setter that refuses a bad value and leaves the field alone. Faces are cut to the
 * fixed field size before they are stored or compared, and an index from add_font_name stays fixed
 * because entries are appended here, not moved.
 */
#include "notation/format.h"

#include "notation/engine_setup.h"
#include "notation/input_limits.h"
#include "platform/console.h"
#include "platform/gbk.h"

#include <cmath>
#include <cstring>

namespace {
// Declared ahead because the three globals below call it while they are being initialised. It does
// not read engine_options, an object defined elsewhere whose initialisation may come later than
// theirs.
void fill_standard_format(FormatParams& fmt);
FormatParams standard_format()
{
    FormatParams fmt;
    fill_standard_format(fmt);
    return fmt;
}
}   // namespace

// The standard values from the start, so that no layout ever sees a zero
// scale or font size, even before the document sets the format up.
FormatParams current_format = standard_format();
FormatParams script_format = standard_format();
FormatParams saved_format = standard_format();
FontNameList FontNameTable;

namespace {

// constexpr data is ready before run-time initialisers start, so standard_format can use these
// constants although the globals that call it stand above them.
constexpr const char* default_face = "\xBA\xDA\xCC\xE5";   // 黑体
constexpr int default_weight = 400;
constexpr int default_charset = 134;

void set_default_font(FontSpec& spec, float size)
{
    set_font_spec(spec, default_face, size, 0, default_weight, 0, 0, default_charset);
}

}   // namespace

// The standard format has continueall 1, so this is false until a format turns it off. With
// continueall 0, a barsperstaff of 4 still gives false, while 0 or -1 gives true.
bool line_ends_honoured(const FormatParams& fmt) { return !fmt.continueall && fmt.barsperstaff <= 0; }

// The comparison alone rejects NaN, but infinity is above 0 and needs the isfinite test.
bool is_valid_format_scale(float scale) { return std::isfinite(scale) && scale > 0.0f; }
bool is_valid_font_size(float size) { return std::isfinite(size) && size > 0.0f; }

bool set_format_scale(FormatParams& fmt, float scale)
{
    if (!is_valid_format_scale(scale))
        return false;
    fmt.scale = scale;
    return true;
}

bool set_font_size(FontSpec& spec, float size)
{
    if (!is_valid_font_size(size))
        return false;
    spec.size = size;
    return true;
}

bool is_valid_page_size(float points)
{
    return std::isfinite(points) && points >= smallest_page_size && points <= largest_page_size;
}

bool set_page_width(FormatParams& fmt, float points)
{
    if (!is_valid_page_size(points))
        return false;
    fmt.pagewidth = points;
    return true;
}

bool set_page_height(FormatParams& fmt, float points)
{
    if (!is_valid_page_size(points))
        return false;
    fmt.pageheight = points;
    return true;
}

void set_font_spec(FontSpec& spec, std::string_view face, float size, int box, int weight, int italic, int underline,
                   int charset)
{
    lorv::gbk_copy(spec.face, sizeof spec.face, face);
    // -1 passes here as the "not set" marker, though set_font_size refuses it. Another bad size
    // leaves spec.size alone while the remaining six fields are still written.
    if (is_valid_font_size(size) || size == -1.0f)
        spec.size = size;
    spec.italic = italic;
    spec.weight = weight;
    spec.underline = underline;
    spec.charset = charset;
    spec.box = box;
}

void set_standard_format(FormatParams& fmt)
{
    fill_standard_format(fmt);
    if (engine_options.verbose >= 10)
        lorv::console_printf("Loading format \"%s\"\n", fmt.name);
}

namespace {

void fill_standard_format(FormatParams& fmt)
{
    lorv::gbk_copy(fmt.name, sizeof fmt.name, "standard");
    // The page lengths are centimetres times 28.35: 29.7 cm gives 841.995 and 21 cm gives 595.35,
    // an A4 sheet. The 17.4 cm staff (493.29) and the 1.8 cm left margin (51.03) leave another
    // 51.03 on the right.
    fmt.pageheight = 841.995f;
    fmt.staffwidth = 493.29f;
    fmt.pagewidth = 595.35f;
    fmt.topmargin = 28.35f;
    fmt.botmargin = 28.35f;
    fmt.leftmargin = 51.03f;
    fmt.topspace = 22.68f;
    fmt.wordsspace = 0.0f;
    fmt.titlespace = 5.67f;
    fmt.subtitlespace = 2.835f;
    fmt.partsspace = 8.505f;
    fmt.composerspace = 5.67f;
    fmt.musicspace = 5.67f;
    fmt.vocalspace = 23.0f;
    fmt.textspace = 14.175f;
    fmt.scale = 0.7f;
    fmt.maxshrink = 0.65f;
    fmt.lineskipfac = 1.1f;
    fmt.parskipfac = 0.4f;
    fmt.indent = 0.0f;
    fmt.staffsep = 46.0f;
    fmt.sysstaffsep = 40.0f;
    fmt.systemsep = 55.0f;
    fmt.strictness1 = 0.8f;
    fmt.strictness2 = 0.8f;
    fmt.landscape = 0;
    fmt.titleleft = 0;
    fmt.continueall = 1;
    fmt.breakall = 0;
    fmt.writehistory = 0;
    fmt.stretchstaff = 1;
    fmt.stretchlast = 0;
    fmt.withxrefs = 0;
    fmt.barsperstaff = 0;
    fmt.oneperpage = 0;
    fmt.titlecaps = 0;
    fmt.barnumbers = -1;
    fmt.barnumberfirst = 1;

    // The scaled sizes follow the scale just set, so that they come out the
    // same on paper whatever the music's scale.
    const float scale = fmt.scale;
    // These five sizes are stored undivided; the ten below are divided by the scale. With 0.7, a
    // 12 point font is stored as about 17.14, and 17.14 * 0.7 is 12 again. set_format_scale
    // changes the scale alone, so a later scale does not adjust sizes already stored.
    set_default_font(fmt.titlefont, 20.0f);
    set_default_font(fmt.subtitlefont, 14.0f);
    set_default_font(fmt.composerfont, 12.0f);
    set_default_font(fmt.partsfont, 12.0f);
    set_default_font(fmt.tempofont, 14.0f);
    set_default_font(fmt.vocalfont, 12.0f / scale);
    set_default_font(fmt.textfont, 10.0f / scale);
    set_default_font(fmt.wordsfont, 12.0f / scale);
    set_default_font(fmt.gchordfont, 10.0f / scale);
    set_default_font(fmt.voicefont, 12.0f / scale);
    set_default_font(fmt.barnumberfont, 12.0f / scale);
    set_default_font(fmt.barlabelfont, 12.0f / scale);
    set_default_font(fmt.indexfont, 12.0f / scale);
    set_default_font(fmt.tabfont, 8.0f / scale);
    set_default_font(fmt.jianpufont, 14.0f / scale);

    fmt.vocalsep = 1.1f;
    fmt.gchordspace = 9.0f;
    fmt.tabstemheight = 4.0f;
    fmt.tabbeamthickness = 2.0f;
    fmt.tabbeamspace = 4.0f;
    fmt.tabrhythmdotsize = 2.0f;
    fmt.tabrhythmdotspace = 3.0f;
    fmt.tab_btextspace = 6.0f;
    fmt.tabstringsep = 9.0f;
    fmt.showstroke = 0;
    fmt.showfinger = 0;
    fmt.showcheck = 1;
    fmt.showname = 1;
    fmt.showpattern = 1;
    fmt.chordgridheight = 8.0f;
    fmt.chordgridwidth = 6.0f;
    fmt.jpbeamspace = 1.5f;
    fmt.jpbeamthickness = 1.0f;
    fmt.jprhythmdotsize = 1.5f;
    fmt.jprhythmdotspace = 1.0f;
    fmt.jprhythmdotxshift = 1.0f;
    fmt.jprhythmdotyshift = 0.5f;
    fmt.jpoctavedotsize = 1.2f;
    fmt.jpoctavedotspace = 2.0f;
    fmt.jpextendthickness = 2.0f;
    fmt.jphighoctavenotespace = 0.0f;
    fmt.jplowoctavenotespace = 0.0f;
    fmt.jpbeamnotespace = 0.0f;
    fmt.jplowoctavebeamspace = 3.0f;
    fmt.jpbarlength = 24.0f;
    fmt.jpbaryshift = 0.0f;
    fmt.showkeymeter = 1;
    fmt.jpgracescale = 0.5f;
    fmt.jpgraceyshift = 2.0f;
    fmt.jpgracexshift = 1.5f;
    fmt.jpaccscale = 0.8f;
    fmt.jpkeysigyshift = 0.0f;
    fmt.jpkeysigxshift = 0.0f;
    fmt.jpkeysigwidth = 2.0f;
    fmt.jpwedgeyshift = 36.0f;
    fmt.jpwedgespread = 4.0f;
    fmt.staffwedgeyshift = 36.0f;
    fmt.staffwedgespread = 4.0f;
    fmt.showpagenumber = 1;
}

}   // namespace

int add_font_name(std::string_view face)
{
    char stored[format_face_capacity];
    // The face is cut to the stored length before the search; comparing the uncut name would miss
    // its own earlier entry and add it again.
    lorv::gbk_copy(stored, sizeof stored, face);
    int found = -1;
    const int count = FontNameTable.count;
    // Names are added only here and only when missing, so the first match is the only one.
    for (int i = 0; i < count && i < font_name_capacity && found < 0; ++i)
        if (std::strcmp(FontNameTable.names[i], stored) == 0)
            found = i;
    if (found >= 0) {
        if (engine_options.verbose >= 10)
            lorv::console_printf("Already at %d: font %s\n", found, stored);
        return found;
    }
    // Checked after the search, so a face already listed still gets its index when all 50 places
    // are taken. A negative count is refused too, as it would index before the array.
    if (count < 0 || count >= font_name_capacity)
        return -1;
    std::memcpy(FontNameTable.names[count], stored, sizeof stored);
    if (engine_options.verbose >= 10)
        lorv::console_printf("Add new at %d: font %s\n", count, stored);
    FontNameTable.count = count + 1;
    return count;
}

void add_format_fonts(const FormatParams& fmt)
{
    if (engine_options.verbose >= 10)
        lorv::console_write("Adding fonts from format..\n");
    // tempofont, indexfont and tabfont are not in this list. In an unchanged standard format the
    // twelve share one face, so the loop adds one entry at most.
    const FontSpec* fonts[] = {&fmt.titlefont,     &fmt.subtitlefont, &fmt.composerfont, &fmt.partsfont,
                               &fmt.vocalfont,     &fmt.textfont,     &fmt.wordsfont,    &fmt.gchordfont,
                               &fmt.barnumberfont, &fmt.barlabelfont, &fmt.voicefont,    &fmt.jianpufont};
    for (const FontSpec* font : fonts)
        add_font_name(font->face);
}

void CopyLogFont(const LogFont& from, LogFont& to)
{
    // Copying a record onto itself would hand gbk_copy the same buffer as source and target.
    if (&from == &to)
        return;
    to.height = from.height;
    to.width = from.width;
    to.escapement = from.escapement;
    to.orientation = from.orientation;
    to.weight = from.weight;
    to.italic = from.italic;
    to.underline = from.underline;
    to.strike_out = from.strike_out;
    to.charset = from.charset;
    to.out_precision = from.out_precision;
    to.clip_precision = from.clip_precision;
    to.quality = from.quality;
    to.pitch_and_family = from.pitch_and_family;
    // strnlen bounds the read to the 32 bytes of from.face, which may be full with no closing
    // zero.
    lorv::gbk_copy(to.face, sizeof to.face, std::string_view(from.face, strnlen(from.face, sizeof from.face)));
}

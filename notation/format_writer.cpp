// Format files as the reader reads them: fixed keyword order and spacing,
// locale-free numbers.
#include "notation/format_writer.h"

#include <cmath>
#include <cstring>

#include "platform/gbk.h"
#include "platform/numbers.h"

namespace {

// Two decimals of a centimetre round a length to the nearest 0.005 cm, about 0.14 points, so a
// value read back can differ slightly. 28.35 points give "1.00".
std::string cm(float points) { return lorv::format_fixed(points * cm_per_point, 2); }
const char* yes_no(int flag) { return flag ? "yes" : "no"; }

}   // namespace

// The reader takes the fields after the quoted face by position, so their order here is part of
// the format. A keyword of 14 characters or more is not cut; the space before the quote still
// separates it from the face.
std::string format_font_spec_line(std::string_view keyword, const FontSpec& spec)
{
    std::string line = "  ";
    line += keyword;
    // The test keeps the unsigned subtraction from wrapping round for a long keyword. "textfont"
    // has 8 characters and gets 6 spaces.
    if (keyword.size() < 14)
        line.append(14 - keyword.size(), ' ');
    line += " \"";
    line += spec.face;
    line += "\" ";
    // One decimal is kept, so a size of 12.34 is written as 12.3.
    line += lorv::format_fixed(spec.size, 1);
    for (int v : {spec.weight, spec.italic, spec.underline, spec.charset}) {
        line += ' ';
        line += std::to_string(v);
    }
    // Box is a word and not a number: it appears when the field is set, and its absence stands for
    // no box.
    if (spec.box)
        line += " box";
    line += '\n';
    return line;
}

std::string format_file_text(const FormatParams& fmt)
{
    std::string out = "\nFormat \"";
    out += fmt.name;
    out += "\":\n";
    // Nothing is put between head and value, so each head literal must end in its own spaces. The
    // unit is empty for factors, counts and flags.
    auto line = [&out](const char* head, const std::string& value, const char* unit = "") {
        out += head;
        out += value;
        out += unit;
        out += '\n';
    };
    auto fixed = [](float v, int decimals) { return lorv::format_fixed(v, decimals); };
    // The unit word matters when the text is read back: a bare number counts as points, so a page
    // height of 29.70 without "cm" would become 29.7 points.
    line("  pageheight     ", cm(fmt.pageheight), "cm");
    line("  pagewidth     ", cm(fmt.pagewidth), "cm");
    line("  staffwidth     ", cm(fmt.staffwidth), "cm");
    line("  topmargin      ", cm(fmt.topmargin), "cm");
    line("  botmargin      ", cm(fmt.botmargin), "cm");
    line("  leftmargin     ", cm(fmt.leftmargin), "cm");
    line("  topspace       ", cm(fmt.topspace), "cm");
    line("  titlespace     ", cm(fmt.titlespace), "cm");
    line("  subtitlespace  ", cm(fmt.subtitlespace), "cm");
    line("  composerspace  ", cm(fmt.composerspace), "cm");
    line("  musicspace     ", cm(fmt.musicspace), "cm");
    line("  partsspace     ", cm(fmt.partsspace), "cm");
    line("  wordsspace     ", cm(fmt.wordsspace), "cm");
    line("  textspace      ", cm(fmt.textspace), "cm");
    // These distances stay in points with one decimal, so they pass through no conversion and lose
    // at most 0.05 points.
    line("  vocalspace     ", fixed(fmt.vocalspace, 1), "pt");
    line("  staffsep       ", fixed(fmt.staffsep, 1), "pt");
    line("  sysstaffsep    ", fixed(fmt.sysstaffsep, 1), "pt");
    line("  systemsep      ", fixed(fmt.systemsep, 1), "pt");
    line("  scale          ", fixed(fmt.scale, 2));
    line("  maxshrink      ", fixed(fmt.maxshrink, 2));
    // Both factors are written under their own keywords because they may differ; the reader's
    // strictness kind sets the two to one value.
    line("  strictness1    ", fixed(fmt.strictness1, 2));
    line("  strictness2    ", fixed(fmt.strictness2, 2));
    line("  indent         ", fixed(fmt.indent, 1), "pt");
    // The font lines bring their own indent and newline, so they are appended directly and not
    // through the line helper.
    out += format_font_spec_line("titlefont", fmt.titlefont);
    out += format_font_spec_line("subtitlefont", fmt.subtitlefont);
    out += format_font_spec_line("composerfont", fmt.composerfont);
    out += format_font_spec_line("partsfont", fmt.partsfont);
    out += format_font_spec_line("tempofont", fmt.tempofont);
    out += format_font_spec_line("vocalfont", fmt.vocalfont);
    out += format_font_spec_line("gchordfont", fmt.gchordfont);
    out += format_font_spec_line("textfont", fmt.textfont);
    out += format_font_spec_line("wordsfont", fmt.wordsfont);
    out += format_font_spec_line("voicefont", fmt.voicefont);
    out += format_font_spec_line("barnumberfont", fmt.barnumberfont);
    out += format_font_spec_line("barlabelfont", fmt.barlabelfont);
    out += format_font_spec_line("indexfont", fmt.indexfont);
    out += format_font_spec_line("jianpufont", fmt.jianpufont);
    out += format_font_spec_line("tabfont", fmt.tabfont);
    line("  gchordspace    ", fixed(fmt.gchordspace, 2));
    line("  tabstemheight    ", fixed(fmt.tabstemheight, 2));
    line("  tabstringsep    ", fixed(fmt.tabstringsep, 2));
    line("  chordgridheight    ", fixed(fmt.chordgridheight, 2));
    line("  chordgridwidth    ", fixed(fmt.chordgridwidth, 2));
    line("  tab_btextspace    ", fixed(fmt.tab_btextspace, 2));
    // A flag is reduced to two words here: any nonzero value is written as "yes", which
    // parse_bool_word turns into 1.
    line("  showpattern      ", yes_no(fmt.showpattern));
    line("  showfinger      ", yes_no(fmt.showfinger));
    line("  showcheck      ", yes_no(fmt.showcheck));
    line("  showname      ", yes_no(fmt.showname));
    line("  showstroke      ", yes_no(fmt.showstroke));
    line("  lineskipfac    ", fixed(fmt.lineskipfac, 1));
    line("  parskipfac     ", fixed(fmt.parskipfac, 1));
    line("  barsperstaff   ", std::to_string(fmt.barsperstaff));
    line("  barnumbers     ", std::to_string(fmt.barnumbers));
    line("  landscape      ", yes_no(fmt.landscape));
    line("  titleleft      ", yes_no(fmt.titleleft));
    line("  titlecaps      ", yes_no(fmt.titlecaps));
    line("  stretchstaff   ", yes_no(fmt.stretchstaff));
    line("  stretchlast    ", yes_no(fmt.stretchlast));
    line("  writehistory   ", yes_no(fmt.writehistory));
    line("  continueall    ", yes_no(fmt.continueall));
    line("  breakall       ", yes_no(fmt.breakall));
    line("  oneperpage     ", yes_no(fmt.oneperpage));
    line("  withxrefs      ", yes_no(fmt.withxrefs));
    return out;
}

namespace {

// With an element size of 1, fwrite returns the number of bytes taken, so a short write shows as a
// smaller count. A null file gives false. The stream may still hold the bytes in its buffer, so
// true does not cover the later flush or close.
bool write_all(std::FILE* file, const std::string& text)
{
    return file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}   // namespace

// A null keyword is replaced by an empty one, since a string_view cannot be built from a null
// pointer.
bool WriteFontSpecLine(std::FILE* file, const char* keyword, FontSpec spec)
{
    return write_all(file, format_font_spec_line(keyword ? keyword : "", spec));
}

bool WriteFormatFile(std::FILE* file, FormatParams fmt) { return write_all(file, format_file_text(fmt)); }

bool set_staff_width_from_right_margin(FormatParams& fmt, float right_margin)
{
    // A page of 595 points with a left and a right margin of 50 gives a staff of 495.
    const float width = fmt.pagewidth - fmt.leftmargin - right_margin;
    // A NaN compares false with 1.0f, so the finite test is needed beside the lower limit. Both
    // come before the assignment, which leaves the old width in place on refusal.
    if (!std::isfinite(width) || width < 1.0f)
        return false;
    fmt.staffwidth = width;
    return true;
}

LogFont font_row_from_spec(const FontSpec& spec, bool scaled, float scale)
{
    LogFont row;
    // Size 15 at scale 0.75 is 11.25 and becomes 11, while an unscaled 13.8 is cut to 13 by the
    // cast below. The rounding is not undone by apply_font_row: 11 / 0.75 gives about 14.67.
    const double height = scaled ? std::lround(static_cast<double>(spec.size) * scale) : static_cast<double>(spec.size);
    // A height beyond int would be undefined to convert; font sizes are far below.
    row.height = std::isfinite(height) && std::fabs(height) < 1e6 ? static_cast<int>(height) : 0;
    row.weight = spec.weight;
    // The casts keep the low eight bits, so these three values must lie in 0 to 255 to survive the
    // way through a row.
    row.italic = static_cast<unsigned char>(spec.italic);
    row.underline = static_cast<unsigned char>(spec.underline);
    row.charset = static_cast<unsigned char>(spec.charset);
    lorv::gbk_copy(row.face, sizeof row.face, spec.face);
    return row;
}

void apply_font_row(FontSpec& spec, const LogFont& row, bool scaled, float scale)
{
    float size = static_cast<float>(row.height);
    // The scale is tested before the division, so a zero scale cannot produce an infinite size;
    // the height is then used undivided.
    if (scaled && is_valid_format_scale(scale))
        size /= scale;
    // -1 would pass as the "not set" marker; a row always has a real height.
    if (!is_valid_font_size(size))
        size = spec.size;
    // The 0 is the box argument: a row has no box field, so applying one clears the box of spec.
    set_font_spec(spec, row.face, size, 0, row.weight, row.italic, row.underline, row.charset);
}

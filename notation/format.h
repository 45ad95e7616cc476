#pragma once
// Format parameters: every page, spacing, font, tablature, chord-grid and
// jianpu metric that layout and drawing read, in one flat record. Lengths are
// in points (72 per inch, 28.35 per centimetre), flags are 0 or 1.
#include <cstddef>
#include <string_view>

constexpr int format_face_capacity = 81;   // 80 characters and the zero

struct FontSpec {
    char face[format_face_capacity] = {};   // GBK face name, e.g. "黑体"
    float size = 0;                         // points; -1 in a partial spec means "not set"
    int italic = 0;                         // non-zero italic
    int weight = 0;                         // 400 normal, 700 bold
    int underline = 0;
    int charset = 0;   // 134 = GB2312
    int box = 0;       // 1: texts drawn inside a rectangle
};

struct FormatParams {
    char name[format_face_capacity] = {};
    float pageheight = 0;
    float staffwidth = 0;
    float pagewidth = 0;
    float topmargin = 0;
    float botmargin = 0;
    float leftmargin = 0;
    float topspace = 0;
    float wordsspace = 0;
    float titlespace = 0;
    float subtitlespace = 0;
    float partsspace = 0;
    float composerspace = 0;
    float musicspace = 0;
    float vocalspace = 0;
    float textspace = 0;
    float scale = 0;
    float maxshrink = 0;
    float lineskipfac = 0;
    float parskipfac = 0;
    float indent = 0;
    float staffsep = 0;
    float sysstaffsep = 0;
    float systemsep = 0;
    float strictness1 = 0;
    float strictness2 = 0;
    int landscape = 0;
    int titleleft = 0;
    int continueall = 0;
    int breakall = 0;
    int writehistory = 0;
    int stretchstaff = 0;
    int stretchlast = 0;
    int withxrefs = 0;
    int barsperstaff = 0;
    int oneperpage = 0;
    int titlecaps = 0;
    int barnumbers = 0;
    int barnumberfirst = 0;
    FontSpec titlefont;
    FontSpec subtitlefont;
    FontSpec vocalfont;
    FontSpec textfont;
    FontSpec tempofont;
    FontSpec composerfont;
    FontSpec partsfont;
    FontSpec gchordfont;
    FontSpec wordsfont;
    FontSpec voicefont;
    FontSpec barnumberfont;
    FontSpec barlabelfont;
    FontSpec indexfont;
    FontSpec tabfont;
    FontSpec jianpufont;
    float vocalsep = 0;
    float gchordspace = 0;
    float tabstemheight = 0;
    float tabbeamthickness = 0;
    float tabbeamspace = 0;
    float tabrhythmdotsize = 0;
    float tabrhythmdotspace = 0;
    float tab_btextspace = 0;
    float tabstringsep = 0;
    int showstroke = 0;
    int showfinger = 0;
    int showcheck = 0;
    int showname = 0;
    int showpattern = 0;
    float chordgridheight = 0;
    float chordgridwidth = 0;
    float jpbeamspace = 0;
    float jpbeamthickness = 0;
    float jprhythmdotsize = 0;
    float jprhythmdotspace = 0;
    float jprhythmdotxshift = 0;
    float jprhythmdotyshift = 0;
    float jpoctavedotsize = 0;
    float jpoctavedotspace = 0;
    float jpextendthickness = 0;
    float jphighoctavenotespace = 0;
    float jplowoctavenotespace = 0;
    float jpbeamnotespace = 0;
    float jplowoctavebeamspace = 0;
    float jpbarlength = 0;
    float jpbaryshift = 0;
    int showkeymeter = 0;
    float jpgracescale = 0;
    float jpgraceyshift = 0;
    float jpgracexshift = 0;
    float jpaccscale = 0;
    float jpkeysigyshift = 0;
    float jpkeysigxshift = 0;
    float jpkeysigwidth = 0;
    float jpwedgeyshift = 0;
    float jpwedgespread = 0;
    float staffwedgeyshift = 0;
    float staffwedgespread = 0;
    int showpagenumber = 0;
};

// What layout and drawing read; the format of the script being typeset; the
// user's format. All three hold the standard format from the program's start.
extern FormatParams current_format;
extern FormatParams script_format;
extern FormatParams saved_format;

// The distinct faces the formats in use have named, in order of first use.
constexpr int font_name_capacity = 50;
struct FontNameList {
    char names[font_name_capacity][format_face_capacity] = {};
    int count = 0;
};
extern FontNameList FontNameTable;

// Sets all seven fields (the face cut to 80 characters on a GBK boundary).
// A size that is neither positive nor the "not set" marker -1 is refused: the
// size keeps its value.
void set_font_spec(FontSpec& spec, std::string_view face, float size, int box, int weight, int italic, int underline,
                   int charset);
// The built-in "standard" format.
void set_standard_format(FormatParams& fmt);
// Index of face in FontNameTable, appended when new; -1 when the table is full.
int add_font_name(std::string_view face);
// Enters the faces of twelve of the record's fonts into FontNameTable.
void add_format_fonts(const FormatParams& fmt);
// Whether the format keeps the script's line ends (neither continueall nor
// barsperstaff in force): then a line's last symbol and a "\\" end a staff line.
bool line_ends_honoured(const FormatParams& fmt);

// Sizes and scales divide layout values, so zero, negative and non-finite
// values are kept out where they are set. Each setter returns false and leaves
// the field unchanged when the value is refused.
bool is_valid_format_scale(float scale);
bool is_valid_font_size(float size);
bool set_format_scale(FormatParams& fmt, float scale);
bool set_font_size(FontSpec& spec, float size);
// A page, in points, from smallest_page_size to largest_page_size: a zero or
// absurd page lays out nothing or overflows the page view's pixel sizes.
bool is_valid_page_size(float points);
bool set_page_width(FormatParams& fmt, float points);
bool set_page_height(FormatParams& fmt, float points);

// The platform's font description, as the font pages move fonts between their
// controls and FontSpecs.
struct LogFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    unsigned char italic = 0;
    unsigned char underline = 0;
    unsigned char strike_out = 0;
    unsigned char charset = 0;
    unsigned char out_precision = 0;
    unsigned char clip_precision = 0;
    unsigned char quality = 0;
    unsigned char pitch_and_family = 0;
    char face[32] = {};
};
void CopyLogFont(const LogFont& from, LogFont& to);

// The textual form of the record and its console dump (print_format) are in
// notation/format_file.h.

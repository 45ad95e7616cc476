// The output stream's page framing and the vertical bookkeeping beside it.
#include "notation/output_channel.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>

#include "notation/diagnostics.h"
#include "notation/engine_setup.h"
#include "notation/format.h"
#include "notation/text_measure.h"
#include "notation/text_output.h"
#include "platform/console.h"
#include "platform/numbers.h"
#include "platform/program_folder.h"

// Frames the stream into PostScript pages and keeps the vertical position beside it.
// open_output_stream borrows the handle that kept_output owns, and close_output_stream only lets
// go of it, so one handle can serve many runs. init_page writes the stream header before the first
// page, and close_page undoes the graphics state that init_page saved. reset_output_state reads
// current_format, so the format must be set before it. The counters and flags advance even with a
// null stream, because only put looks at it.
std::FILE* output_stream = nullptr;
float output_x = 0;
float output_y = 0;
float block_height = 0;
bool in_page = false;
int page_number = 0;
bool output_header_written = false;
int tunes_started = 0;
bool tune_start_pending = false;
std::string output_font_text;

namespace {

std::string output_stream_name;

// The scratch file stays open between runs: opening and emptying it on every
// run cost more than a whole small tune's engine run. It is emptied only when
// the run before wrote to it, and opened afresh when its path changes or the
// file is gone.
struct KeptOutputFile {
    std::string path;
    std::string gbk_path;   // before the conversion for the system, which costs as much as a small tune's run
    std::FILE* file = nullptr;
    bool written = false;   // since it was opened or emptied; put is its one writer
};
KeptOutputFile kept_output;

void drop_kept_output()
{
    if (kept_output.file)
        std::fclose(kept_output.file);
    kept_output = KeptOutputFile{};
}

// The kept file, emptied, when it can serve path; else nullptr. An empty file
// is taken as it is (nothing reads it; a stat per run would cost as much as
// the opening did); one with content is emptied through its path, which fails
// when it is gone, and the file is then made anew.
std::FILE* reuse_kept_output(const std::string& path)
{
    if (!kept_output.file || kept_output.path != path)
        return nullptr;
    if (kept_output.written) {
        std::error_code error;
        std::fflush(kept_output.file);
        std::filesystem::resize_file(std::filesystem::path(path), 0, error);
        if (error)
            return nullptr;
        std::rewind(kept_output.file);
        kept_output.written = false;
    }
    return kept_output.file;
}

void put(std::FILE* stream, const std::string& text)
{
    if (!stream)
        return;
    std::fputs(text.c_str(), stream);
    // Noted here rather than asked of the file at the close: its position
    // costs a system call on every run.
    if (stream == kept_output.file && !text.empty() && text[0] != '\0')
        kept_output.written = true;
}

std::string fixed(double v, int decimals) { return lorv::format_fixed(v, decimals); }

}   // namespace

bool open_output_stream(std::string_view name)
{
    close_output_stream();
    output_stream_name = std::string(name);
    std::string gbk_path = program_file_path(name);
    std::string path =
        gbk_path == kept_output.gbk_path && kept_output.file ? kept_output.path : lorv::native_path(gbk_path);
    output_stream = reuse_kept_output(path);
    if (!output_stream) {
        drop_kept_output();
        output_stream = std::fopen(path.c_str(), "w");
        if (output_stream)
            kept_output = KeptOutputFile{path, std::move(gbk_path), output_stream, false};
    }
    return output_stream != nullptr;
}

// The file keeps its handle; what was written is on disk, as after a close.
void close_output_stream()
{
    if (output_stream && kept_output.written)
        std::fflush(output_stream);
    output_stream = nullptr;
}

void reset_output_state()
{
    output_x = current_format.leftmargin;
    output_y = current_format.pageheight - current_format.topmargin;
    block_height = 0;
    in_page = false;
    page_number = 0;
    tunes_started = 0;
    tune_start_pending = false;
    output_header_written = false;
    output_font_text.clear();
}

void skip_vertical(float h)
{
    if (!(h * h > 0.0001f))
        return;
    if (!table_metrics)
        text_output().translate(0, -h);
    block_height -= h;
}

void init_output_position()
{
    if (!in_page)
        output_y = current_format.pageheight - current_format.topmargin;
}

void clear_output_buffer() { block_height = 0; }

void end_output_block(std::FILE* stream)
{
    if (!tune_start_pending)
        return;
    if (current_format.oneperpage == 0 && output_y + block_height >= current_format.botmargin)
        return;
    if (tunes_started != 1)
        write_page_break(stream);
    tune_start_pending = false;
}

void write_output_buffer(std::FILE*) {}

void write_page_break(std::FILE* stream)
{
    close_page(stream);
    init_page(stream);
    if (!output_font_text.empty())
        put(stream, output_font_text + "\n");
    output_y = current_format.pageheight - current_format.topmargin;
}

void close_page(std::FILE* stream)
{
    if (!in_page)
        return;
    in_page = false;
    put(stream, "\n%%PageTrailer\ngrestore\nshowpage\n");
}

void init_page(std::FILE* stream)
{
    if (in_page)
        return;
    if (!output_header_written)
        write_stream_header(stream, output_stream_name);
    in_page = true;
    page_number += 1;
    if (log_level == 1 || log_level == 2)
        lorv::console_printf("[%d] ", page_number);
    else if (log_level >= 3)
        lorv::console_printf("[%d]\n", page_number);
    const std::string n = std::to_string(page_number);
    std::string text = "\n% --- page " + n + "\n%%Page: " + n + " " + n + "\n%%BeginPageSetup\n";
    const FormatParams& f = current_format;
    if (f.landscape)
        text += "%%PageOrientation: Landscape\n";
    text += "gsave ";
    if (f.landscape)
        text += "90 rotate 0 " + fixed(-f.pageheight, 1) + " translate ";
    text += fixed(f.leftmargin, 2) + " " + fixed(f.pageheight - f.topmargin, 2) + " translate\n";
    text += "%%EndPageSetup\n";
    put(stream, text);
}

void write_stream_header(std::FILE* stream, std::string_view title)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32] = {};
    char time[32] = {};
    std::strftime(date, sizeof date, "%b %d %Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    std::string text = "%!PS-Adobe-3.0\n";
    text += "%%Title: " + std::string(title) + "\n";
    text += "%%Creator: Lorv 1.2\n";
    text += std::string("%%CreationDate: ") + date + " " + time + "\n";
    text += "%%LanguageLevel: 2\n%%EndComments\n\n%%BeginSetup\n";
    put(stream, text);
    for (int i = 0; i < FontNameTable.count && i < font_name_capacity; ++i)
        write_font_definition(stream, FontNameTable.names[i], i);
    put(stream,
        "\n0 setlinecap 0 setlinejoin 0.8 setlinewidth\n\n/T {translate} bind def\n/M {moveto} bind def\n%%EndSetup\n");
    output_header_written = true;
}

void write_font_definition(std::FILE* stream, std::string_view face, int index)
{
    const std::string f(face);
    const std::string i = std::to_string(index);
    std::string text;
    if (f != "Symbol") {
        text += "\n/" + f +
            " findfont\ndup length dict begin\n   {1 index /FID ne {def} {pop pop} ifelse} forall\n"
            "   /Encoding ISOLatin1Encoding def\n   currentdict\nend\n/" +
            f + "-ISO exch definefont pop\n";
        text += "/F" + i + " { 1 eq {/bx true def} { /bx false def} ifelse\n  dup 0.72 mul  /fh exch def\n  /" + f +
            "-ISO exch selectfont } bind def\n";
    } else {
        text += "/F" + i + " { 1 eq {/bx true def} { /bx false def} ifelse\n  dup 0.72 mul  /fh exch def\n  /" + f +
            " exch selectfont } bind def\n";
    }
    put(stream, text);
}

void format_font_selection(std::string& out, const FontSpec& spec)
{
    int index = -1;
    for (int i = 0; i < FontNameTable.count && i < font_name_capacity; ++i)
        if (std::strncmp(FontNameTable.names[i], spec.face, format_face_capacity) == 0) {
            index = i;
            break;
        }
    out += fixed(spec.size, 1) + " " + std::to_string(spec.box) + " F" + std::to_string(index) + " ";
}

// Script tokens of a music line, built while its items are read.
#include "notation/music_line.h"
#include "notation/script_lines.h"

void LineTokenBuilder::close_symbol(int upto)
{
    AppendScriptToken(line_, token_start_, upto - 1, kind_);
    collecting_ = false;
    unassigned_ = upto;
}

void LineTokenBuilder::symbol(int start, int end, int kind)
{
    if (collecting_)
        close_symbol(start);
    token_start_ = unassigned_;
    kind_ = kind;
    collecting_ = true;
    unassigned_ = end;
}

void LineTokenBuilder::leading_text(int start)
{
    if (collecting_)
        close_symbol(start);
}

void LineTokenBuilder::field(int start, int end, int kind)
{
    // The field closes the symbol token before it, or the plain text before it
    // becomes a token of its own, so the tokens keep the order of the text.
    if (collecting_)
        close_symbol(start);
    else if (start > unassigned_)
        AppendScriptToken(line_, unassigned_, start - 1, TOKEN_TEXT);
    AppendScriptToken(line_, start, end - 1, kind);
    unassigned_ = end;
}

void LineTokenBuilder::finish()
{
    int end = static_cast<int>(line_.size());
    if (collecting_)
        close_symbol(end);
    AppendScriptToken(line_, unassigned_, end - 1, TOKEN_TEXT);
    unassigned_ = end;
}

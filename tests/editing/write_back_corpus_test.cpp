// Every tune of the corpus: every symbol written back as it is gives, at a
// fresh engine run, the same symbols, and no text outside the rewritten
// symbol tokens changes.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>
#include <fstream>

#include "write_back_harness.h"

namespace {

// The tunes of a file: from each "X:" line to the next.
std::vector<std::string> split_tunes(const std::string& text)
{
    std::vector<std::string> tunes;
    std::size_t start = std::string::npos, pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(pos, 2, "X:") == 0) {
            if (start != std::string::npos)
                tunes.push_back(text.substr(start, pos - start));
            start = pos;
        }
        pos = end + 1;
    }
    if (start != std::string::npos)
        tunes.push_back(text.substr(start));
    return tunes;
}

bool rewritten_kind(int kind) { return kind == TOKEN_NOTE || kind == TOKEN_REST || kind == TOKEN_BAR; }

std::string without_signs(std::string text)
{
    std::erase_if(text, [](char c) { return c == '<' || c == '>'; });
    return text;
}

class WriteBackCorpus : public EditRun {};

TEST_F(WriteBackCorpus, EveryTuneWrittenBackUnchanged)
{
    const QString root = QString::fromUtf8(LORV_CORPUS) + "/abc";
    QStringList files;
    for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& f : QDir(root + "/" + folder).entryList({"*.abc"}, QDir::Files))
            files << root + "/" + folder + "/" + f;
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus at " << root.toStdString();

    int tunes = 0;
    for (const QString& path : files) {
        std::ifstream in(path.toStdString(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        for (const std::string& tune : split_tunes(bytes.str())) {
            SCOPED_TRACE(path.toStdString() + ": " + tune.substr(0, tune.find('\n')));
            // Tunes alternate between the two ways the views run the engine.
            const LineBreaking mode = tunes++ % 2 ? LineBreaking::one_line : LineBreaking::as_formatted;
            reset_engine_state();
            load(tune, mode);
            const std::vector<ScriptLine> old_lines = ScriptLineList;
            edit_and_check(
                [](CCrystalTextBuffer&) {
                    for (int v = 0; v < voice_count; ++v) {
                        const int last = voice_table[v].symbol_count - 2;
                        if (last >= 0 && WriteBackRange(v, 0, last) != 1)
                            return false;
                    }
                    return true;
                },
                mode);
            // The fresh run rebuilt the line model from the edited script.
            ASSERT_EQ(ScriptLineList.size(), old_lines.size());
            for (std::size_t n = 0; n < old_lines.size(); ++n) {
                const auto& was = old_lines[n].tokens;
                const auto& now = ScriptLineList[n].tokens;
                ASSERT_EQ(was.size(), now.size()) << "line " << n;
                for (std::size_t t = 0; t < was.size(); ++t) {
                    if (rewritten_kind(was[t].kind))
                        continue;
                    // Only a broken-rhythm sign may leave a plain text.
                    if (was[t].text != now[t].text) {
                        EXPECT_EQ(without_signs(was[t].text), now[t].text) << "line " << n << " token " << t;
                    }
                }
            }
            console.clear();
            if (HasFailure())
                return;
        }
    }
    // The corpus was read, not skipped over.
    EXPECT_GT(tunes, 1000);
}

}  // namespace

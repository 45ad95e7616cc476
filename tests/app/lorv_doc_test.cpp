/*
 * Drives the document through its own calls and compares three things afterwards: the lines of its
 * text buffer, the files in a scratch home folder, and the engine's global tables. The fixture
 * tests share one document per test and read the hooks of their base class: texts told to the user
 * collect in messages, and new-score wizard runs are counted in wizard_runs. The plain tests call
 * free functions that turn dialog fields into script lines or table entries and back. Order
 * matters where globals are involved: opening a score resets the tables, and run_script then fills
 * them from the buffer.
 */
#include "app/lorv_doc.h"

#include "app/old_document.h"
#include "app_test_support.h"
#include "engine/engine_entry.h"
#include "notation/engine.h"
#include "notation/score.h"
#include "notation/script_reader.h"
#include "platform/gbk.h"

#include <QFileInfo>
#include <cstring>

namespace {

class LorvDoc : public AppFolders {
protected:
    // The converter is set through a free function and so outlives a single test. One test
    // installs a lambda that captures its own fixture, so the hook is emptied before the base
    // class tears anything down.
    void TearDown() override
    {
        set_old_document_converter({});
        AppFolders::TearDown();
    }
    // Returns a copy, so a result can be compared after the buffer has changed. Text that ends in
    // a line break has an empty string as its last line.
    std::vector<std::string> lines() const { return doc.GetTextBuffer().GetLines(); }
    CLorvDoc doc;
};

TEST_F(LorvDoc, BufferEditsDriveTheDocumentsOneModifiedFlag)
{
    // The listener is added before OnNewDocument, so a notice may stem from that call as well as
    // from the insertion. The check below therefore asks for more than zero and not for an exact
    // count.
    int notices = 0;
    doc.AddStateListener([&] { ++notices; });
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(lines(), std::vector<std::string>{""});
    EXPECT_EQ(doc.GetTextBuffer().GetCRLFMode(), crlf_style::dos);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("新文件"));

    ASSERT_TRUE(doc.GetTextBuffer().InsertText(0, 0, "X: 1", text_action::typing));
    EXPECT_TRUE(doc.IsModified());
    // The flag is read through the document and through the buffer, because both must report the
    // same state.
    EXPECT_TRUE(doc.GetTextBuffer().IsModified());
    EXPECT_GT(notices, 0);

    const QString path = in_home("song.vqx");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_FALSE(doc.IsModified());
    // The single line has no line end, so the file holds just these four bytes. The dos line-end
    // mode adds nothing after the last line.
    EXPECT_EQ(read_bytes(path), "X: 1");
    EXPECT_TRUE(doc.GetTextBuffer().CanUndo());   // saving keeps the history
}

TEST_F(LorvDoc, OpenLoadsAndAFailedOpenKeepsThePreviousText)
{
    const QString path = in_home("a.vqx");
    // The bare line feeds decide the line-end mode found on opening, and the final one produces
    // the third, empty line.
    write_bytes(path, "%LORV2\nT: A\n");
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(lines(), (std::vector<std::string>{"%LORV2", "T: A", ""}));
    EXPECT_EQ(doc.GetTextBuffer().GetCRLFMode(), crlf_style::lf);
    EXPECT_EQ(doc.opened_path(), path);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.empty());

    // A failed open has to leave text, path and engine source as they were. The count of one
    // message also shows that the successful open before it said nothing.
    EXPECT_FALSE(doc.OnOpenDocument(in_home("missing.vqx")));
    EXPECT_EQ(messages.size(), 1u);
    // The engine reads its script through this global pointer, so it must hold the address of this
    // document's buffer after the failure too.
    EXPECT_EQ(ParseSourceBuffer, &doc.GetTextBuffer());
    EXPECT_EQ(lines(), (std::vector<std::string>{"%LORV2", "T: A", ""}));
    EXPECT_EQ(doc.opened_path(), path);
}

TEST_F(LorvDoc, EmptiedDocumentStillHasALine)
{
    write_bytes(in_home("a.vqx"), "one\r\ntwo");
    ASSERT_TRUE(doc.OnOpenDocument(in_home("a.vqx")));
    doc.DeleteContents();
    EXPECT_EQ(doc.GetTextBuffer().GetLineCount(), 1);
    EXPECT_EQ(doc.GetTextBuffer().GetLineLength(0), 0);
    EXPECT_FALSE(doc.GetTextBuffer().CanUndo());
}

TEST_F(LorvDoc, OldDocumentsOpenTheirConvertedScriptOrNotAtAll)
{
    const QString binary = in_home("old.vqx");
    // The length is given because the data contains a zero byte. Built from the literal alone, the
    // string would stop after two bytes instead of nine.
    write_bytes(binary, std::string("\x01\x02\0binary", 9));
    // Asked for before the converter writes its file. Once old2.vqx exists, the same call would
    // move on to the next number, as taken.vqx does in the names test.
    const QString script = old_document_script_path(binary);
    EXPECT_EQ(QFileInfo(script).fileName(), QStringLiteral("old2.vqx"));

    set_old_document_converter([&](const QString& path) {
        const QString target = old_document_script_path(path);
        write_bytes(target, "%LORV2\r\nT: converted");
        // The result carries the path to load, so opened_path becomes the script and not the
        // binary file the user chose.
        return OldDocumentResult{OldDocumentResult::converted, target};
    });
    ASSERT_TRUE(doc.OnOpenDocument(binary));
    EXPECT_EQ(lines(), (std::vector<std::string>{"%LORV2", "T: converted"}));
    EXPECT_EQ(doc.opened_path(), script);

    // With a failed conversion the binary must not be loaded as text: the earlier script stays in
    // the buffer, one message is told, and the binary keeps its bytes.
    set_old_document_converter([](const QString&) { return OldDocumentResult{OldDocumentResult::failed, {}}; });
    EXPECT_FALSE(doc.OnOpenDocument(binary));
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(lines(), (std::vector<std::string>{"%LORV2", "T: converted"}));
    EXPECT_EQ(read_bytes(binary), std::string("\x01\x02\0binary", 9));
}

TEST_F(LorvDoc, ConvertedScriptNamesNeverOverwrite)
{
    // This occupies the first candidate name for taken.vqx, which must then go to taken3.vqx.
    write_bytes(in_home("taken2.vqx"), "someone's work");
    // A folder with a dot in its name shows that the extension is looked for in the file name
    // alone. For dir.v/notes the last dot belongs to the folder, so the 2 goes after notes. The
    // leading dot of .hidden does not begin an extension either.
    ASSERT_TRUE(QDir(home.path()).mkdir("dir.v"));
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"song.vqx", "song2.vqx"},   {"taken.vqx", "taken3.vqx"},     {"notes", "notes2"},
        {"song.abcd", "song2.abcd"}, {"dir.v/notes", "dir.v/notes2"}, {".hidden", ".hidden2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(old_document_script_path(in_home(c.given)), in_home(c.expected));
    }
    EXPECT_EQ(read_bytes(in_home("taken2.vqx")), "someone's work");
}

TEST_F(LorvDoc, FirstNewDocumentIsEmptyLaterOnesRunTheWizard)
{
    // The three calls depend on their order: the first skips the wizard, the second runs it with
    // no result set, the third runs it with fields.
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(wizard_runs, 0);

    ASSERT_TRUE(doc.OnNewDocument());   // cancelled
    EXPECT_EQ(wizard_runs, 1);
    // A cancelled wizard still counts as a successful new document, left empty and unmodified.
    EXPECT_EQ(lines(), std::vector<std::string>{""});
    EXPECT_FALSE(doc.IsModified());

    // The meter stays empty and still gets its M line, while composer, source and note-length
    // lines are left out. The default track type gives style=jianpu.
    NewScoreFields fields;
    fields.title = "Spring";
    fields.key = "G";
    wizard_result = fields;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"%LORV2", "T: Spring", "M: ", "K: G", "V: 1 style=jianpu", "[V: 1]", ""}));
    // The wizard's script is put in as a paste, so it counts as an unsaved change that can be
    // undone, unlike text loaded from a file.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.GetTextBuffer().GetUndoAction(), text_action::paste);
}

TEST(NewScoreScript, FieldsGiveTheirLinesInOrder)
{
    // The values are given by position, so this line depends on the member order of
    // NewScoreFields. The final 1 is the track type and gives style=staff.
    NewScoreFields all{"T", "Sub", "Arr", "Lyr", "Other", "Src", "3/4", "1/8", "D", 1};
    NewScoreFields tab;
    // Track type 2 gives style=tab. An empty title becomes the word Title, M and K lines stay with
    // no value, and the other empty fields produce no line.
    tab.track_type = 2;
    struct Case {
        const char* name;
        NewScoreFields fields;
        std::vector<std::string> lines;
    } cases[] = {
        {"every field, staff",
         all,
         {"%LORV2", "T: T", "T: Sub", "C: Arr", "C: Lyr", "C: Other", "S: Src", "M: 3/4", "L: 1/8", "K: D",
          "V: 1 style=staff", "[V: 1]"}},
        {"nothing typed, tablature", tab, {"%LORV2", "T: Title", "M: ", "K: ", "V: 1 style=tab", "[V: 1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(new_score_script(c.fields), c.lines);
    }
}

TEST(ScoreParams, ComposersCloseUpAndTextsAreCutOnACharacterBoundary)
{
    TuneInfo info{};
    std::strcpy(info.c[0], "First");
    std::strcpy(info.c[1], "Second");
    info.composer_count = 2;
    ScoreParamFields fields = score_params_from_tune(info);
    EXPECT_EQ(fields.composers[0], "First");
    EXPECT_EQ(fields.composers[1], "Second");
    EXPECT_EQ(fields.composers[2], "");

    // Emptying the first composer leaves a gap that apply_score_params closes: Second moves to
    // slot 0 and the count drops from 2 to 1.
    fields.composers[0].clear();
    // 299 bytes and a double-byte character: the character does not fit.
    fields.title = std::string(299, 'a') + lorv::utf8_to_gbk("曲");
    apply_score_params(fields, info);
    EXPECT_EQ(info.composer_count, 1);
    EXPECT_STREQ(info.c[0], "Second");
    EXPECT_EQ(std::string(info.t[0]), std::string(299, 'a'));
}

TEST(TrackSettings, NamesAreCutOnACharacterBoundary)
{
    // tracks_from_voices reads the global voice table, so one blank voice is set up by hand here
    // and cleared again at the end.
    voice_count = 1;
    voice_table[0] = VoiceRecord{};
    std::vector<TrackInfo> tracks = tracks_from_voices();
    ASSERT_EQ(tracks.size(), 1u);
    // 79 bytes and a double-byte character do not fit the 80 of a name.
    tracks[0].name = std::string(79, 'n') + lorv::utf8_to_gbk("琴");
    tracks[0].short_name = "Vn";
    tracks[0].instrument = 41;
    tracks[0].play = 1;
    // The name would need 79 + 2 = 81 bytes. Keeping half of the last character would leave a
    // broken byte, so the whole character is dropped.
    apply_tracks(tracks);
    EXPECT_EQ(std::string(voice_table[0].name), std::string(79, 'n'));
    EXPECT_STREQ(voice_table[0].short_name, "Vn");
    EXPECT_EQ(voice_table[0].instrument, 41);
    EXPECT_EQ(voice_table[0].play, 1);
    voice_table[0] = VoiceRecord{};
    voice_count = 0;
}

// Only the first character decides: 2x gives 2, while 7, a minus sign or a leading space gives 0.
TEST(RenderQuality, OnlyADigitZeroToThreeCounts)
{
    struct Case {
        const char* text;
        int quality;
    } cases[] = {{"0", 0}, {"1", 1}, {"3", 3}, {"2x", 2}, {"", 0}, {"7", 0}, {"a", 0}, {"-1", 0}, {" 2", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(render_quality_from_text(c.text), c.quality);
    }
}

TEST_F(LorvDoc, RenderQualityAndMidiPortGoToTheSettings)
{
    // The setting is read when a document is constructed, so each value written needs a new
    // document to show its effect.
    lorv::write_profile_string("Lorv", "ANTIDEGREE", "9");
    CLorvDoc bad;
    EXPECT_EQ(bad.render_quality(), 0);
    lorv::write_profile_string("Lorv", "ANTIDEGREE", "2");
    CLorvDoc good;
    EXPECT_EQ(good.render_quality(), 2);

    AppPrompts p;
    // Stands in for the device dialog: the choice goes back through the reference, and true means
    // it was accepted.
    p.midi_device = [](int& device) {
        device = 3;
        return true;
    };
    ScopedAppPrompts prompts(std::move(p));
    good.OnMidiDevice();
    EXPECT_EQ(good.midi_device(), 3);
    EXPECT_EQ(lorv::profile_string("MIDISECTION", "MIDIPORT", ""), "3");
}

TEST_F(LorvDoc, ReadOnlyToggleSpeaksOnlyWhenSet)
{
    ASSERT_TRUE(doc.OnNewDocument());
    doc.OnReadOnly();
    EXPECT_TRUE(doc.OnUpdateReadOnly());
    EXPECT_FALSE(doc.GetTextBuffer().InsertText(0, 0, "x"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QStringLiteral("Document now read-only!"));
    // Clearing the flag says nothing, so the message count stays at one.
    doc.OnReadOnly();
    EXPECT_FALSE(doc.OnUpdateReadOnly());
    EXPECT_EQ(messages.size(), 1u);
}

// The score-parameters and track-settings dialogs show the text as it stands,
// right after opening and after a text edit made since the last engine run,
// and their OK keeps that edit.
TEST_F(LorvDoc, SettingsDialogsWorkOnTheCurrentText)
{
    write_bytes(in_home("song.vqx"),
                "%LORV2\r\nX: 1\r\nT: Old\r\nM: 4/4\r\nL: 1/8\r\nK: C\r\n"
                "V: 1 name=Lead\r\n[V: 1] cdef|\r\n");
    std::vector<ScoreParamFields> shown;
    std::vector<std::vector<TrackInfo>> tracks_shown;
    // The fields are copied before they are changed, so shown holds what the dialog was given.
    // Returning true acts as its OK button.
    app_prompts().score_parameters = [&](ScoreParamFields& f) {
        shown.push_back(f);
        f.subtitle = "Sub";
        return true;
    };
    app_prompts().track_settings = [&](std::vector<TrackInfo>& t) {
        tracks_shown.push_back(t);
        if (!t.empty())
            t[0].volume = 90;
        return true;
    };
    auto text = [this] { return doc.GetTextBuffer().GetWholeText(); };
    // Replaces one line by a deletion and an insertion. A failed ASSERT leaves only this lambda,
    // which is why it returns nothing.
    auto retype_line = [this](int line, const std::string& with) {
        CScriptTextBuffer& b = doc.GetTextBuffer();
        ASSERT_TRUE(b.DeleteText(line, 0, line, b.GetLineLength(line), text_action::typing));
        ASSERT_TRUE(b.InsertText(line, 0, with, text_action::typing));
    };

    // Just opened: no engine run yet.
    ASSERT_TRUE(doc.OnOpenDocument(in_home("song.vqx")));
    doc.OnScoreParameters();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Old");
    EXPECT_EQ(shown[0].meter, "4/4");
    EXPECT_NE(text().find("T: Old\r\nT: Sub\r\n"), std::string::npos) << text();

    // A text edit after a run: the dialog shows the new title and OK keeps it.
    ASSERT_EQ(run_script(doc.GetTextBuffer()), script_run_ok);
    // Edited after the run, so the engine's tables still hold Old. The dialog has to get New from
    // the text.
    retype_line(2, "T: New");
    doc.OnScoreParameters();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "New");
    EXPECT_NE(text().find("T: New\r\n"), std::string::npos) << text();
    EXPECT_EQ(text().find("Old"), std::string::npos) << text();

    // The V line began at index 6. The first dialog's OK put a T: Sub line after the title, which
    // moved it to 7.
    retype_line(7, "V: 1 name=Tune");
    doc.OnTrackSettings();
    ASSERT_EQ(tracks_shown.size(), 1u);
    ASSERT_EQ(tracks_shown[0].size(), 1u);
    EXPECT_EQ(tracks_shown[0][0].name, "Tune");
    EXPECT_NE(text().find("name=Tune play=1 instrument=0 volumn=90"), std::string::npos) << text();
    EXPECT_EQ(text().find("Lead"), std::string::npos) << text();
}

TEST_F(LorvDoc, SecondScoreShowsNothingOfTheFirst)
{
    // This score sets a composer, a tempo and two voices. The second has none of those lines, so
    // any leftover would show.
    write_bytes(in_home("first.vqx"),
                "X: 1\r\nT: First Tune\r\nC: Someone\r\nQ: 1/4=60\r\nM: 3/4\r\nL: 1/4\r\nK: D\r\n"
                "V: 1 name=\"Violin\"\r\nV: 2 name=\"Cello\"\r\n[V: 1] d e f|\r\n[V: 2] D E F|\r\n");
    write_bytes(in_home("second.vqx"), "X: 1\r\nT: Second\r\nM: 4/4\r\nL: 1/4\r\nK: C\r\nc d e f|\r\n");

    ASSERT_TRUE(doc.OnOpenDocument(in_home("first.vqx")));
    ASSERT_EQ(run_script(doc.GetTextBuffer()), script_run_ok);
    ASSERT_STREQ(tune_info.t[0], "First Tune");
    ASSERT_EQ(voice_count, 2);
    ASSERT_EQ(tune_info.composer_count, 1);
    ASSERT_EQ(tempo_bpm, 60);

    ASSERT_TRUE(doc.OnOpenDocument(in_home("second.vqx")));
    // Before the engine runs on it, nothing of the first score is left.
    EXPECT_STREQ(tune_info.t[0], "");
    EXPECT_EQ(voice_count, 0);
    // Opening puts the tempo back to 120 before the engine has run on the new text.
    EXPECT_EQ(tempo_bpm, 120);
    EXPECT_EQ(ParseSourceBuffer, &doc.GetTextBuffer());
    ASSERT_EQ(run_script(doc.GetTextBuffer()), script_run_ok);
    EXPECT_STREQ(tune_info.t[0], "Second");
    EXPECT_EQ(tune_info.composer_count, 0);
    // A script without V lines still gives one voice, and the second table slot must no longer
    // carry a name.
    EXPECT_EQ(voice_count, 1);
    EXPECT_STRNE(voice_table[0].name, "Violin");
    EXPECT_STREQ(voice_table[1].name, "");
    EXPECT_STREQ(tune_info.k, "C");
}

}   // namespace

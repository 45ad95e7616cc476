// The display-parameters command: OK makes the dialog's format the one the
// next runs start from and stores the render quality; the text runs again
// only when line breaking changed; Cancel leaves the user's format.
#include "app/lorv_doc.h"

#include "app_test_support.h"
#include "notation/format.h"
#include "notation/score.h"
#include "platform/console.h"

#include <cstring>

namespace {

// Runs the command on a real document with the dialog replaced by a function. Three global formats
// are involved: current_format, which the dialog edits, and saved_format and script_format, which
// take the result on OK.
class DisplayParametersCommand : public AppFolders {
protected:
    void SetUp() override
    {
        // The base goes first, because write_script needs its folder; TearDown undoes things in
        // the reverse order.
        AppFolders::SetUp();
        kept_current = current_format;
        kept_saved = saved_format;
        kept_script = script_format;
        set_standard_format(current_format);
        saved_format = script_format = current_format;
        ASSERT_TRUE(doc.OnOpenDocument(write_script()));
    }
    void TearDown() override
    {
        current_format = kept_current;
        saved_format = kept_saved;
        script_format = kept_script;
        AppFolders::TearDown();
    }
    QString write_script()
    {
        const QString path = in_home("tune.vqx");
        write_bytes(path, "X: 1\nT: Ran\nK: C\nCDEF|\n");
        return path;
    }
    FormatParams kept_current, kept_saved, kept_script;
    lorv::ConsoleCapture console;
    CLorvDoc doc;
};

TEST_F(DisplayParametersCommand, OkStoresTheFormatAndRunsOnlyOnALineBreakChange)
{
    struct Case {
        const char* what;
        int continueall;
        bool runs;
    };
    // The standard format has continueall at 1, so the first case changes just the margin and the
    // second changes line breaking as well.
    const Case cases[] = {{"line breaking kept", 1, false}, {"line breaking changed", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has changed all three formats, so they are reset to give this one the
        // same starting point.
        set_standard_format(current_format);
        saved_format = script_format = current_format;
        // A marker: "Ran" from the script replaces it only if the text runs again, which tells the
        // two cases apart.
        std::strcpy(tune_info.t[0], "none");
        AppPrompts p;
        // Plays the user: edits current_format in place as the dialog does, sets the quality
        // through the reference, and returns true for OK.
        p.display_parameters = [&](int& quality) {
            current_format.topmargin = 40.0f;
            current_format.continueall = c.continueall;
            quality = 3;
            return true;
        };
        ScopedAppPrompts prompts(std::move(p));
        doc.OnDisplayParameters();
        EXPECT_FLOAT_EQ(saved_format.topmargin, 40.0f);
        EXPECT_FLOAT_EQ(script_format.topmargin, 40.0f);
        EXPECT_EQ(saved_format.continueall, c.continueall);
        EXPECT_EQ(doc.render_quality(), 3);
        // The quality is kept in the profile as text besides being held by the document.
        EXPECT_EQ(lorv::profile_string("Lorv", "ANTIDEGREE", ""), "3");
        EXPECT_EQ(std::string(tune_info.t[0]) == "Ran", c.runs) << tune_info.t[0];
    }
}

TEST_F(DisplayParametersCommand, CancelLeavesTheUsersFormat)
{
    AppPrompts p;
    p.display_parameters = [](int& quality) {
        current_format.topmargin = 99.0f;   // as a Load in the dialog would
        quality = 1;
        return false;
    };
    ScopedAppPrompts prompts(std::move(p));
    // Read before the command, since the function above writes 1 into the quality it is given.
    const int quality = doc.render_quality();
    doc.OnDisplayParameters();
    // Still the standard top margin of 1 cm, not the 99 left in current_format when the dialog was
    // cancelled.
    EXPECT_FLOAT_EQ(saved_format.topmargin, 28.35f);
    EXPECT_FLOAT_EQ(script_format.topmargin, 28.35f);
    EXPECT_EQ(doc.render_quality(), quality);
}

}   // namespace

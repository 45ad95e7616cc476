#include "render/decorations_draw.h"

#include "marks_fixture.h"

namespace {

class Decorations : public MarksTest {
protected:
    // Draws the note's decorations with the glyph anchor on its x.
    float draw(SymbolRecord& s)
    {
        rec.clear();
        graphics.glyph_anchor_x = s.x;
        graphics.glyph_anchor_y = s.y;
        float top = 0;
        EXPECT_EQ(draw_note_decorations(s.x, s, top), 1);
        return top;
    }
    static void decorate(SymbolRecord& s, std::vector<int> codes, std::vector<std::string> texts = {})
    {
        texts.resize(codes.size());
        s.decorations.codes = codes;
        s.decorations.texts = texts;
        s.decorations.count = static_cast<int>(codes.size());
    }
};

TEST_F(Decorations, StaccatoStaysOffTheStaffLines)
{
    struct Case {
        int pitch, stem;
        float y;
    };
    const Case cases[] = {
        {24, -1, 27},   // y + 6 = 24 is the top line: moved up to a space
        {28, -1, 36},   // above the staff: stays
        {18, 1, -6},    // under an up stem below the staff: stays
        {22, 1, 3},     // 6 is a line inside the staff: moved down to a space
        {19, 1, -3},
    };
    for (const Case& c : cases) {
        line_symbols.clear();
        SymbolRecord& s = note(50, c.pitch, 48, c.stem);
        decorate(s, {2});
        const float top = draw(s);
        float x = 0, y = 0;
        ASSERT_TRUE(first_move(x, y));
        EXPECT_NEAR(x, 50, 0.01f);
        EXPECT_NEAR(y, c.y, 0.01f) << c.pitch;
        EXPECT_FLOAT_EQ(top, c.y);
    }
}

TEST_F(Decorations, StackedDecorationsKeepTheirDistance)
{
    SymbolRecord& s = note(50, 22, 48, -1);
    decorate(s, {5});
    EXPECT_FLOAT_EQ(draw(s), 27 + 12);   // fermata alone: at 27

    decorate(s, {1, 5});
    // Tilde at 30 reaches 32; the fermata then sits at 32 + 4.
    EXPECT_FLOAT_EQ(draw(s), 36 + 12);

    SymbolRecord& up = note(80, 22, 48, 1);   // stem end 32
    decorate(up, {9});
    EXPECT_FLOAT_EQ(draw(up), 32 + 5 + 8);
}

TEST_F(Decorations, RollUnderAnUpStemGoesBelowTheStaff)
{
    SymbolRecord& s = note(50, 20, 48, 1);   // y 6
    decorate(s, {8});
    EXPECT_FLOAT_EQ(draw(s), -1000);   // nothing above
    float x = 0, y = 0;
    ASSERT_TRUE(first_move(x, y));
    EXPECT_NEAR(y, -2, 0.01f);

    SymbolRecord& down = note(80, 22, 72, -1);   // y 12, dotted, on a line
    decorate(down, {8});
    EXPECT_FLOAT_EQ(draw(down), 26 + 8);
}

TEST_F(Decorations, SlideReachesPastTheAccidental)
{
    SymbolRecord& s = note(50, 22, 48, 1);
    decorate(s, {3});
    draw(s);
    float x = 0, y = 0;
    ASSERT_TRUE(first_move(x, y));
    EXPECT_NEAR(x, 45, 0.01f);
    EXPECT_NEAR(y, 12, 0.01f);

    s.heads[0].accidental = ACC_SHARP;
    s.heads[0].shift = 8;
    draw(s);
    ASSERT_TRUE(first_move(x, y));
    EXPECT_NEAR(x, 50 - 12, 0.01f);
}

// A text decoration ("!ff!") is part of the music: the page view shows it
// too. User decorations stay a screen-editor aid.
TEST_F(Decorations, TextDecorationsInBothViewsUserDecorationsInTheScreenEditor)
{
    user_decoration_count = 1;
    user_decorations[0] = UserDecoration{};
    user_decorations[0].width = 10;
    user_decorations[0].height = 8;
    user_decorations[0].position = 0;
    SymbolRecord& s = note(50, 22, 48, -1);
    decorate(s, {500, 16}, {"ff", ""});
    // Over the note (ymax 12) the text stands at 30 and raises top by its height.
    const float text_top = 30 + current_format.jianpufont.size;

    output_mode = OutputMode::paged;
    EXPECT_FLOAT_EQ(draw(s), text_top);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].text, "ff");

    output_mode = OutputMode::continuous;
    // The user decoration sits 4 over the text.
    EXPECT_FLOAT_EQ(draw(s), text_top + 4 + 10);
    const auto shown = texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "ff");
}

TEST_F(Decorations, UnknownAndOutOfTableCodesDrawNothing)
{
    output_mode = OutputMode::continuous;
    user_decoration_count = 1;
    SymbolRecord& s = note(50, 22, 48, -1);
    decorate(s, {0, 99, 17, 16 + 300, -4, 205});
    EXPECT_FLOAT_EQ(draw(s), -1000);
    EXPECT_TRUE(rec.calls_named("BeginPath").empty());
}

TEST_F(Decorations, MeasuringComputesTheTopWithoutDrawing)
{
    measure_only = 1;
    SymbolRecord& s = note(50, 22, 48, -1);
    decorate(s, {1, 5, 13, 14});
    EXPECT_FLOAT_EQ(draw(s), 48);
    EXPECT_TRUE(rec.calls().empty());
}

}   // namespace

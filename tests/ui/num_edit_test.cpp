/*
 * Checks how the numeric edit judges, formats, steps and undoes its text, and how the spin control
 * works on such an edit once it is set as buddy. The fixture hands a test an edit with the range 1
 * to 999 holding 120, and gathers the messages through a hook that belongs to the class, not to
 * one edit. Typed characters go in as key events, which brings the undo rules into play, while
 * SetValue and ChangeValue are called directly. The spin test reads results from both sides, the
 * edit's text and the spin's own value and position.
 */
#include "ui/num_edit.h"
#include "ui/num_spin_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <limits>
#include <vector>

namespace {

// Types one character the way the keyboard delivers it.
void type(CNumEdit& edit, QChar c)
{
    // The key code is 0, so the character reaches the edit solely through the event's text.
    // sendEvent delivers at once, so the edit's state can be checked as soon as type returns.
    QKeyEvent event(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&edit, &event);
}

class NumEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this and is static, so it would point into a destroyed fixture if
        // TearDown did not replace it.
        CNumEdit::set_message_hook([this](const QString& text) { messages.push_back(text); });
        edit.SetRange(1.0f, 999.0f);
        ASSERT_EQ(edit.SetValue(120.0f), 1);
    }
    void TearDown() override { CNumEdit::set_message_hook({}); }
    CNumEdit edit;
    std::vector<QString> messages;
};

TEST_F(NumEdit, ValidityCodes)
{
    // Blanks pass at either end but not between digits. "1e39" is larger than a float can hold
    // (about 3.4e38) and still counts as out of range, not as a malformed number. A single sign
    // has its own code because it may be the start of a number.
    struct Case {
        const char* text;
        int code;
        // clang-format off
    } cases[] = {
        {"120", CNumEdit::valid},       {"0120", CNumEdit::valid},        {" 5", CNumEdit::valid},
        {"5 ", CNumEdit::valid},        {"1", CNumEdit::valid},           {"999", CNumEdit::valid},
        {"2.5e2", CNumEdit::valid},     {"1000", CNumEdit::out_of_range}, {"0.99", CNumEdit::out_of_range},
        {"-5", CNumEdit::out_of_range}, {"1e39", CNumEdit::out_of_range}, {"", CNumEdit::not_a_number},
        {"12a", CNumEdit::not_a_number}, {"5 5", CNumEdit::not_a_number}, {"abc", CNumEdit::not_a_number},
        {"1,5", CNumEdit::not_a_number}, {"nan", CNumEdit::not_a_number}, {"+", CNumEdit::lone_sign},
        {"-", CNumEdit::lone_sign},     {"--", CNumEdit::not_a_number},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(edit.IsValid(QString::fromLatin1(c.text)), c.code);
    }
    EXPECT_TRUE(messages.empty());   // not verbose
}

TEST_F(NumEdit, VerboseReportsOnlyRealErrors)
{
    // Four texts are judged but two messages come out: the lone "-" is silent although it is not
    // valid, and "7" is in range.
    edit.SetVerbose(1);
    edit.IsValid("5000");
    edit.IsValid("x");
    edit.IsValid("-");
    edit.IsValid("7");
    EXPECT_EQ(messages,
              (std::vector<QString>{QStringLiteral("Given value is out of range.\n"),
                                    QStringLiteral("Characters must be a number.\n")}));
}

TEST_F(NumEdit, DecimalsOnlyGrow)
{
    // A new edit, because the fixture's own has already been given a value. 0.25 needs two
    // decimals, and from then on 120 shows as "120.00" and 0.5 as "0.50".
    CNumEdit fresh;
    EXPECT_EQ(fresh.text(), QString());
    ASSERT_EQ(fresh.SetValue(0.25f), 1);
    EXPECT_EQ(fresh.text(), QStringLiteral("0.25"));
    ASSERT_EQ(fresh.SetValue(120.0f), 1);
    EXPECT_EQ(fresh.text(), QStringLiteral("120.00"));
    ASSERT_EQ(fresh.SetValue(0.5f), 1);
    EXPECT_EQ(fresh.text(), QStringLiteral("0.50"));
    EXPECT_EQ(fresh.decimals(), 2);
}

TEST_F(NumEdit, SetValueOutOfRangeChangesNothing)
{
    EXPECT_EQ(edit.SetValue(1000.0f), 0);
    // NaN compares false with both bounds, so it needs to be refused as surely as 1000 is; the old
    // text "120" has to survive both attempts.
    EXPECT_EQ(edit.SetValue(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("120"));
    edit.SetRange(200.0f, 300.0f);   // the text stays
    EXPECT_EQ(edit.text(), QStringLiteral("120"));
    EXPECT_EQ(edit.GetValue(), 200.0f);   // invalid now: the minimum
}

TEST_F(NumEdit, ChangeValueStepsAndClamps)
{
    ASSERT_EQ(edit.SetValue(998.0f), 1);
    // 998 + 3 steps of 1 would be 1001, which is clamped to 999.
    edit.ChangeValue(3);
    EXPECT_EQ(edit.GetValue(), 999.0f);
    edit.SetDelta(0.5f);
    // Two steps of 0.5 down from 999 give 998. The step size alone does not raise the decimals;
    // the first value with a fraction does, and 999 then keeps that one decimal as "999.0".
    edit.ChangeValue(-2);
    EXPECT_EQ(edit.text(), QStringLiteral("998"));   // a whole number needs no decimals yet
    edit.ChangeValue(1);
    EXPECT_EQ(edit.text(), QStringLiteral("998.5"));
    edit.ChangeValue(1);
    EXPECT_EQ(edit.text(), QStringLiteral("999.0"));
    // 999 - 5000 * 0.5 is far below the range, so the lower bound 1 is the result.
    edit.ChangeValue(-5000);
    EXPECT_EQ(edit.GetValue(), 1.0f);
}

TEST_F(NumEdit, TypingIsUndoneWhenItBreaksTheNumber)
{
    // The blank is dropped without selecting anything, unlike the letter, which restores the text
    // and selects it. In the minus case "-" is kept as a possible start, then "-5" is below the
    // range and the text becomes the minimum "1", selected.
    struct Case {
        const char* name;
        const char* start;   // the text, caret at its end unless at_front
        bool at_front;
        const char* keys;
        const char* after;
        bool selected;
    } cases[] = {
        {"leading zero", "120", true, "0", "0120", false},
        {"one digit too many", "999", false, "9", "999", true},
        {"a letter", "12", false, "x", "12", true},
        {"a blank", "12", false, " ", "12", false},
        {"a lone minus stays", "", false, "-", "-", false},
        {"minus five goes back", "", false, "-5", "1", true},
        {"decimals typed stay", "12", false, ".5", "12.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNumEdit e;
        e.SetRange(1.0f, 999.0f);
        e.setText(QString::fromLatin1(c.start));
        // The caret decides where the key lands: at the front "0" makes "0120", which is still 120
        // and therefore stays.
        e.setCursorPosition(c.at_front ? 0 : e.text().size());
        for (const char* k = c.keys; *k; ++k)
            type(e, QChar::fromLatin1(*k));
        EXPECT_EQ(e.text(), QString::fromLatin1(c.after));
        EXPECT_EQ(e.hasSelectedText(), c.selected && !e.text().isEmpty());
    }
}

TEST_F(NumEdit, TypedDecimalsRaiseTheShownDecimals)
{
    // The typed text ends as "12.75". Its two decimals are remembered like those of a set value,
    // so 3 is later shown as "3.00".
    edit.setText("12");
    edit.setCursorPosition(2);
    type(edit, '.');
    type(edit, '7');
    type(edit, '5');
    EXPECT_EQ(edit.decimals(), 2);
    ASSERT_EQ(edit.SetValue(3.0f), 1);
    EXPECT_EQ(edit.text(), QStringLiteral("3.00"));
}

TEST(NumSpinCtrl, StepsItsBuddyAndStaysInTheMiddle)
{
    CNumEdit edit;
    CNumSpinCtrl spin;
    spin.SetBuddy(&edit);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    spin.SetRange(1.0f, 999.0f);
    spin.SetValue(120.0f);
    spin.SetDelta(1.0f);
    float lo = 0, hi = 0;
    spin.GetRange(lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 999.0f);

    // Steps are counted from the edit's value: 120 + 1 = 121, then 121 - 3 = 118, and 600 single
    // steps make 718.
    spin.OnDeltaPos(1);
    EXPECT_EQ(spin.GetValue(), 121.0f);
    spin.OnDeltaPos(-3);
    EXPECT_EQ(edit.text(), QStringLiteral("118"));
    for (int i = 0; i < 600; ++i)
        spin.OnDeltaPos(1);
    EXPECT_EQ(spin.GetValue(), 718.0f);   // the position wrapped back, the value went on
    EXPECT_GT(spin.position(), 0);
    EXPECT_LT(spin.position(), CNumSpinCtrl::position_range);
    // Setting a value puts the position back in the middle, which leaves room to step both ways.
    spin.SetValue(5.0f);
    EXPECT_EQ(spin.position(), CNumSpinCtrl::middle);

    SCOPED_TRACE("a buddy that is no numeric edit is left alone");
    QLineEdit plain;
    plain.setText("text");
    spin.SetBuddy(&plain);
    spin.OnDeltaPos(1);
    EXPECT_EQ(plain.text(), QStringLiteral("text"));
    EXPECT_EQ(spin.GetValue(), 0.0f);
}

}   // namespace

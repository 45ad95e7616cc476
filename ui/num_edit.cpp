/*
 * Keeps a line edit on a float within a range by checking after the fact: a key press first goes
 * to QLineEdit, and if the resulting text fails the check, the number from before is written back.
 * code_of does the parsing for both IsValid and GetValue, and FormatValue turns numbers into text.
 * decimals_ is shared between typing and SetValue, so what was typed affects how later values
 * look.
 */
#include "ui/num_edit.h"

#include "platform/numbers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One hook serves all the controls; as a local static it is built on first use.
CNumEdit::MessageHook& message_hook()
{
    static CNumEdit::MessageHook hook;
    return hook;
}

bool only_blanks(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    });
}

}   // namespace

void CNumEdit::set_message_hook(MessageHook hook) { message_hook() = std::move(hook); }

// lowest() is the most negative float; min() would be the smallest positive one and shut out zero
// and negatives.
CNumEdit::CNumEdit(QWidget* parent)
    : QLineEdit(parent), minimum_(std::numeric_limits<float>::lowest()), maximum_(std::numeric_limits<float>::max())
{
}

void CNumEdit::GetRange(float& minimum, float& maximum) const
{
    minimum = minimum_;
    maximum = maximum_;
}

void CNumEdit::SetRange(float minimum, float maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
}

void CNumEdit::ChangeValue(int n)
{
    // Text that is no valid number counts as the minimum, so stepping starts from there. With
    // value 0.2, step 0.5 and minimum 0, n = -1 gives -0.3, clamped to 0. std::clamp needs
    // minimum_ <= maximum_.
    const float value = GetValue() + static_cast<float>(n) * step_;
    SetValue(std::clamp(value, minimum_, maximum_));
}

// A number and nothing after it but blanks, read without the user's locale.
int CNumEdit::code_of(const QString& text, float* value) const
{
    if (text == QLatin1String("+") || text == QLatin1String("-"))
        return lone_sign;
    const std::string bytes = text.toStdString();
    const lorv::ParsedDouble number = lorv::parse_double_prefix(bytes);
    if (number.used == 0 || !only_blanks(std::string_view(bytes).substr(number.used)))
        return not_a_number;
    const float x = static_cast<float>(number.value);
    // Written even when the number is out of range, so callers must look at the code before using
    // it.
    if (value)
        *value = x;
    // The negated comparison makes a NaN out_of_range, since every ordinary comparison with it is
    // false.
    return (x > maximum_ || !(x >= minimum_)) ? out_of_range : valid;
}

int CNumEdit::IsValid(const QString& text) const
{
    const int code = code_of(text, nullptr);
    if (verbose_ && (code == out_of_range || code == not_a_number)) {
        const QString message = code == out_of_range ? QStringLiteral("Given value is out of range.\n")
                                                     : QStringLiteral("Characters must be a number.\n");
        if (message_hook())
            message_hook()(message);
        else
            QMessageBox::warning(const_cast<CNumEdit*>(this), QString(), message);
    }
    return code;
}

int CNumEdit::SetValue(float x)
{
    if (!(x >= minimum_ && x <= maximum_))
        return 0;
    setText(FormatValue(x));
    return 1;
}

float CNumEdit::GetValue() const
{
    float value = minimum_;
    if (code_of(text(), &value) != valid)
        return minimum_;
    return value;
}

QString CNumEdit::FormatValue(float x)
{
    const std::string general = lorv::format_general(x);
    const std::size_t dot = general.find('.');
    // "0.25" has 4 characters with the dot at 1, so 4 - 1 - 1 = 2 decimals; a later 3 then shows
    // as 3.00.
    if (dot != std::string::npos)
        decimals_ = std::max(decimals_, static_cast<int>(general.size() - dot - 1));
    return QString::fromStdString(lorv::format_fixed(x, decimals_));
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.isEmpty() || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QLineEdit::keyPressEvent(event);   // caret movement and the like
        return;
    }
    if (typed == QLatin1String(" "))
        return;
    // Must be read before the base class changes the text, as it is what a rejected key goes back
    // to.
    const float before = GetValue();
    QLineEdit::keyPressEvent(event);
    const int code = IsValidText();
    if (code == valid) {
        // Called only to raise decimals_; the text isn't rewritten, which would disturb the caret
        // during typing.
        FormatValue(GetValue());
    } else if (code == out_of_range || code == not_a_number) {
        SetValue(before);
        selectAll();
        // Drops key presses still queued, which would otherwise replace the text just selected.
        QCoreApplication::removePostedEvents(this, QEvent::KeyPress);
    }
}

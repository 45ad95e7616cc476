#pragma once
// An edit control that holds one real number within a range. Typing that
// would make the text no number, or a number out of range, is undone; the
// shown decimals only ever grow, so once 0.25 has been shown every later
// value shows two decimals.
#include <QLineEdit>
#include <QString>
#include <functional>

class CNumEdit : public QLineEdit {
public:
    // Validity codes.
    static constexpr int valid = 0;
    static constexpr int out_of_range = 1;
    static constexpr int not_a_number = 2;
    static constexpr int lone_sign = 3;   // an unfinished entry, accepted for now

    explicit CNumEdit(QWidget* parent = nullptr);

    // value + n × step, clamped to the range, then SetValue.
    virtual void ChangeValue(int n);
    virtual float GetDelta() const { return step_; }
    virtual void SetDelta(float step) { step_ = step; }
    virtual void GetRange(float& minimum, float& maximum) const;
    // Stores both; the text is left as it is.
    virtual void SetRange(float minimum, float maximum);
    virtual int GetVerbose() const { return verbose_; }
    virtual void SetVerbose(int verbose) { verbose_ = verbose; }
    // The code of a given text, and of the control's own text. In verbose
    // mode codes 1 and 2 are reported in a message box.
    virtual int IsValid(const QString& text) const;
    virtual int IsValidText() const { return IsValid(text()); }
    // 1 and the text shows x; 0 (nothing changes) when x is out of range.
    virtual int SetValue(float x);
    // The number in the text when it is valid, else the minimum.
    virtual float GetValue() const;
    // The text that shows x; raises the decimals when x needs more.
    virtual QString FormatValue(float x);

    int decimals() const { return decimals_; }

    // Where verbose messages go (a message box unless replaced; tests).
    using MessageHook = std::function<void(const QString& text)>;
    static void set_message_hook(MessageHook hook);

protected:
    // The character filter.
    void keyPressEvent(QKeyEvent* event) override;

private:
    int code_of(const QString& text, float* value) const;

    int decimals_ = 0;
    int verbose_ = 0;
    float step_ = 1.0f;
    float minimum_;
    float maximum_;
};

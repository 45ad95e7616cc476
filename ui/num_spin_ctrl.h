#pragma once
// An up-down control that steps the number of its buddy CNumEdit. The value
// lives in the buddy; the control's own position stays near the middle of
// 0..1000 so it never runs into an end.
#include <QWidget>

class CNumEdit;
class QLineEdit;
class QToolButton;

class CNumSpinCtrl : public QWidget {
public:
    static constexpr int position_range = 1000;
    static constexpr int middle = 500;

    explicit CNumSpinCtrl(QWidget* parent = nullptr);

    virtual void SetDelta(float step);
    virtual float GetDelta() const;
    // Makes the edit the buddy; a CNumEdit buddy gets the value 0.0.
    virtual void SetBuddy(QLineEdit* edit);
    virtual QLineEdit* GetBuddy() const { return buddy_; }
    virtual void GetRange(float& minimum, float& maximum) const;
    virtual void SetRange(float minimum, float maximum);
    virtual float GetValue() const;
    virtual void SetValue(float x);

    // The up-down notification: steps the buddy by delta steps (up is +1).
    void OnDeltaPos(int delta);
    int position() const { return position_; }

private:
    CNumEdit* num_buddy() const;

    QLineEdit* buddy_ = nullptr;
    int position_ = middle;
    QToolButton* up_;
    QToolButton* down_;
};

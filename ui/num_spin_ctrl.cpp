/*
 * Stacks two auto-repeating arrow buttons whose clicks go through OnDeltaPos to the buddy's
 * ChangeValue. Range, step and value are passed straight to the buddy and not kept here. Without a
 * CNumEdit buddy the getters give 0 and a range or step passed in is lost, so SetBuddy has to come
 * first.
 */
#include "ui/num_spin_ctrl.h"

#include "ui/num_edit.h"

#include <QToolButton>
#include <QVBoxLayout>

CNumSpinCtrl::CNumSpinCtrl(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {up_, down_}) {
        button->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was, for instance in the edit.
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        layout->addWidget(button);
    }
    connect(up_, &QToolButton::clicked, this, [this] { OnDeltaPos(1); });
    connect(down_, &QToolButton::clicked, this, [this] { OnDeltaPos(-1); });
}

// Null both when there is no buddy and when it is a plain QLineEdit, so callers test the result.
CNumEdit* CNumSpinCtrl::num_buddy() const { return dynamic_cast<CNumEdit*>(buddy_); }

void CNumSpinCtrl::SetDelta(float step)
{
    if (CNumEdit* edit = num_buddy())
        edit->SetDelta(step);
}

float CNumSpinCtrl::GetDelta() const
{
    const CNumEdit* edit = num_buddy();
    return edit ? edit->GetDelta() : 0.0f;
}

void CNumSpinCtrl::SetBuddy(QLineEdit* edit)
{
    buddy_ = edit;
    // If 0 lies outside the edit's range, SetValue refuses it and the text stays as it was.
    if (CNumEdit* num = num_buddy())
        num->SetValue(0.0f);
}

void CNumSpinCtrl::GetRange(float& minimum, float& maximum) const
{
    minimum = maximum = 0.0f;
    if (const CNumEdit* edit = num_buddy())
        edit->GetRange(minimum, maximum);
}

void CNumSpinCtrl::SetRange(float minimum, float maximum)
{
    // The control's own range is always 0..position_range.
    if (CNumEdit* edit = num_buddy())
        edit->SetRange(minimum, maximum);
}

float CNumSpinCtrl::GetValue() const
{
    const CNumEdit* edit = num_buddy();
    return edit ? edit->GetValue() : 0.0f;
}

void CNumSpinCtrl::SetValue(float x)
{
    position_ = middle;
    if (CNumEdit* edit = num_buddy())
        edit->SetValue(x);
}

void CNumSpinCtrl::OnDeltaPos(int delta)
{
    if (position_ <= delta || position_ >= position_range - delta)
        position_ = middle;
    position_ += delta;
    // The buddy is stepped by delta, not set from position_, so a jump back to the middle doesn't
    // show in the number.
    if (CNumEdit* edit = num_buddy())
        edit->ChangeValue(delta);
}

// The dialog template builder: each kind of row becomes its control at its
// place in dialog units, and the rules every dialog shares (one default
// button, tab order of the table, groups behind, radio groups, drop-down
// heights) hold.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/icon_button.h"

namespace {

using K = ControlKind;

// Builds a dialog from one table and checks the resulting controls, looked up by id, against the
// rows they came from. The fixture runs the builder afresh for each test, so a button checked in
// one does not affect another. Expected places are computed with dialog_rect from the dialog's
// font, not written as pixels. Row order matters: it sets the tab order and decides which radio
// buttons share a group.
const ControlTemplate rows[] = {
    {static_control, K::group, 2, 2, 200, 120, "组"},
    {10, K::label, 6, 10, 40, 10, "标签"},
    {11, K::edit, 50, 10, 60, 12},
    {12, K::multiline, 6, 24, 60, 30},
    {13, K::combo, 70, 24, 60, 100},
    {14, K::check, 6, 56, 40, 10, "勾选"},
    {15, K::radio_first, 6, 68, 30, 10, "甲"},
    {16, K::radio, 40, 68, 30, 10, "乙"},
    {17, K::radio_first, 6, 80, 30, 10, "丙"},
    {18, K::slider, 80, 56, 60, 12},
    {19, K::scroll, 150, 10, 10, 60},
    {20, K::tree, 6, 92, 40, 20},
    {21, K::list, 50, 92, 40, 20},
    {22, K::push_button, 100, 92, 40, 14, "按钮"},
    {23, K::icon_button, 150, 92, 40, 14, "确定", CIconButton::ok_icon, control_default},
    {24, K::icon_button, 150, 108, 40, 14, "取消", CIconButton::cancel_icon},
    {25, K::own, 100, 108, 20, 10},
    {26, K::own, 120, 108, 20, 10},   // the callback declines it
};

class DialogTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback notes each id it is asked for, then makes a label for 25 and returns null
        // for 26. The label has the passed owner as its parent, which deletes it.
        controls = build_dialog_controls(dialog, rows, [this](const ControlTemplate& row, QWidget& owner) -> QWidget* {
            own_rows.push_back(row.id);
            return row.id == 25 ? new QLabel(QStringLiteral("own"), &owner) : nullptr;
        });
    }
    QDialog dialog;
    DialogControls controls;
    std::vector<int> own_rows;
};

TEST_F(DialogTemplateTest, EachKindIsItsControlAtItsPlace)
{
    const std::pair<int, const char*> kinds[] = {
        {10, "QLabel"},       {11, "QLineEdit"},    {12, "QPlainTextEdit"}, {13, "QComboBox"},  {14, "QCheckBox"},
        {15, "QRadioButton"}, {16, "QRadioButton"}, {18, "QSlider"},        {19, "QScrollBar"}, {20, "QTreeWidget"},
        {21, "QListWidget"},  {22, "QPushButton"},  {23, "CIconButton"},    {25, "QLabel"},
    };
    const QFontMetrics metrics(dialog.font());
    for (const auto& [id, type] : kinds) {
        SCOPED_TRACE(id);
        QWidget* w = controls.control(id);
        ASSERT_NE(w, nullptr);
        // The class name is that of the object's own class, so a subclass of the listed type would
        // fail here.
        EXPECT_STREQ(w->metaObject()->className(), type);
        EXPECT_EQ(w->objectName(), QString::number(id));
        // The result is dereferenced unchecked, so every id in the list above must also be in the
        // table.
        const ControlTemplate& row =
            *std::find_if(std::begin(rows), std::end(rows), [&](auto& r) { return r.id == id; });
        const QRect place = dialog_rect(metrics, row.x, row.y, row.w, row.h);
        EXPECT_EQ(w->pos(), place.topLeft());
        EXPECT_EQ(w->width(), place.width());
        // The combo's template height includes its open list, so its widget height is tested
        // separately.
        if (id != 13) {
            EXPECT_EQ(w->height(), place.height());
        }
    }
    EXPECT_EQ(controls.control(26), nullptr);
    // Exactly these two calls, in table order: no other kind of row reaches the callback.
    EXPECT_EQ(own_rows, (std::vector<int>{25, 26}));
    EXPECT_EQ(controls.as<QLabel>(10)->text(), QStringLiteral("标签"));
    EXPECT_EQ(controls.as<QPushButton>(22)->text(), QStringLiteral("按钮"));
    EXPECT_TRUE(controls.as<QLabel>(10)->wordWrap());
    // Nobody addresses the group, yet it is built.
    EXPECT_EQ(dialog.findChildren<QGroupBox*>().size(), 1);
}

// The closed combo is as tall as the style makes it; the rest of the
// template's height is the open list.
TEST_F(DialogTemplateTest, ComboOpensToTheTemplateHeight)
{
    auto* combo = controls.as<QComboBox>(13);
    const int dropped = dialog_rect(QFontMetrics(dialog.font()), 0, 0, 0, 100).height();
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    const int item = QFontMetrics(combo->font()).height() + 4;
    // Whole rows only, by integer division: a dropped height of 200, a closed height of 24 and
    // items of 19 would give 176 / 19 = 9.
    EXPECT_EQ(combo->maxVisibleItems(), (dropped - combo->height()) / item);
    EXPECT_GE(combo->maxVisibleItems(), 1);
}

TEST_F(DialogTemplateTest, OneDefaultButtonAndRaisedIconButtons)
{
    for (int id : {22, 23, 24}) {
        SCOPED_TRACE(id);
        auto* b = controls.as<QPushButton>(id);
        EXPECT_EQ(b->isDefault(), id == 23);
        // Qt turns autoDefault on for push buttons inside a QDialog, and such a button takes over
        // as default when focused; it must be off for 23 to stay the only one.
        EXPECT_FALSE(b->autoDefault());
    }
    for (int id : {23, 24}) {
        auto* b = controls.as<CIconButton>(id);
        EXPECT_FALSE(b->is_flat());
        EXPECT_TRUE(b->has_icon());
    }
}

TEST_F(DialogTemplateTest, RadioGroupsStartWhereTheTableSays)
{
    QButtonGroup* first = controls.radio_group(15);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(controls.radio_group(16), first);
    EXPECT_NE(controls.radio_group(17), first);
    // The id within the group equals the control id; QButtonGroup would give -1 for a button it
    // does not hold.
    EXPECT_EQ(first->id(controls.as<QRadioButton>(16)), 16);
    controls.as<QRadioButton>(15)->setChecked(true);
    controls.as<QRadioButton>(17)->setChecked(true);
    // Checking 16 last must clear 15, its group mate, and leave 17 checked; in a single group 17
    // would be cleared too.
    controls.as<QRadioButton>(16)->setChecked(true);
    EXPECT_FALSE(controls.as<QRadioButton>(15)->isChecked());
    EXPECT_TRUE(controls.as<QRadioButton>(17)->isChecked());
}

TEST_F(DialogTemplateTest, TabOrderIsTheTableAndGroupsStayBehind)
{
    std::vector<QWidget*> expected;
    // Label 10, scroll bar 19 and the callback's label 25 are left out, as the walk below is
    // expected to pass over them.
    for (int id : {11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24})
        expected.push_back(controls.control(id));
    QWidget* w = expected.front();
    for (std::size_t i = 1; i < expected.size(); ++i) {
        w = w->nextInFocusChain();
        // Widgets that take no focus also sit in the chain, so they are skipped before comparing.
        while (w->focusPolicy() == Qt::NoFocus)
            w = w->nextInFocusChain();
        EXPECT_EQ(w, expected[i]) << i;
    }
    const QObjectList stacking = dialog.children();
    // Qt paints later siblings over earlier ones, so index 0 puts the group box beneath all other
    // controls.
    EXPECT_EQ(stacking.indexOf(dialog.findChild<QGroupBox*>()), 0);
}

}   // namespace

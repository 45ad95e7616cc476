/*
 * Runs the modeless chord panel, where the user picks a chord from the dictionary or the user
 * library, or clicks one together on a diagram, and inserts it at the caret. Everything revolves
 * around current_shape: the handlers change it and the diagram is painted from it. filling_ is set
 * while code changes a list or the name edit, so that such changes do not run the handlers meant
 * for the user. Insert sends a message to the panel's owner, which reads the shape back from the
 * panel. ChordPanelCommand creates the panel for a screen-editing view.
 */
#include "app/dialogs/chord_dlg.h"

#include "app/app_prompts.h"
#include "chords/dictionary.h"
#include "chords/fingering.h"
#include "chords/user_library.h"
#include "editing/score_commands.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "platform/device_context_painter.h"
#include "platform/gbk.h"
#include "ui/dialog_template.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>

namespace {

using K = ControlKind;

// Template 131.
constexpr ControlTemplate template_131[] = {
    {static_control, K::label, 7, 5, 60, 9, "系统库"},
    {CChordDlg::IDC_ROOTS, K::list, 7, 15, 38, 122},
    {CChordDlg::IDC_TYPES, K::list, 48, 15, 42, 122},
    {CChordDlg::IDC_SHARP, K::radio_first, 7, 140, 30, 10, "#"},
    {CChordDlg::IDC_FLAT, K::radio, 48, 140, 30, 10, "b"},
    {CChordDlg::IDC_DIAGRAM, K::own, 96, 15, 112, 122},
    {CChordDlg::IDC_BASE_FRET, K::scroll, 198, 15, 10, 122},
    {static_control, K::label, 214, 5, 60, 9, "用户库"},
    {CChordDlg::IDC_USER_LIST, K::list, 214, 15, 76, 104},
    {CChordDlg::IDC_ADD, K::icon_button, 214, 121, 18, 16, "", 209},
    {CChordDlg::IDC_DELETE, K::icon_button, 233, 121, 18, 16, "", 210},
    {CChordDlg::IDC_UP, K::icon_button, 252, 121, 18, 16, "", 126},
    {CChordDlg::IDC_DOWN, K::icon_button, 271, 121, 18, 16, "", 117},
    {static_control, K::label, 96, 142, 34, 9, "和弦名字"},
    {CChordDlg::IDC_NAME, K::edit, 132, 140, 76, 13},
    {CChordDlg::IDC_SHOW_DIAGRAM, K::check, 96, 158, 60, 10, "显示和弦图"},
    {CChordDlg::IDC_SHOW_FINGERS, K::check, 96, 172, 60, 10, "显示手指"},
    // Two rows, so that each finger's label keeps clear of the next button.
    {CChordDlg::IDC_FINGER_GROUP, K::group, 7, 152, 83, 36, "选择手指"},
    {CChordDlg::IDC_FINGER1, K::radio_first, 14, 163, 30, 10, "1"},
    {CChordDlg::IDC_FINGER1 + 1, K::radio, 52, 163, 30, 10, "2"},
    {CChordDlg::IDC_FINGER1 + 2, K::radio, 14, 175, 30, 10, "3"},
    {CChordDlg::IDC_FINGER4, K::radio, 52, 175, 30, 10, "4"},
    {CChordDlg::IDC_CLEAR, K::icon_button, 214, 140, 76, 14, "清除", 177},
    {CChordDlg::IDC_INSERT, K::icon_button, 214, 156, 76, 14, "插入", 124, control_default},
    {CChordDlg::IDCANCEL, K::icon_button, 214, 172, 76, 14, "关闭", 121},
};
// In the template's units: its rightmost controls end at 214 + 76 = 290 and its lowest at 152 + 36
// = 188, so a control moved past 297 or 190 would be cut off.
constexpr int dialog_width = 297, dialog_height = 190;

// The two tables pair up row by row (row 1 is C# or Db) and both end in "User". They must stay
// equally long: fill_roots chooses between them inside a range-for, which compiles only while both
// arrays have the same type.
constexpr const char* sharp_roots[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B", "User"};
constexpr const char* flat_roots[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B", "User"};
// Row 0, "M", is shown in the list but not added to the name that compose looks up.
constexpr const char* chord_types[] = {"M",    "7",    "7M",    "6",     "m",   "m7",  "m7M", "m6",
                                       "sus2", "sus4", "7sus2", "7sus4", "dim", "aug", "5"};
constexpr int first_fret = 1, last_fret = 20;
// Applied to the name after its conversion to GBK, not to the characters in the edit.
constexpr int name_characters = chord_name_size - 1;

}   // namespace

CChordDlg::CChordDlg(lorv::MessageHandle owner, QWidget* parent) : QDialog(parent), owner_(owner)
{
    setWindowTitle(QStringLiteral("选择和弦"));
    setModal(false);
    // The diagram control is only a frame. It lets the mouse through, so clicks on it reach the
    // dialog's mousePressEvent, and the dialog itself paints the chord there.
    controls_ = build_dialog_controls(*this, template_131, [](const ControlTemplate&, QWidget& owner) {
        auto* f = new QLabel(&owner);
        f->setFrameStyle(QFrame::Box | QFrame::Sunken);
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
        return f;
    });
    for (int id : {int(IDC_ROOTS), int(IDC_TYPES), int(IDC_USER_LIST)}) {
        connect(list(id), &QListWidget::currentRowChanged, this, [this, id] {
            if (filling_)
                return;
            if (id == IDC_USER_LIST)
                OnSelChangeUserList();
            else if (id == IDC_ROOTS)
                OnSelChangeRoot();
            else
                OnSelChangeType();
        });
    }
    // clicked comes from the user and not from setChecked, so these handlers need no filling_
    // check; code that calls setChecked has to update the matching state itself.
    for (int id : {int(IDC_SHARP), int(IDC_FLAT)})
        connect(controls_.as<QRadioButton>(id), &QRadioButton::clicked, this, [this] { OnSharpFlat(); });
    for (int id = IDC_FINGER1; id <= IDC_FINGER4; ++id)
        connect(controls_.as<QRadioButton>(id), &QRadioButton::clicked, this, [this] { OnFingerRadio(); });
    auto* s = controls_.as<QScrollBar>(IDC_BASE_FRET);
    s->setRange(first_fret, last_fret);
    // The signal arrives when the slider position has moved but the value has not. Page steps are
    // passed on as codes of their own, yet OnVScroll moves one fret for them too.
    connect(s, &QScrollBar::actionTriggered, this, [this, s](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            OnVScroll(0, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            OnVScroll(2, 0);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            OnVScroll(1, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            OnVScroll(3, 0);
            break;
        case QAbstractSlider::SliderMove:
            OnVScroll(5, s->sliderPosition());
            break;
        default:
            break;
        }
        // The handler has placed the bar; the slider's own step is not taken.
        s->setSliderPosition(s->value());
    });
    connect(controls_.as<QLineEdit>(IDC_NAME), &QLineEdit::textChanged, this, [this] {
        if (!filling_)
            OnChangeChordName();
    });
    connect(controls_.as<QCheckBox>(IDC_SHOW_FINGERS), &QCheckBox::clicked, this, [this] { OnShowFingers(); });
    // clang-format off
    const std::pair<int, void (CChordDlg::*)()> buttons[] = {
        {IDC_ADD, &CChordDlg::OnAddUserChord},   {IDC_DELETE, &CChordDlg::OnDeleteUserChord},
        {IDC_UP, &CChordDlg::OnMoveUserChordUp}, {IDC_DOWN, &CChordDlg::OnMoveUserChordDown},
        {IDC_CLEAR, &CChordDlg::OnClear},        {IDC_INSERT, &CChordDlg::OnInsert},
        {IDCANCEL, &QWidget::hide},   // a modeless dialog is hidden, not destroyed
        // clang-format on
    };
    for (const auto& [id, handler] : buttons)
        connect(controls_.as<QPushButton>(id), &QPushButton::clicked, this, handler);
    setFixedSize(dialog_size(*this, dialog_width, dialog_height));
    // Comes last because it fills controls that must already exist and have their range.
    OnInitDialog();
}

QWidget* CChordDlg::control(int id) const { return controls_.control(id); }

QListWidget* CChordDlg::list(int id) const { return static_cast<QListWidget*>(control(id)); }

// Leaves no root selected, and compose returns at once without a root, so changing between sharps
// and flats does not touch current_shape.
void CChordDlg::fill_roots()
{
    const bool sharp = static_cast<QRadioButton*>(control(IDC_SHARP))->isChecked();
    filling_ = true;
    QListWidget* roots = list(IDC_ROOTS);
    roots->clear();
    for (const char* root : sharp ? sharp_roots : flat_roots)
        roots->addItem(QString::fromLatin1(root));
    roots->setCurrentRow(-1);
    filling_ = false;
}

// Shows that the shape no longer follows the lists. filling_ matters here: without it the row
// change would run compose, whose user_root branch resets current_shape and would wipe the edit
// just made. Like fill_roots and set_name_edit it ends with filling_ false, so a caller cannot
// hold the flag across it.
void CChordDlg::select_user_root()
{
    filling_ = true;
    list(IDC_ROOTS)->setCurrentRow(user_root);
    list(IDC_TYPES)->setCurrentRow(0);
    list(IDC_TYPES)->setEnabled(false);
    filling_ = false;
}

void CChordDlg::set_name_edit()
{
    filling_ = true;
    static_cast<QLineEdit*>(control(IDC_NAME))->setText(lorv::gbk_to_qstring(ChordNameView(current_shape)));
    filling_ = false;
}

void CChordDlg::show_finger_controls()
{
    control(IDC_FINGER_GROUP)->setEnabled(finger_mode != 0);
    for (int id = IDC_FINGER1; id <= IDC_FINGER4; ++id)
        control(id)->setEnabled(finger_mode != 0);
}

void CChordDlg::OnInitDialog()
{
    // Has to be set before fill_roots, which reads this button to choose the spelling.
    static_cast<QRadioButton*>(control(IDC_SHARP))->setChecked(true);
    fill_roots();
    filling_ = true;
    for (const char* type : chord_types)
        list(IDC_TYPES)->addItem(QString::fromLatin1(type));
    filling_ = false;
    select_user_root();
    static_cast<QRadioButton*>(control(IDC_FINGER1))->setChecked(true);
    selected_finger = 1;
    static_cast<QCheckBox*>(control(IDC_SHOW_FINGERS))->setChecked(false);
    finger_mode = 0;
    show_finger_controls();
    static_cast<QCheckBox*>(control(IDC_SHOW_DIAGRAM))->setChecked(show_chord_diagram != 0);
    filling_ = true;
    // The rows follow the library's order, because a row number is later used as the index for
    // GetUserChord, EraseUserChord and SwapUserChords.
    for (const ChordShape& chord : UserChordLibrary)
        list(IDC_USER_LIST)->addItem(lorv::gbk_to_qstring(ChordNameView(chord)));
    filling_ = false;
    auto* bar = static_cast<QScrollBar*>(control(IDC_BASE_FRET));
    bar->setValue(current_shape.base_fret);
    set_name_edit();
    PlaceDiagram();
}

// Builds the dictionary name from the selected rows and copies the chord found into current_shape.
// Root "C#" with type "m7" looks up "C#m7", and with type "M" just "C#". A name that is not found
// resets the shape, as "User" does.
void CChordDlg::compose()
{
    const int root = list(IDC_ROOTS)->currentRow();
    if (root < 0)
        return;
    QListWidget* types = list(IDC_TYPES);
    if (root == user_root) {
        filling_ = true;
        types->setCurrentRow(0);
        filling_ = false;
        types->setEnabled(false);
        InitChordShape(current_shape);
    } else {
        types->setEnabled(true);
        // With no type selected the chord counts as row 0, the plain root name.
        const int type = std::max(0, types->currentRow());
        std::string name = lorv::qstring_to_gbk(list(IDC_ROOTS)->item(root)->text());
        if (type > 0)
            name += chord_types[type];
        if (const ChordShape* found = FindDictionaryChord(name.c_str())) {
            current_shape = *found;
            // The copy must not keep the dictionary entry's link to another chord.
            current_shape.next = nullptr;
        } else {
            InitChordShape(current_shape);
        }
    }
    set_name_edit();
    static_cast<QScrollBar*>(control(IDC_BASE_FRET))->setValue(current_shape.base_fret);
    update(diagram_rect);
}

void CChordDlg::OnSelChangeRoot() { compose(); }
void CChordDlg::OnSelChangeType() { compose(); }

// Fits the grid into the frame, left of the scroll bar that the template lays over it. The
// division is in whole pixels: a diagram_rect 165 high gives cells of 20, not 20.6. With left 10,
// top 10 and 160 by 160 pixels, origin_x is 10 + 30 = 40 and origin_y is 170 - 34 = 136. Clicks
// and painting both use these values, so they agree on where a cell is.
void CChordDlg::PlaceDiagram()
{
    QRect area = control(IDC_DIAGRAM)->geometry();
    area.setRight(control(IDC_BASE_FRET)->geometry().left() - 1);
    diagram_rect = area.adjusted(2, 2, -2, -2);
    options.cell_height = static_cast<float>(diagram_rect.height() / 8);
    options.cell_width = static_cast<float>(diagram_rect.width() / 8);
    origin_x = static_cast<int>(diagram_rect.left() + 1.5 * options.cell_width);
    origin_y = static_cast<int>(diagram_rect.bottom() + 1 - 1.7 * options.cell_height);
}

// Turns a point into string 0 to 5 and row 0 to 4, with columns centred on the strings and oy as
// the lower edge of row 4. With ox 40, oy 136 and cells of 20, the point (55, 130) gives (55 - 30)
// / 20 = 1.25, string 1, and -0.3 + 5 = 4.7, row 4. At x = 25 the result is -0.25, which floor
// makes -1 and so outside. Cells without size are refused before they can divide.
std::optional<std::pair<int, int>> CChordDlg::CellAt(int x, int y, int ox, int oy, float cell_width, float cell_height)
{
    if (cell_width <= 0 || cell_height <= 0)
        return std::nullopt;
    // Rounded down, not toward zero: a click just left of the first string or
    // above the band is outside, not in cell 0.
    const int left = static_cast<int>(ox - 0.5 * cell_width);
    const int s = static_cast<int>(std::floor((x - left) / cell_width));
    const int r = static_cast<int>(std::floor((y - oy) / cell_height + 5));
    if (s < 0 || s > 5 || r < 0 || r > 4)
        return std::nullopt;
    return std::make_pair(s, r);
}

void CChordDlg::OnDiagramClick(int x, int y)
{
    const auto cell = CellAt(x, y, origin_x, origin_y, options.cell_width, options.cell_height);
    if (!cell)
        return;
    const auto [s, r] = *cell;
    current_shape.is_definition = 1;
    current_shape.next = nullptr;
    // References, so the assignments below write straight into current_shape. A fret is stored as
    // the row clicked; base_fret is kept apart.
    int& fret = current_shape.frets[s];
    int& finger = current_shape.fingers[s];
    // The top row switches between 0 and -1. A string pressed at row 3 first goes to 0 and only
    // the next click makes it -1.
    if (r == 0) {
        fret = fret == 0 ? -1 : 0;
        finger = 0;
    } else if (finger_mode) {
        // With finger 2 selected, a click on an empty cell in row 3 stores fret 3 and finger 2,
        // and a second click clears both. If finger 4 is chosen in between, the second click only
        // changes the finger.
        if (fret == r) {
            if (finger == selected_finger) {
                fret = 0;
                finger = 0;
            } else {
                finger = selected_finger;
            }
        } else {
            fret = r;
            finger = selected_finger;
        }
    } else if (fret == r) {
        fret = 0;
        finger = 0;
    } else {
        fret = r;
    }
    current_shape.kind = finger_mode ? 2 : 1;
    // Called after the edit, and without running compose, so the clicked shape survives the change
    // of selection.
    select_user_root();
    update(diagram_rect);
}

// Relies on the four ids being consecutive: the third button gives 3. The result is 0 when none is
// checked.
void CChordDlg::OnFingerRadio()
{
    selected_finger = 0;
    for (int id = IDC_FINGER1; id <= IDC_FINGER4; ++id)
        if (static_cast<QRadioButton*>(control(id))->isChecked())
            selected_finger = id - IDC_FINGER1 + 1;
}

void CChordDlg::OnShowFingers()
{
    const bool on = static_cast<QCheckBox*>(control(IDC_SHOW_FINGERS))->isChecked();
    options.show_fingers = on ? 1 : 0;
    finger_mode = on ? 1 : 0;
    if (on) {
        OnFingerRadio();
        // Worked out in a local array so that a failed computation leaves zeros in the shape and
        // not a partial result. Switching the display on replaces the fingers the shape had.
        int fingers[chord_string_count] = {};
        if (!ComputeChordFingers(current_shape, fingers))
            std::fill(std::begin(fingers), std::end(fingers), 0);
        std::copy(std::begin(fingers), std::end(fingers), current_shape.fingers);
        current_shape.kind = 2;
    } else {
        current_shape.kind = 0;
    }
    // The shape is no dictionary copy any more: without the flag the change
    // would not be written with it.
    current_shape.is_definition = 1;
    show_finger_controls();
    update(diagram_rect);
}

// Codes 0 and 2 go one fret down, 1 and 3 one up, and 4 and 5 take the thumb's position. At fret
// 20 a further step gives 21 and is clamped back. Only base_fret changes; the rows stored in frets
// stay as they are.
void CChordDlg::OnVScroll(int code, int thumb)
{
    auto* bar = static_cast<QScrollBar*>(control(IDC_BASE_FRET));
    int position = bar->value();
    switch (code) {
    case 0:
    case 2:
        --position;
        break;
    case 1:
    case 3:
        ++position;
        break;
    case 4:
    case 5:
        position = thumb;
        break;
    default:
        return;
    }
    position = std::clamp(position, first_fret, last_fret);
    bar->setValue(position);
    current_shape.base_fret = position;
    current_shape.is_definition = 1;   // else a changed base fret is lost on save
    update(diagram_rect);
}

void CChordDlg::OnChangeChordName()
{
    const std::string text = lorv::qstring_to_gbk(static_cast<QLineEdit*>(control(IDC_NAME))->text());
    const std::string name = lorv::gbk_cut(text, name_characters);
    // Compared after the cut, so typing that leaves the stored name unchanged does not mark a
    // dictionary chord as edited.
    if (name != ChordNameView(current_shape)) {
        SetChordName(current_shape, name);
        current_shape.is_definition = 1;
    }
}

void CChordDlg::OnAddUserChord()
{
    if (ChordNameView(current_shape).empty()) {
        app_prompts().message(QStringLiteral("请给和弦取一个名字"), MessageKind::plain);
        return;
    }
    // The library and the list grow together, which keeps row numbers and library indexes equal.
    AppendUserChord(current_shape);
    list(IDC_USER_LIST)->addItem(lorv::gbk_to_qstring(ChordNameView(current_shape)));
}

void CChordDlg::OnSelChangeUserList()
{
    const int row = list(IDC_USER_LIST)->currentRow();
    if (row < 0 || !GetUserChord(row, current_shape))
        return;
    current_shape.next = nullptr;
    set_name_edit();
    static_cast<QScrollBar*>(control(IDC_BASE_FRET))->setValue(current_shape.base_fret);
    update(diagram_rect);
}

void CChordDlg::OnDeleteUserChord()
{
    QListWidget* l = list(IDC_USER_LIST);
    const int row = l->currentRow();
    if (row < 0)
        return;
    // Taking the item moves the current row, and without filling_ that would load another chord
    // while the library still holds the deleted one. takeItem hands the item over, hence the
    // delete.
    filling_ = true;
    delete l->takeItem(row);
    l->setCurrentRow(-1);
    filling_ = false;
    EraseUserChord(row);
}

void CChordDlg::OnMoveUserChordUp()
{
    QListWidget* l = list(IDC_USER_LIST);
    const int row = l->currentRow();
    // The library is swapped first, and the list follows only if that worked, so the two cannot
    // drift apart.
    if (row <= 0 || !SwapUserChords(row, row - 1))
        return;
    filling_ = true;
    l->insertItem(row - 1, l->takeItem(row));
    l->setCurrentRow(row - 1);
    filling_ = false;
}

void CChordDlg::OnMoveUserChordDown()
{
    QListWidget* l = list(IDC_USER_LIST);
    const int row = l->currentRow();
    if (row < 0 || row + 1 >= l->count() || !SwapUserChords(row, row + 1))
        return;
    filling_ = true;
    // Moves the lower neighbour up instead of the selected item down: with row 1 selected, item 2
    // is taken out and put in at 1.
    l->insertItem(row, l->takeItem(row + 1));
    l->setCurrentRow(row + 1);
    filling_ = false;
}

void CChordDlg::OnSharpFlat() { fill_roots(); }

void CChordDlg::OnClear()
{
    select_user_root();
    static_cast<QRadioButton*>(control(IDC_FINGER1))->setChecked(true);
    selected_finger = 1;
    static_cast<QCheckBox*>(control(IDC_SHOW_FINGERS))->setChecked(false);
    finger_mode = 0;
    options.show_fingers = 0;
    show_finger_controls();
    InitChordShape(current_shape);
    set_name_edit();
    update(diagram_rect);
}

void CChordDlg::OnInsert()
{
    // The check box has no handler of its own; its state is taken over here, before the message,
    // because the owner reads show_chord_diagram while it handles the insert.
    show_chord_diagram = static_cast<QCheckBox*>(control(IDC_SHOW_DIAGRAM))->isChecked() ? 1 : 0;
    if (owner_)
        lorv::send_message(owner_, kChordPanelInsert, 0, 0);
}

// Brings the controls in line with a current_shape that was written from outside. Only the bar's
// value is clamped to 1 to 20; the shape keeps its own base fret.
void CChordDlg::OnRefresh()
{
    select_user_root();
    set_name_edit();
    static_cast<QScrollBar*>(control(IDC_BASE_FRET))
        ->setValue(std::clamp(current_shape.base_fret, first_fret, last_fret));
    update();
}

void CChordDlg::OnMessage(unsigned msg, lorv::MessageWParam, lorv::MessageLParam)
{
    if (msg == kChordPanelRefresh)
        OnRefresh();
}

void CChordDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Worked out again at each paint, so the grid follows the controls' present geometry.
    PlaceDiagram();
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(diagram_rect.adjusted(0, 0, -1, -1));
    const QRect r = rect();
    // QRect's right and bottom name the last pixel inside, so 1 is added to get the edges just
    // past it.
    lorv::WidgetDeviceContext dc(&painter, lorv::Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    DrawChordDiagramDC(dc, origin_x, origin_y, current_shape, options);
}

void CChordDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnDiagramClick(event->position().toPoint().x(), event->position().toPoint().y());
    QDialog::mousePressEvent(event);
}

namespace {

// Takes the open panel's insert requests (the panel's owner).
class ChordPanelOwner : public lorv::MessageTarget {
public:
    void OnMessage(unsigned msg, lorv::MessageWParam, lorv::MessageLParam) override
    {
        if (msg != kChordPanelInsert || !panel)
            return;
        // A copy, so the pointer passed on stays valid and unchanged even if chord_panel_update
        // rewrites the panel's shape during the call.
        const ChordShape shape = panel->current_shape;
        ApplyChordToCaret(ChordNameView(shape), panel->show_chord_diagram != 0, &shape);
    }
    // Turns null by itself when the panel is deleted, which the check in OnMessage relies on.
    QPointer<CChordDlg> panel;
};

ChordPanelOwner& chord_panel_owner()
{
    static ChordPanelOwner owner;
    return owner;
}

bool screen_editing(const CNotarionView* view) { return view && view->role() == CNotarionView::Role::screen_edit; }

}   // namespace

namespace {

// A named type and not a lambda, so that register_chord_panel_command can recognise its own
// handler with target<ChordPanelCommand>().
struct ChordPanelCommand {
    bool operator()(int command) const;
};

}   // namespace

void register_chord_panel_command()
{
    ScoreInputServices& services = score_input_services();
    // Once per set of services (tests put earlier ones back).
    for (const auto& handler : services.commands)
        if (handler.target<ChordPanelCommand>())
            return;
    services.commands.push_back(ChordPanelCommand{});
    // Added together with the command handler, so the check above keeps this one from being added
    // twice as well. It answers false for other commands and leaves their state alone.
    services.updates.push_back([](int command, bool& enabled, bool&) {
        if (command != chord_panel_command)
            return false;
        enabled = screen_editing(CurrentScoreView);
        return true;
    });
}

bool ChordPanelCommand::operator()(int command) const
{
    if (command != chord_panel_command)
        return false;
    CNotarionView* view = CurrentScoreView;
    // The command belongs to this handler even when no panel can open, so the answer is still
    // true.
    if (!screen_editing(view))
        return true;
    // A panel left over from an earlier command, perhaps only hidden, is replaced by a new one.
    // Deleting it runs the destroyed handler connected below, and deleting null does nothing.
    delete view->ChordPanel;
    auto* panel = new CChordDlg(chord_panel_owner().handle(), view);
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    chord_panel_owner().panel = panel;
    view->ChordPanel = panel;
    // Only stores the shape, or resets it for null; the controls follow when kChordPanelRefresh
    // reaches OnRefresh.
    view->chord_panel_update = [panel](const ChordShape* shape) {
        if (shape)
            panel->current_shape = *shape;
        else
            InitChordShape(panel->current_shape);
    };
    // chord_panel_update holds a bare pointer to the panel, so it has to go when the panel does.
    // The comparison leaves the view alone if it already points to another panel.
    QObject::connect(panel, &QObject::destroyed, view, [view, panel] {
        if (view->ChordPanel == panel) {
            view->ChordPanel = nullptr;
            view->chord_panel_update = nullptr;
        }
    });
    panel->show();
    view->UpdateChordPanel();
    return true;
}

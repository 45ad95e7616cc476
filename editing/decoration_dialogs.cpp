/*
 * Builds three dialogs from control templates: a panel that composes a text decoration from
 * character cells, a picker for the user's decoration symbols, and a hotkey dialog that both can
 * open. The character panel is modeless: its controls write straight into state_, and its insert
 * button only messages the view, after which OnCharDecorationInsert reads the decoration from the
 * panel. The picker is modal and hands back a 1-based index through RunDecorationPicker.
 * Remembered settings live in the view and pass through OnInitDialog and OnOK, while
 * register_decoration_panels connects everything to the score input services.
 */
#include "editing/decoration_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "editing/edit_hotkey_dialog.h"
#include "editing/score_input_commands.h"
#include "editing/score_view.h"
#include "engine/edit_state.h"
#include "engine/engine_entry.h"
#include "notation/engine_flags.h"
#include "notation/format.h"
#include "notation/text_measure.h"
#include "platform/device_context_painter.h"
#include "platform/device_pixels.h"
#include "platform/fonts.h"
#include "platform/gbk.h"
#include "render/jianpu_draw.h"
#include "render/score_layout.h"
#include "ui/dialog_icons.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"

using lorv::font_families;
using lorv::gbk_is_lead;
using lorv::gbk_to_qstring;
using lorv::qstring_to_gbk;

namespace {

using K = ControlKind;
// The order is the meaning: the combo index is stored directly as the decoration's position, 0
// above, 1 right, 2 below, 3 left.
const char* const position_items[] = {"上", "右", "下", "左"};

// Up-down control: two arrow buttons stepping a position within a range and
// showing it in the buddy edit as "%d".
class UpDown : public QWidget {
public:
    explicit UpDown(QWidget* parent) : QWidget(parent)
    {
        up_ = new QToolButton(this);
        down_ = new QToolButton(this);
        up_->setArrowType(Qt::UpArrow);
        down_->setArrowType(Qt::DownArrow);
        QObject::connect(up_, &QToolButton::clicked, this, [this] { step(1); });
        QObject::connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    }
    void set_range(int low, int high) { low_ = low, high_ = high; }
    void set_buddy(QLineEdit* buddy) { buddy_ = buddy; }
    // Clamps to the range in force at the time, so set_range must come first: with the initial
    // 0..100, a position of -20 would become 0.
    void set_position(int p) { position_ = std::clamp(p, low_, high_); }
    int position() const { return position_; }
    void step(int by)
    {
        int p = position_;
        // The typed text wins over the stored position, so an arrow continues from what the user
        // sees. Text without a number leaves p at the stored position. With the range 1..100, a
        // typed 250 and one step down give 249, which is clamped to 100.
        if (buddy_)
            read_panel_number(buddy_->text().toStdString(), p);
        position_ = std::clamp(p + by, low_, high_);
        if (buddy_)
            buddy_->setText(QString::number(position_));
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int h = height() / 2;
        // The lower button takes the odd pixel: a height of 13 splits into 6 and 7.
        up_->setGeometry(0, 0, width(), h);
        down_->setGeometry(0, h, width(), height() - h);
    }

private:
    QToolButton *up_, *down_;
    QLineEdit* buddy_ = nullptr;
    int low_ = 0, high_ = 100, position_ = 0;
};

// A frame whose drawing and presses the dialog does.
class PaintFrame : public QFrame {
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;
    using Press = std::function<void(QPoint, bool ctrl)>;
    PaintFrame(QWidget* parent, Painter paint) : QFrame(parent), paint_(std::move(paint))
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
    }
    Press press;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QFrame::paintEvent(e);
        QPainter p(this);
        paint_(p, contentsRect());
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (press && e->button() == Qt::LeftButton)
            press(e->position().toPoint(), (e->modifiers() & Qt::ControlModifier) != 0);
    }

private:
    Painter paint_;
};

// The panels' own controls: up-down arrows and the hotkey field by id, the
// painted frames from make_frame.
OwnControlMaker panel_controls(std::function<QWidget*(int id)> make_frame, std::initializer_list<int> updowns = {},
                               int hotkey = static_control)
{
    // Copied into a vector because the array behind an initializer_list does not outlive the call,
    // while the returned maker does.
    const std::vector<int> updown_ids(updowns);
    return [make_frame, updown_ids, hotkey](const ControlTemplate& row, QWidget& owner) -> QWidget* {
        if (row.id == hotkey)
            return new CHotKeyCtrl(&owner);
        if (std::find(updown_ids.begin(), updown_ids.end(), row.id) != updown_ids.end())
            return new UpDown(&owner);
        return make_frame(row.id);
    };
}

void fill_positions(QComboBox* combo)
{
    for (const char* item : position_items)
        combo->addItem(QString::fromUtf8(item));
}

template <typename T>
T* as(const DialogControls& controls, int id)
{
    return controls.as<T>(id);
}

// Decoded decoration bytes as drawn text: a GBK pair stays one character,
// other bytes are the font's own code points.
QString decoration_display_text(const std::string& bytes)
{
    QString out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The cast keeps bytes from 0x80 up positive, so that they map to code points 128..255.
        const auto c = static_cast<unsigned char>(bytes[i]);
        // A lead byte counts as half of a pair only when a following byte of 0x40 or more exists.
        // 0xE1 followed by a space therefore stays the single character U+00E1, and a lead byte at
        // the end of the string is never read past.
        if (gbk_is_lead(c) && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0x40) {
            out += gbk_to_qstring(std::string_view(bytes).substr(i, 2));
            ++i;
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QFont face_font(const std::string& gbk_face, int pixel_height, bool bold, bool italic, bool underline)
{
    QFont f;
    f.setFamilies(font_families(gbk_face));
    // Qt accepts only pixel sizes above 0, and a size field can hold 0 or a negative number.
    f.setPixelSize(std::max(pixel_height, 1));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

void apply_to_hotkey_entry(HotkeyEntry& e, const TextDecoration& d)
{
    // The text is copied with its escapes still in it; the hotkey dialog decodes them only when it
    // paints.
    e.text = d.text;
    e.font = d.font;
    e.x_offset = d.x_offset;
    e.y_offset = d.y_offset;
    e.size = d.size;
    e.position = d.position;
    e.italic = d.italic;
    e.bold = d.bold;
    e.underline = d.underline;
}

void run_modal_hotkey(QWidget*, CDecoHotKeyDlg& dialog) { dialog.DoModal(); }

}   // namespace

// Returns a reference to one shared function object, so assigning to it replaces the message box
// for every later caller, for instance to run without a window.
std::function<void(QWidget*, const QString&, const QString&)>& decoration_message_box()
{
    static std::function<void(QWidget*, const QString&, const QString&)> box =
        [](QWidget* parent, const QString& caption, const QString& text) {
            QMessageBox::warning(parent, caption, text);
        };
    return box;
}

// ---- Decoration hotkeys ------------------------------------------------------------------

namespace {
constexpr int hotkey_width = 251, hotkey_height = 137;
// Each row gives id, kind, x, y, width and height in dialog units, then the caption. Rows of kind
// own are created by the panel_controls maker, so a new own row needs an id that the maker can
// tell apart.
const ControlTemplate template_199[] = {
    {CDecoHotKeyDlg::IDC_PREVIEW, K::own, 7, 7, 90, 90},
    {static_control, K::label, 104, 7, 80, 10, "请按快捷键"},
    {CDecoHotKeyDlg::IDC_HOTKEY, K::own, 104, 19, 90, 13},
    {static_control, K::label, 104, 38, 80, 10, "已用快捷键"},
    {CDecoHotKeyDlg::IDC_USED, K::list, 104, 50, 90, 80},
    {CDecoHotKeyDlg::IDC_ASSIGN, K::push_button, 200, 19, 44, 14, "指定"},
    {CDecoHotKeyDlg::IDC_DELETE, K::push_button, 200, 50, 44, 14, "删除"},
    {CDecoHotKeyDlg::IDOK_CLOSE, K::push_button, 200, 116, 44, 14, "关闭", 0, control_default},
};
}   // namespace

CDecoHotKeyDlg::CDecoHotKeyDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("快捷键"));
    // The controls must exist before the lookups and connections below, and OnInitDialog comes
    // last because it fills used_.
    controls_ = build_dialog_controls(
        *this, template_199,
        panel_controls(
            [this](int) { return new PaintFrame(this, [this](QPainter& p, const QRect& r) { PaintPreview(p, r); }); },
            {}, IDC_HOTKEY));
    hotkey_ = as<CHotKeyCtrl>(controls_, IDC_HOTKEY);
    used_ = as<QListWidget>(controls_, IDC_USED);
    connect(as<QPushButton>(controls_, IDC_ASSIGN), &QPushButton::clicked, this, [this] { OnAssign(); });
    connect(as<QPushButton>(controls_, IDC_DELETE), &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(as<QPushButton>(controls_, IDOK_CLOSE), &QPushButton::clicked, this, [this] { OnClose(); });
    setFixedSize(dialog_rect(font(), 0, 0, hotkey_width, hotkey_height).size());
    OnInitDialog();
}

QWidget* CDecoHotKeyDlg::control(int id) const { return as<QWidget>(controls_, id); }

// May run more than once, since the character panel calls it again after construction; clearing
// first keeps the keys from appearing twice. List rows must match the hotkey table's order,
// because OnDelete passes the row number on as the table index.
void CDecoHotKeyDlg::OnInitDialog()
{
    used_->clear();
    for (const std::string& key : decoration_hotkey_keys())
        used_->addItem(gbk_to_qstring(key));
}

HotkeyAssignResult CDecoHotKeyDlg::OnAssign()
{
    // The low byte is the key code and the bits above it are the modifier flags: 0x0241 splits
    // into key 0x41 and flags 2.
    const int value = hotkey_->GetHotKey();
    const int flags = value >> 8;
    const HotkeyAssignResult r = assign_decoration_hotkey(entry, value & 0xFF, (flags & hotkey_shift) != 0,
                                                          (flags & hotkey_ctrl) != 0, (flags & hotkey_alt) != 0);
    switch (r) {
    case HotkeyAssignResult::added:
        // A new binding is taken from the end of the table, so appending it to the list keeps rows
        // and table indices in step.
        used_->addItem(gbk_to_qstring(hotkey_table[hotkey_count - 1].key));
        changed_ = true;
        break;
    case HotkeyAssignResult::key_in_use:
        decoration_message_box()(this, QStringLiteral("提示"),
                                 QStringLiteral("对不起，这个快捷键已经使用，请重新指定！"));
        break;
    case HotkeyAssignResult::no_text:
        decoration_message_box()(this, QStringLiteral("提示"), QStringLiteral("没有可指定的装饰，请先选择装饰！"));
        break;
    case HotkeyAssignResult::table_full:
        decoration_message_box()(this, QStringLiteral("提示"), QStringLiteral("快捷键已满，请先删除不用的快捷键！"));
        break;
    // With no key entered there is nothing to assign, and the user gets no message.
    case HotkeyAssignResult::no_key:
        break;
    }
    return r;
}

void CDecoHotKeyDlg::OnDelete()
{
    const int k = used_->currentRow();
    // A list can have a current row that is not selected, so both are checked before a binding is
    // removed.
    if (k < 0 || !used_->currentItem() || !used_->currentItem()->isSelected())
        return;
    // The row goes only after the table has dropped its entry; otherwise later rows would point at
    // the wrong bindings.
    if (delete_decoration_hotkey(k)) {
        // takeItem hands ownership of the item to the caller, which must delete it.
        delete used_->takeItem(k);
        changed_ = true;
    }
}

void CDecoHotKeyDlg::OnClose()
{
    // Kept at once, so that a crash later in the session loses no binding.
    if (changed_)
        save_hotkey_file();
    accept();
}

int CDecoHotKeyDlg::DoModal()
{
    const int r = exec();
    // Covers leaving the dialog without the close button, such as with Escape. OnClose accepts
    // after saving, so the file is not written a second time here.
    if (changed_ && r != QDialog::Accepted)
        save_hotkey_file();
    return r;
}

void CDecoHotKeyDlg::PaintPreview(QPainter& p, const QRect& frame)
{
    // A symbol decoration (no face) is not drawn here.
    if (entry.font.empty())
        return;
    p.save();
    p.setClipRect(frame);
    p.fillRect(frame, Qt::white);
    QFont f = face_font(entry.font, entry.size, entry.bold != 0, entry.italic != 0, entry.underline != 0);
    p.setFont(f);
    p.setPen(Qt::black);
    const QPoint c = frame.center();
    const QFontMetrics m(f);
    // drawText wants the baseline, hence the ascent added to the top edge. Half the font size is
    // taken off both ways, which centres a single character about as wide as it is high; longer
    // text runs on to the right.
    p.drawText(QPoint(c.x() - entry.size / 2, c.y() - entry.size / 2 + m.ascent()),
               decoration_display_text(decode_decimal_escapes(entry.text)));
    p.restore();
}

// ---- Character decoration panel ------------------------------------------------------------

namespace {
constexpr int panel_width = 310, panel_height = 200;
// The three up-down rows sit directly to the right of their edits. Their ids must also be in the
// list passed to panel_controls, or they would be built as preview frames.
const ControlTemplate template_197[] = {
    {CCharDecorationDlg::IDC_GRID, K::own, 7, 7, 168, 168},
    {CCharDecorationDlg::IDC_PREVIEW, K::own, 182, 7, 121, 62},
    {static_control, K::label, 182, 76, 36, 10, "字符串："},
    {CCharDecorationDlg::IDC_TEXT, K::edit, 218, 74, 85, 13},
    {CCharDecorationDlg::IDC_FONT, K::combo, 182, 91, 121, 120},
    {static_control, K::label, 182, 110, 34, 10, "位置："},
    {CCharDecorationDlg::IDC_POSITION, K::combo, 218, 108, 40, 80},
    {static_control, K::label, 182, 126, 34, 10, "大小："},
    {CCharDecorationDlg::IDC_SIZE, K::edit, 218, 124, 28, 13},
    {CCharDecorationDlg::IDC_SPIN_SIZE, K::own, 246, 124, 9, 13},
    {static_control, K::label, 182, 142, 34, 10, "X座标："},
    {CCharDecorationDlg::IDC_X, K::edit, 218, 140, 28, 13},
    {CCharDecorationDlg::IDC_SPIN_X, K::own, 246, 140, 9, 13},
    {static_control, K::label, 182, 158, 34, 10, "Y座标："},
    {CCharDecorationDlg::IDC_Y, K::edit, 218, 156, 28, 13},
    {CCharDecorationDlg::IDC_SPIN_Y, K::own, 246, 156, 9, 13},
    {CCharDecorationDlg::IDC_BOLD, K::check, 262, 124, 42, 10, "粗体"},
    {CCharDecorationDlg::IDC_ITALIC, K::check, 262, 140, 42, 10, "斜体"},
    {CCharDecorationDlg::IDC_UNDERLINE, K::check, 262, 156, 42, 10, "下划线"},
    {CCharDecorationDlg::IDC_INSERT, K::push_button, 182, 180, 36, 14, "插入"},
    {CCharDecorationDlg::IDC_HOTKEY, K::push_button, 224, 180, 38, 14, "快捷键"},
    {CCharDecorationDlg::IDOK_CLOSE, K::push_button, 268, 180, 35, 14, "关闭", 0, control_default},
};
}   // namespace

CCharDecorationDlg::CCharDecorationDlg(CNotarionView* owner, QWidget* parent)
    : QDialog(parent ? parent : owner), owner_(owner)
{
    // A replaceable hook: OnHotKey calls whatever is stored here, by default the modal dialog.
    run_hotkey_dialog = [this](CDecoHotKeyDlg& d) { run_modal_hotkey(this, d); };
    setWindowTitle(QStringLiteral("字符装饰"));
    setModal(false);
    auto frames = [this](int id) -> QWidget* {
        if (id == IDC_GRID) {
            auto* f = new PaintFrame(this, [this](QPainter& p, const QRect& r) { PaintGrid(p, r); });
            // The press arrives in frame coordinates; taking off the contents' corner makes it
            // relative to the grid itself, as OnGridPress expects.
            f->press = [this, f](QPoint point, bool ctrl) { OnGridPress(point - f->contentsRect().topLeft(), ctrl); };
            return f;
        }
        return new PaintFrame(this, [this](QPainter& p, const QRect& r) { PaintPreview(p, r); });
    };
    controls_ =
        build_dialog_controls(*this, template_197, panel_controls(frames, {IDC_SPIN_SIZE, IDC_SPIN_X, IDC_SPIN_Y}));
    fill_positions(as<QComboBox>(controls_, IDC_POSITION));
    {
        // The list holds the installed families without duplicates, sorted without regard to case.
        QStringList faces = QFontDatabase::families();
        faces.removeDuplicates();
        faces.sort(Qt::CaseInsensitive);
        as<QComboBox>(controls_, IDC_FONT)->addItems(faces);
    }
    // Numbers only (a sign where the range has negative values).
    for (int id : {int(IDC_SIZE), int(IDC_X), int(IDC_Y)}) {
        auto* e = as<QLineEdit>(controls_, id);
        e->setValidator(new QIntValidator(-9999, 9999, e));
    }
    auto edit = [this](int id) { return as<QLineEdit>(controls_, id); };
    // The handler keeps a reference to a member of state_, so state_ must be assigned in place and
    // never replaced by another object. While the text holds no number, as when the field is
    // empty, the member keeps its last value.
    auto number = [this, edit](int id, int& field) {
        connect(edit(id), &QLineEdit::textChanged, this, [this, &field](const QString& t) {
            read_panel_number(t.toStdString(), field);
            field_changed();
        });
    };
    number(IDC_SIZE, state_.decoration.size);
    number(IDC_X, state_.decoration.x_offset);
    number(IDC_Y, state_.decoration.y_offset);
    connect(edit(IDC_TEXT), &QLineEdit::textChanged, this, [this](const QString& t) {
        state_.decoration.text = qstring_to_gbk(t);
        field_changed();
    });
    connect(as<QComboBox>(controls_, IDC_POSITION), &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means that nothing is selected; the position is then left as it was.
        if (i >= 0)
            state_.decoration.position = i;
        field_changed();
    });
    auto check = [this](int id, int& flag) {
        connect(as<QCheckBox>(controls_, id), &QCheckBox::toggled, this, [this, &flag](bool on) {
            flag = on ? 1 : 0;
            field_changed();
        });
    };
    check(IDC_BOLD, state_.decoration.bold);
    check(IDC_ITALIC, state_.decoration.italic);
    check(IDC_UNDERLINE, state_.decoration.underline);
    // textActivated fires only when the user picks an entry, not when code sets the index.
    // OnInitDialog can therefore show an empty selection for a face that is not installed without
    // losing its name.
    connect(as<QComboBox>(controls_, IDC_FONT), &QComboBox::textActivated, this, [this](const QString& face) {
        state_.decoration.font = qstring_to_gbk(face);
        update();
        // The grid is drawn in the chosen face as well, so both frames need repainting here, while
        // the other fields affect the preview only.
        for (auto id : {IDC_GRID, IDC_PREVIEW})
            control(id)->update();
    });
    connect(as<QPushButton>(controls_, IDC_INSERT), &QPushButton::clicked, this, [this] { OnInsert(); });
    connect(as<QPushButton>(controls_, IDC_HOTKEY), &QPushButton::clicked, this, [this] { OnHotKey(); });
    connect(as<QPushButton>(controls_, IDOK_CLOSE), &QPushButton::clicked, this, [this] { OnOK(); });
    setFixedSize(dialog_rect(font(), 0, 0, panel_width, panel_height).size());
    // Runs after the connections, so the values it puts into the fields pass through the handlers
    // above.
    OnInitDialog();
}

QWidget* CCharDecorationDlg::control(int id) const { return as<QWidget>(controls_, id); }

void CCharDecorationDlg::field_changed() { control(IDC_PREVIEW)->update(); }

void CCharDecorationDlg::OnInitDialog()
{
    // Without an owner the struct's own initial values are used.
    CharDecorationDefaults defaults;
    if (owner_) {
        defaults.font = owner_->CharDecorationFont;
        defaults.size = owner_->CharDecorationSize;
        defaults.position = owner_->CharDecorationPosition;
        defaults.x_offset = owner_->CharDecorationOffsetX;
        defaults.y_offset = owner_->CharDecorationOffsetY;
    }
    // The fields are shown first; their change handlers then read back what
    // the state already holds.
    CharDecorationPanelState s;
    s.glyph_code = state_.glyph_code;
    s.open(defaults);
    // Assignment in place keeps the addresses of the members that the field handlers refer to.
    state_ = s;
    // A copy, because the handlers write into state_ while the fields are being filled.
    const TextDecoration d = state_.decoration;
    as<QComboBox>(controls_, IDC_POSITION)->setCurrentIndex(std::clamp(d.position, 0, 3));
    // Undoes the clamp in the state: a remembered position of 5 is shown as 3, the handler stores
    // 3, and this line puts the 5 back.
    state_.decoration.position = d.position;
    as<QLineEdit>(controls_, IDC_SIZE)->setText(QString::number(d.size));
    as<QLineEdit>(controls_, IDC_X)->setText(QString::number(d.x_offset));
    as<QLineEdit>(controls_, IDC_Y)->setText(QString::number(d.y_offset));
    struct Spin {
        int id, buddy, low, high, position;
    };
    // The ranges bind the arrows only. A number typed into the edit goes into the state unclamped
    // until an arrow is pressed.
    for (const Spin& s : {Spin{IDC_SPIN_SIZE, IDC_SIZE, 1, 100, d.size}, Spin{IDC_SPIN_X, IDC_X, -100, 100, d.x_offset},
                          Spin{IDC_SPIN_Y, IDC_Y, -100, 100, d.y_offset}}) {
        auto* spin = as<UpDown>(controls_, s.id);
        spin->set_range(s.low, s.high);
        spin->set_buddy(as<QLineEdit>(controls_, s.buddy));
        spin->set_position(s.position);
    }
    as<QLineEdit>(controls_, IDC_TEXT)->setText(gbk_to_qstring(d.text));
    auto* fonts = as<QComboBox>(controls_, IDC_FONT);
    // MatchFixedString ignores case, so MAESTRO finds a family listed as Maestro.
    const int at = fonts->findText(gbk_to_qstring(d.font), Qt::MatchFixedString);
    if (at >= 0)
        fonts->setCurrentIndex(at);
    else
        fonts->setCurrentIndex(-1);
}

void CCharDecorationDlg::OnGridPress(QPoint point, bool ctrl)
{
    const QRect r = control(IDC_GRID)->contentsRect();
    // The point is already relative to the contents, so the box starts at 0, 0. Anything outside
    // the cells gives -1 and changes nothing.
    const int code = char_grid_code_at(CharGridBox{0, 0, r.width(), r.height()}, point.x(), point.y());
    if (code < 0)
        return;
    state_.pick(code, ctrl);
    // Showing the string makes it the decoration string again (same text).
    as<QLineEdit>(controls_, IDC_TEXT)->setText(gbk_to_qstring(state_.decoration.text));
    // The highlight moves to the picked cell, so the grid needs repainting as well as the preview.
    control(IDC_GRID)->update();
    control(IDC_PREVIEW)->update();
}

void CCharDecorationDlg::PaintGrid(QPainter& p, const QRect& frame)
{
    p.save();
    p.fillRect(frame, Qt::white);
    // One pixel less each way keeps the last line inside the frame: a width of 161 gives 160, with
    // lines at 0, 10 and so on up to 160.
    const CharGridBox grid{frame.left(), frame.top(), frame.width() - 1, frame.height() - 1};
    p.setPen(QPen(Qt::black, 0));
    for (int i = 0; i <= char_grid_side; ++i) {
        const int x = grid.left + i * grid.width / char_grid_side;
        const int y = grid.top + i * grid.height / char_grid_side;
        p.drawLine(x, grid.top, x, grid.top + grid.height);
        p.drawLine(grid.left, y, grid.left + grid.width, y);
    }
    const int row_height = std::max(grid.height / char_grid_side, 1);
    // Cells show the plain face at row height; size, bold, italic and underline appear only in the
    // preview.
    const QFont f = face_font(state_.decoration.font, row_height, false, false, false);
    p.setFont(f);
    for (int code = 0; code < char_grid_cells; ++code) {
        const CharGridBox c = char_grid_cell(grid, code);
        // Leaves the grid lines uncovered: a cell from 20 to 30 is filled from 21 to 29.
        const QRect cell(c.left + 1, c.top + 1, c.width - 1, c.height - 1);
        if (code == state_.glyph_code) {
            p.fillRect(cell, QColor(0, 0, 255));
            p.setPen(Qt::white);
        } else {
            p.setPen(Qt::black);
        }
        // Each code is drawn as its own code point; unlike in the preview, no two bytes join into
        // a GBK character.
        p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, QString(QChar(code)));
    }
    p.restore();
}

int CCharDecorationDlg::preview_square()
{
    const float size = current_format.jianpufont.size;
    // The fraction is cut off, so 18.7 gives 18. A size below 1 would leave no visible square, so
    // 20 stands in.
    return size >= 1 ? static_cast<int>(size) : 20;
}

void CCharDecorationDlg::PaintPreview(QPainter& p, const QRect& frame)
{
    p.save();
    p.setClipRect(frame);
    p.fillRect(frame, Qt::white);
    const int a = frame.center().x(), b = frame.center().y();
    p.setPen(QPen(Qt::black, 0));
    p.drawLine(a, frame.top(), a, frame.bottom());
    p.drawLine(frame.left(), b, frame.right(), b);
    const int s = preview_square();
    // The square stands for the note, centred on the cross, so the text shows where the decoration
    // lands relative to it.
    p.fillRect(QRect(a - s / 2, b - s / 2, s, s), QColor(0, 0, 128));
    const TextDecoration& d = state_.decoration;
    const QFont f = face_font(d.font, d.size, d.bold != 0, d.italic != 0, d.underline != 0);
    p.setFont(f);
    const QFontMetrics m(f);
    const PreviewPoint at = char_preview_point(d.position, a, b, s, m.height(), d.x_offset, d.y_offset);
    // Escapes are decoded to bytes first and the bytes are then paired into characters, so a GBK
    // character may also be written as two escapes.
    const QString text = decoration_display_text(decode_decimal_escapes(d.text));
    p.setPen(Qt::black);
    // The reference point is the middle of the text's top edge: half the advance is taken off to
    // get the left edge and the ascent added to get the baseline. With at.x = 100 and an advance
    // of 30 the text starts at 85.
    p.drawText(QPoint(at.x - m.horizontalAdvance(text) / 2, at.y + m.ascent()), text);
    p.restore();
}

void CCharDecorationDlg::OnInsert()
{
    if (owner_)
        lorv::send_message(owner_->handle(), kCharDecorationInsert, 0, 0);
}

void CCharDecorationDlg::OnHotKey()
{
    CDecoHotKeyDlg dialog(this);
    // The hotkey dialog works on its own copy of the decoration, so nothing done there changes the
    // panel's state.
    apply_to_hotkey_entry(dialog.entry, state_.decoration);
    dialog.OnInitDialog();
    if (run_hotkey_dialog)
        run_hotkey_dialog(dialog);
}

void CCharDecorationDlg::OnOK()
{
    if (owner_) {
        // Only face, size, position and offsets go back to the view; the string and the style
        // flags are not kept.
        const CharDecorationDefaults d = state_.defaults();
        owner_->CharDecorationFont = d.font;
        owner_->CharDecorationSize = d.size;
        owner_->CharDecorationPosition = d.position;
        owner_->CharDecorationOffsetX = d.x_offset;
        owner_->CharDecorationOffsetY = d.y_offset;
        RequestRedraw(RedrawRequest::stored_layout);
    }
    // The panel is hidden, not destroyed, and stays reachable through the view until
    // OpenCharDecorationPanel replaces it.
    hide();
}

// ---- Decoration picker ----------------------------------------------------------------------

namespace {
constexpr int picker_width = 311, picker_height = 195;
// The mark, size, position and description rows only display the chosen entry; the constructor
// disables them.
const ControlTemplate template_107[] = {
    {static_control, K::group, 7, 7, 120, 160, "已有的装饰符号"},
    {CDecorationDlg::IDC_TREE, K::tree, 13, 19, 108, 142},
    {static_control, K::group, 134, 7, 170, 100, "属性"},
    {static_control, K::label, 140, 21, 24, 10, "标志"},
    {CDecorationDlg::IDC_MARK, K::edit, 166, 19, 70, 13},
    {CDecorationDlg::IDC_POSITION, K::combo, 244, 19, 54, 80},
    {static_control, K::label, 140, 39, 12, 10, "高"},
    {CDecorationDlg::IDC_HEIGHT, K::edit, 166, 37, 30, 13},
    {static_control, K::label, 199, 39, 12, 10, "点"},
    {static_control, K::label, 214, 39, 12, 10, "宽"},
    {CDecorationDlg::IDC_WIDTH, K::edit, 228, 37, 30, 13},
    {static_control, K::label, 261, 39, 12, 10, "点"},
    {static_control, K::label, 140, 57, 24, 10, "描述"},
    {CDecorationDlg::IDC_DESCRIPTION, K::multiline, 166, 55, 132, 46},
    {CDecorationDlg::IDC_PREVIEW, K::own, 134, 112, 170, 55},
    {CDecorationDlg::IDC_HOTKEY, K::push_button, 134, 174, 50, 14, "快捷键"},
    {CDecorationDlg::IDCANCEL_BUTTON, K::icon_button, 196, 174, 50, 14, "取消", 121},
    {CDecorationDlg::IDOK_DONE, K::icon_button, 254, 174, 50, 14, "完成", 124, control_default},
};
}   // namespace

CDecorationDlg::CDecorationDlg(QWidget* parent) : QDialog(parent)
{
    run_hotkey_dialog = [this](CDecoHotKeyDlg& d) { run_modal_hotkey(this, d); };
    setWindowTitle(QStringLiteral("装饰符号"));
    controls_ = build_dialog_controls(*this, template_107, panel_controls([this](int) {
        return new PaintFrame(this, [this](QPainter& p, const QRect& r) { PaintPreview(p, r); });
    }));
    // The tree is not filled here: the caller sets entries and selected_index after construction,
    // so that waits for showEvent.
    fill_positions(as<QComboBox>(controls_, IDC_POSITION));
    tree_ = as<QTreeWidget>(controls_, IDC_TREE);
    for (int id : {int(IDC_MARK), int(IDC_HEIGHT), int(IDC_WIDTH), int(IDC_DESCRIPTION), int(IDC_POSITION)})
        control(id)->setEnabled(false);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedTree(); });
    connect(as<QPushButton>(controls_, IDC_HOTKEY), &QPushButton::clicked, this, [this] { OnHotKey(); });
    connect(as<QPushButton>(controls_, IDOK_DONE), &QPushButton::clicked, this, &QDialog::accept);
    connect(as<QPushButton>(controls_, IDCANCEL_BUTTON), &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(dialog_rect(font(), 0, 0, picker_width, picker_height).size());
    // Index 0 means nothing is chosen yet; PaintPreview then draws only the cross.
    preview_ = decoration_preview_symbol(0);
}

QWidget* CDecorationDlg::control(int id) const { return as<QWidget>(controls_, id); }

void CDecorationDlg::showEvent(QShowEvent* e)
{
    // Filled on the first show only, so hiding and showing the dialog again keeps the user's
    // choice.
    if (!initialised_)
        OnInitDialog();
    QDialog::showEvent(e);
}

void CDecorationDlg::OnInitDialog()
{
    initialised_ = true;
    const QIcon icon = dialog_tree_icon();
    tree_->clear();
    QTreeWidgetItem* chosen = nullptr;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* item = new QTreeWidgetItem(tree_, QStringList(gbk_to_qstring(entries[i].name)));
        item->setIcon(0, icon);
        // selected_index counts from 1 while rows count from 0, so index 4 selects row 3. An index
        // that fits no row selects nothing and stays as it is.
        if (static_cast<int>(i) + 1 == selected_index)
            chosen = item;
    }
    if (chosen)
        tree_->setCurrentItem(chosen);
}

void CDecorationDlg::OnSelChangedTree()
{
    QTreeWidgetItem* item = tree_->currentItem();
    // There may be no current item, for instance after the tree is cleared.
    if (!item)
        return;
    const int i = tree_->indexOfTopLevelItem(item);
    if (i < 0 || i >= static_cast<int>(entries.size()))
        return;
    auto* mark = as<QLineEdit>(controls_, IDC_MARK);
    auto* description = as<QPlainTextEdit>(controls_, IDC_DESCRIPTION);
    auto* height = as<QLineEdit>(controls_, IDC_HEIGHT);
    auto* width = as<QLineEdit>(controls_, IDC_WIDTH);
    auto* position = as<QComboBox>(controls_, IDC_POSITION);
    // Row 0 is the entry that removes a decoration, so fixed text is shown instead of the entry's
    // own fields, and the result is index 1.
    if (i == 0) {
        mark->clear();
        description->setPlainText(QStringLiteral("delete decoration"));
        height->setText(QStringLiteral("0"));
        width->setText(QStringLiteral("0"));
        position->setCurrentIndex(0);
        selected_index = 1;
    } else {
        const UserDecoration& e = entries[static_cast<std::size_t>(i)];
        mark->setText(gbk_to_qstring(e.name));
        description->setPlainText(gbk_to_qstring(e.description));
        height->setText(QString::number(e.height));
        width->setText(QString::number(e.width));
        // Placements beyond the list's four show the list empty.
        position->setCurrentIndex(e.position >= 0 && e.position < 4 ? e.position : -1);
        selected_index = i + 1;
    }
    preview_ = decoration_preview_symbol(selected_index);
    control(IDC_PREVIEW)->update();
}

void CDecorationDlg::PaintPreview(QPainter& p, const QRect& frame)
{
    const QRect r = frame.adjusted(2, 2, -2, -2);
    p.save();
    p.fillRect(r, Qt::white);
    p.setClipRect(r);
    // The symbol is drawn in device pixels, the layer's zoom being the
    // screen's ratio, so that it has the screen's resolution.
    const lorv::DevicePixelPainting device(p);
    const float ratio = static_cast<float>(device.ratio());
    lorv::PaintDeviceContext dc(&p,
                                lorv::Rect{static_cast<int>(static_cast<float>(r.left()) * ratio),
                                           static_cast<int>(static_cast<float>(r.top()) * ratio),
                                           lorv::device_pixels(r.right() + 1, ratio),
                                           lorv::device_pixels(r.bottom() + 1, ratio)});
    {
        ViewPlacement placement;
        placement.zoom = ratio;
        // The inner block ends the guard's life before the painter's state is restored below.
        GraphicsTargetGuard target(&dc, placement);
        ps_reset_gdi_objects();
        ps_gsave();
        const float cx = static_cast<float>(r.center().x()), cy = static_cast<float>(r.center().y());
        // The drawing functions count y upwards, so the centre's y is negated.
        ps_translate(cx, -cy);
        // Four strokes from the origin form the cross. They are longer than the frame and the clip
        // cuts them off.
        for (const auto& [dx, dy] : {std::pair{1000.f, 0.f}, {-1000.f, 0.f}, {0.f, 1000.f}, {0.f, -1000.f}}) {
            ps_moveto(0, 0);
            ps_rlineto(dx, dy);
        }
        ps_moveto(0, 0);
        // Index 1 removes a decoration and 0 is no choice; neither has a symbol to draw.
        if (selected_index > 1) {
            // Drawn as the screen editor draws (user decorations only appear there).
            const OutputMode mode = output_mode;
            const int measuring = measure_only;
            output_mode = OutputMode::continuous;
            measure_only = 0;
            float top = 0;
            draw_decorations_above(0, preview_, top);
            output_mode = mode;
            measure_only = measuring;
        }
        ps_grestore();
        ps_unselect_gdi_objects();
        ps_reset_gdi_objects();
    }
    p.restore();
}

void CDecorationDlg::OnHotKey()
{
    CDecoHotKeyDlg dialog(this);
    // Only the mark's text is passed on, not a face, so this entry describes a symbol and not a
    // text decoration.
    dialog.entry.text = qstring_to_gbk(as<QLineEdit>(controls_, IDC_MARK)->text());
    if (run_hotkey_dialog)
        run_hotkey_dialog(dialog);
}

int CDecorationDlg::DoModal() { return exec(); }

// ---- The score view's side ----------------------------------------------------------------------

CCharDecorationDlg* OpenCharDecorationPanel(CNotarionView& view)
{
    // A view has at most one panel. Deleting a null pointer does nothing, so the first opening
    // needs no check, and the new panel starts from the settings held in the view.
    delete view.CharDecorationPanel;
    auto* panel = new CCharDecorationDlg(&view);
    view.CharDecorationPanel = panel;
    panel->show();
    return panel;
}

int OnCharDecorationInsert(CNotarionView& view)
{
    // Gives null both when no panel is open and when the pointer refers to some other kind of
    // object; nothing is inserted then.
    auto* panel = dynamic_cast<CCharDecorationDlg*>(view.CharDecorationPanel);
    if (!panel)
        return 0;
    const int done = ApplyTextDecoration(panel->state().decoration);
    // A new layout is requested only when the decoration was really applied.
    if (done)
        RequestRedraw(RedrawRequest::layout);
    return done;
}

int RunDecorationPicker(QWidget* parent, int initial_code)
{
    CDecorationDlg dialog(parent);
    // Both members must be set before DoModal, because the first show builds the tree from them.
    dialog.entries = decoration_picker_entries();
    dialog.selected_index = initial_code;
    if (dialog.DoModal() != QDialog::Accepted)
        return -1;
    // If the user confirms without choosing a row, this is still initial_code. Otherwise it is the
    // row plus 1, with 1 meaning removal.
    return dialog.selected_index;
}

void register_decoration_panels()
{
    constexpr int add_decoration_text = 33124;
    ScoreInputServices& services = score_input_services();
    // Services put back to empty (tests) are filled again.
    if (services.decoration_dialog)
        return;
    // CurrentScoreView is read when the dialog opens, not at registration, so the view may be
    // created or changed later.
    services.decoration_dialog = [](int initial) { return RunDecorationPicker(CurrentScoreView, initial); };
    services.commands.push_back([](int command) {
        if (command != add_decoration_text)
            return false;
        if (CurrentScoreView)
            OpenCharDecorationPanel(*CurrentScoreView);
        // The command counts as handled even when there is no view to open the panel on.
        return true;
    });
    services.updates.push_back([](int command, bool& enabled, bool&) {
        if (command != add_decoration_text)
            return false;
        // The command is offered only while a score view exists, which matches the check made when
        // it runs.
        enabled = CurrentScoreView != nullptr;
        return true;
    });
}

/*
 * Lets the user edit current_format and the render quality on four pages chosen from a tree. Each
 * page keeps its values apart from its widgets; UpdateData(true) reads the widgets into them and
 * UpdateData(false) shows them. Default, load and save work on current_format at once, while OK
 * only checks the entries and run_display_parameters applies the pages once the dialog was
 * accepted. The style values and the quality must be set before OnInitDialog, which merely shows
 * them, whereas the page and font pages fetch theirs from current_format. A refused entry is
 * remembered in last_refused so that OK can lead back to it.
 */
#include "app/dialogs/display_param_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <cstdio>

#include "app/app_prompts.h"
#include "app/file_error_text.h"
#include "notation/format_file.h"
#include "notation/format_writer.h"
#include "notation/score.h"
#include "platform/file_replace.h"
#include "platform/gbk.h"
#include "platform/numbers.h"
#include "ui/dialog_icons.h"
#include "ui/icon_button.h"
#include "ui/label_control.h"

namespace {

using K = ControlKind;

// "%g" with six significant digits, as the pages' float exchange shows.
void set_float_text(QWidget* w, float value)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(QString::fromStdString(lorv::format_general(value)));
}
void set_fixed_text(QWidget* w, double value)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(QString::fromStdString(lorv::format_fixed(value, 2)));
}
// The edit's number, or nothing when the text is not one.
std::optional<double> edit_number(QWidget* w)
{
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e)
        return std::nullopt;
    const std::string text = e->text().trimmed().toStdString();
    lorv::ParsedDouble p = lorv::parse_double_prefix(text);
    // The whole text must be a number: in "12cm" the parse stops after two characters and the
    // entry is refused. An empty text has used and size both 0, so the first test is needed to
    // catch it.
    if (p.used == 0 || p.used != text.size())
        return std::nullopt;
    return p.value;
}
// An entry the page does not take: the toolkit's wording, the edit selected
// for correction; the member keeps its value.
// The entry refused last, for OK to show its page and put the caret back.
QPointer<QWidget> last_refused;

// The result is always false, so that a page can return this call directly from UpdateData. The
// QPointer clears itself when the edit is destroyed, which lets last_refused outlive the dialog.
bool refuse_entry(QWidget* w, const QString& message)
{
    last_refused = w;
    // The message comes before the focus is set, so the caret is in the edit once the box has been
    // closed.
    app_prompts().message(message, MessageKind::warning);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setFocus();
        e->selectAll();
    }
    return false;
}
void set_check(QWidget* w, int on)
{
    if (auto* b = qobject_cast<QCheckBox*>(w))
        b->setChecked(on != 0);
}
int checked(QWidget* w)
{
    auto* b = qobject_cast<QCheckBox*>(w);
    // A control that is missing or not a check box counts as unchecked.
    return b && b->isChecked() ? 1 : 0;
}

// ---- Templates --------------------------------------------------------------

constexpr int dialog_width = 356, dialog_height = 262;
// The parameters group holds nothing itself; OnInitDialog takes its geometry as the area in which
// the four pages lie on top of one another.
const ControlTemplate template_134[] = {
    {static_control, K::group, 7, 7, 98, 226, "类别"},
    {CDisplayParamDlg::IDC_TREE, K::tree, 13, 19, 86, 148},
    {CDisplayParamDlg::IDC_LOAD, K::icon_button, 13, 172, 86, 16, "读取设置", 244},
    {CDisplayParamDlg::IDC_SAVE, K::icon_button, 13, 192, 86, 16, "保存设置", 130},
    {CDisplayParamDlg::IDC_DEFAULT, K::icon_button, 13, 212, 86, 16, "缺省设置", 244},
    {CDisplayParamDlg::IDC_PARAMS, K::group, 111, 7, 238, 226, "参数"},
    {CDisplayParamDlg::IDOK, K::icon_button, 239, 240, 50, 16, "确定", 124, control_default},
    {CDisplayParamDlg::IDCANCEL, K::icon_button, 299, 240, 50, 16, "取消", 121},
};

// Page page: two columns of label and edit.
struct PageRow {
    // Ties an edit to its member. The constructor, ShowFixed and UpdateData all walk page_rows, so
    // its order is at once the layout, two to a line, and the order of checking. The fifteen rows
    // end at the left of the eighth line; a sixteenth would land on the diagram.
    int id;
    const char* label;
    float PageValues::*value;
};
// clang-format off
const PageRow page_rows[] = {
    {1034, "页宽", &PageValues::pagewidth},          {1037, "页高", &PageValues::pageheight},
    {1040, "上边距", &PageValues::topmargin},        {1043, "左边距", &PageValues::leftmargin},
    {1047, "右边距", &PageValues::rightmargin},      {1052, "下边距", &PageValues::botmargin},
    {1056, "标题上边距", &PageValues::topspace},     {1060, "标题占位", &PageValues::titlespace},
    {1064, "附标题占位", &PageValues::subtitlespace}, {1068, "作者占位", &PageValues::composerspace},
    {1083, "首段缩进", &PageValues::indent},         {1081, "行距", &PageValues::systemsep},
    {1076, "音符占位", &PageValues::musicspace},     {1079, "歌词占位", &PageValues::vocalspace},
    {1072, "音轨间距", &PageValues::sysstaffsep},
    // clang-format on
};

struct FontRowSpec {
    const char* label;
    int preview;
    int button;
};
// In FontRow order.
// clang-format off
const FontRowSpec font_rows_spec[font_row_count] = {
    {"标题字体", 1003, 1039},     {"附标题字体", 1002, 1042}, {"作者字体", 1005, 1046},
    {"注释字体", 1008, 1050},     {"歌词字体", 997, 1054},    {"小节序号字体", 1013, 1058},
    {"小节标签字体", 1017, 1062}, {"调式节拍字体", 1023, 1070}, {"音轨标志字体", 1025, 1074},
    {"吉他符号字体", 985, 982},   {"和弦字体", 992, 1066},    {"简谱音符字体", 1021, 983},
    // clang-format on
};

// The style page reaches these controls by id: the checks and edits through style_checks and
// style_edits, the slider 1157 and the combos 1180 and 1184 by name in its code. An id changed
// here must change there too.
const ControlTemplate template_144[] = {
    {static_control, K::group, 0, 0, 224, 42, "小节"},
    {static_control, K::label, 8, 13, 56, 10, "每行小节数"},
    {1180, K::combo, 68, 11, 90, 120},
    {static_control, K::label, 8, 28, 56, 10, "小节号码风格"},
    {1184, K::combo, 68, 26, 90, 140},
    {static_control, K::group, 0, 44, 110, 30, "紧密程度"},
    {1157, K::slider, 6, 56, 84, 14},
    {static_control, K::label, 94, 58, 12, 10, "紧"},
    {static_control, K::group, 114, 44, 110, 30, "乐谱伸缩"},
    {static_control, K::label, 120, 58, 18, 10, "比例"},
    {1188, K::edit, 140, 56, 32, 12},
    {static_control, K::label, 176, 58, 44, 10, "(0.1-2.0)"},
    {static_control, K::group, 0, 76, 224, 24, "特殊控制"},
    {1078, K::check, 8, 87, 160, 10, "强制换行符无效"},
    {static_control, K::group, 0, 102, 224, 58, "吉他谱"},
    {static_control, K::label, 8, 115, 64, 10, "谱线与和弦间隔"},
    {1173, K::edit, 74, 113, 32, 12},
    {static_control, K::label, 116, 115, 64, 10, "谱线间隔"},
    {1168, K::edit, 184, 113, 32, 12},
    {static_control, K::label, 8, 130, 64, 10, "符杆长度"},
    {1174, K::edit, 74, 128, 32, 12},
    {static_control, K::label, 116, 130, 64, 10, "谱线下文本间隔"},
    {1175, K::edit, 184, 128, 32, 12},
    {1166, K::check, 8, 145, 210, 10, "扫弦、琶音记号是否显示在音符的旁边"},
    {static_control, K::group, 0, 162, 224, 54, "和弦图"},
    {1172, K::check, 8, 173, 100, 10, "显示和弦图吗"},
    {1164, K::check, 116, 173, 104, 10, "显示和弦名字吗"},
    {1165, K::check, 8, 186, 130, 10, "显示弹空弦和禁止弹记号吗"},
    {1171, K::check, 8, 199, 130, 10, "显示数字吗（否则小黑点）"},
    {static_control, K::label, 140, 187, 40, 10, "小格高度"},
    {1169, K::edit, 184, 185, 32, 12},
    {static_control, K::label, 140, 201, 40, 10, "小格宽度"},
    {1170, K::edit, 184, 199, 32, 12},
};

const ControlTemplate template_186[] = {
    {static_control, K::group, 0, 0, 224, 76, "渲染设置"},
    {1177, K::radio_first, 10, 14, 200, 12, "8位保真渲染（最佳效果）"},
    {1178, K::radio, 10, 29, 200, 12, "4位保真渲染"},
    {1179, K::radio, 10, 44, 200, 12, "2位保真渲染"},
    {1181, K::radio, 10, 59, 200, 12, "无保真渲染（一般效果）"},
    {static_control, K::label, 4, 84, 216, 30, "    根据您的电脑的性能选择合适的渲染方式，显示的效果越佳则速度越慢。"},
};
// The position in this table is the quality value, 0 for the first radio to 3 for the last. The
// ids have a gap before 1181, so the value cannot be had by subtracting the first id.
const int render_radios[] = {1177, 1178, 1179, 1181};

// Ties an edit to its style length; the member pointer also selects the permitted range in
// style_range.
struct StyleEdit {
    int id;
    float StyleValues::*value;
};
// clang-format off
const StyleEdit style_edits[] = {
    {1168, &StyleValues::tabstringsep}, {1169, &StyleValues::chordgridheight},
    {1173, &StyleValues::gchordspace},  {1170, &StyleValues::chordgridwidth},
    {1174, &StyleValues::tabstemheight}, {1175, &StyleValues::tab_btextspace},
    {1188, &StyleValues::scale},
    // clang-format on
};
struct StyleCheck {
    int id;
    int StyleValues::*value;
};
// clang-format off
const StyleCheck style_checks[] = {
    {1078, &StyleValues::continueall}, {1165, &StyleValues::showcheck}, {1164, &StyleValues::showname},
    {1166, &StyleValues::showstroke},  {1171, &StyleValues::showfinger}, {1172, &StyleValues::showpattern},
    // clang-format on
};

QString proposed_name() { return lorv::gbk_to_qstring(tune_info.t[0]); }
const QString fmt_filter = QStringLiteral("format Files (*.fmt)");

}   // namespace

QWidget* CDisplayPage::control(int id) const { return controls_.control(id); }

// ---- Page page --------------------------------------------------------------

CPageDlg::CPageDlg(QWidget* parent) : CDisplayPage(parent)
{
    std::vector<ControlTemplate> table;
    int i = 0;
    for (const PageRow& row : page_rows) {
        const int column = i % 2, line = i / 2;
        const int x = column * 112 + 6, y = line * 18 + 4;
        table.push_back({static_control, K::label, x, y + 2, 52, 10, row.label});
        table.push_back({row.id, K::edit, x + 56, y, 44, 12});
        ++i;
    }
    table.push_back({static_control, K::label, 6, 152, 80, 10, "单位：厘米"});
    table.push_back({page_diagram_id, K::own, 130, 130, 80, 76});
    // The callback makes the widget for the table's own-kind entry. It has to be a QLabel, since
    // it is fetched as one below to take the pixmap.
    controls_ =
        build_dialog_controls(*this, table, [](const ControlTemplate&, QWidget& owner) { return new QLabel(&owner); });
    auto* diagram = controls_.as<QLabel>(page_diagram_id);
    // The picture is made for the label's size, so this has to follow the building of the
    // controls.
    diagram->setPixmap(page_diagram_pixmap(diagram->size()));
}

// Two fixed decimals, where UpdateData(false) uses the general form: 2.5 cm reads "2.5" when the
// dialog opens and "2.50" after loading or resetting.
void CPageDlg::ShowFixed()
{
    for (const PageRow& row : page_rows)
        set_fixed_text(control(row.id), values.*row.value);
}

void CPageDlg::OnInitDialog()
{
    values = page_values_from_format(current_format);
    UpdateData(false);
}

bool CPageDlg::UpdateData(bool save)
{
    // Reading stops at the first refused entry. Rows before it are already stored, while it and
    // the rows after it keep their earlier values, so a false result can leave the page partly
    // updated.
    for (const PageRow& row : page_rows) {
        if (!save) {
            set_float_text(control(row.id), values.*row.value);
        } else if (auto v = edit_number(control(row.id))) {
            if (!set_page_length(values, row.value, static_cast<float>(*v))) {
                // Width and height are the lengths set_page_length can refuse, so their common
                // range fits the message whichever of them it was.
                const StyleRange r = page_size_range_cm();
                return refuse_entry(control(row.id), range_message(r.lo, r.hi));
            }
        } else {
            return refuse_entry(control(row.id), number_message());
        }
    }
    return true;
}

// ---- Font page --------------------------------------------------------------

CFontDlg::CFontDlg(QWidget* parent) : CDisplayPage(parent)
{
    std::vector<ControlTemplate> table;
    for (int r = 0; r < font_row_count; ++r) {
        const FontRowSpec& s = font_rows_spec[r];
        const int y = r * 17 + 2;
        table.push_back({static_control, K::label, 6, y + 3, 60, 10, s.label});
        table.push_back({s.preview, K::own, 68, y, 120, 15});
        table.push_back({s.button, K::push_button, 192, y + 1, 24, 13, "..."});
    }
    // Each preview is made as a CLabelControl here; ShowRow relies on that when it casts without a
    // check.
    controls_ = build_dialog_controls(*this, table, [](const ControlTemplate&, QWidget& owner) {
        auto* preview = new CLabelControl(&owner);
        preview->SetBkColor(Qt::white);
        return preview;
    });
    // The row is captured by value, so each button keeps its own index after the loop has ended.
    for (int r = 0; r < font_row_count; ++r)
        QObject::connect(controls_.as<QPushButton>(font_rows_spec[r].button), &QPushButton::clicked, this,
                         [this, r] { OnRowFont(r); });
}

void CFontDlg::OnInitDialog()
{
    rows = font_rows_from_format(current_format);
    for (int r = 0; r < font_row_count; ++r)
        ShowRow(r);
}

void CFontDlg::ShowRow(int row)
{
    auto* preview = static_cast<CLabelControl*>(control(font_rows_spec[row].preview));
    const LogFont& f = rows[row];
    // Face names are held as GBK bytes and have to be converted before Qt can use them. The
    // preview's text is the face name itself.
    const QString face = lorv::gbk_to_qstring(f.face);
    // Only a weight of exactly 700 counts as bold. The face and the style flags are set before the
    // size search below, because the trial font copies them and they affect the measured width.
    preview->SetFontName(face)
        .SetFontBold(f.weight == 700)
        .SetFontItalic(f.italic != 0)
        .SetFontUnderline(f.underline != 0)
        .SetText(face);
    // The row's size, unless its line would not fit the row: then the
    // largest size that does, so a large title face is not cut off.
    int points = f.height > 0 ? f.height : 1;
    // Tries one point less each time until both the line height and the name's width fit; a row of
    // 24 whose preview has room for 11 goes through 24, 23 and so on to 11. Size 1 is taken
    // without measuring, which ends the search for even the longest name. Only the preview
    // shrinks: rows keeps the chosen size.
    for (; points > 1; --points) {
        QFont trial = preview->label_font();
        trial.setPointSize(points);
        const QFontMetrics m(trial);
        if (m.height() <= preview->height() && m.horizontalAdvance(face) <= preview->width())
            break;
    }
    preview->SetFontSize(points);
}

void CFontDlg::ChooseFont(int row, const LogFont& chosen)
{
    // A font without a face name is ignored, so the row keeps the one it had.
    if (row < 0 || row >= font_row_count || chosen.face[0] == '\0')
        return;
    CopyLogFont(chosen, rows[row]);
    ShowRow(row);
}

void CFontDlg::OnRowFont(int row)
{
    const LogFont& f = rows[row];
    QFont initial(lorv::gbk_to_qstring(f.face));
    // The 12 is only a starting size for the font dialog when the row has none; it is not written
    // to the row unless the user accepts it there.
    initial.setPointSize(f.height > 0 ? f.height : 12);
    initial.setBold(f.weight == 700);
    initial.setItalic(f.italic != 0);
    initial.setUnderline(f.underline != 0);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, this);
    if (!ok)
        return;
    // Starts from the row's font so that fields not set below carry over. Weight is reduced to two
    // values: a row with 600 opens as not bold and, if accepted that way, comes back as 400.
    LogFont chosen = f;
    // Qt gives -1 as the point size of a font sized in pixels; the row's height is kept then.
    chosen.height = font.pointSize() > 0 ? font.pointSize() : f.height;
    chosen.weight = font.bold() ? 700 : 400;
    chosen.italic = font.italic() ? 1 : 0;
    chosen.underline = font.underline() ? 1 : 0;
    // The buffer's size is passed along because the family name can be longer than the face field
    // once it is GBK.
    lorv::gbk_copy(chosen.face, sizeof chosen.face, lorv::qstring_to_gbk(font.family()));
    ChooseFont(row, chosen);
}

// ---- Style page -------------------------------------------------------------

CStyleDlg::CStyleDlg(QWidget* parent) : CDisplayPage(parent)
{
    controls_ = build_dialog_controls(*this, template_144);
    // The combo's index is the value itself: 0 is automatic and 1 to 10 are bars per line, so the
    // items must be added in this order.
    auto* bars = static_cast<QComboBox*>(control(1180));
    bars->addItem(QStringLiteral("自动设置"));
    for (int n = 1; n <= 10; ++n)
        bars->addItem(QStringLiteral("每行%1小节").arg(n));
    // Here the index is the style plus one: item 0 stands for -1 (no numbers), item 1 for 0 (start
    // of each line), item 2 for 1 (every bar), and item 11 for 10.
    auto* numbers = static_cast<QComboBox*>(control(1184));
    for (const char* item :
         {"不显示小节号", "行首显示小节号", "显示全部小节号", "每两个显示一个", "每三个显示一个", "每四个显示一个",
          "每五个显示一个", "每六个显示一个", "每七个显示一个", "每八个显示一个", "每九个显示一个", "每十个显示一个"})
        numbers->addItem(QString::fromUtf8(item));
    static_cast<QSlider*>(control(1157))->setRange(0, 100);
    // Connected after the lists are filled, because adding the first item makes it current and
    // would already report a change. These two handlers store a choice at once, which is why
    // UpdateData(true) does not read the combos. An index of -1 means no selection and is passed
    // over.
    QObject::connect(bars, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            values.bars_per_line = i;
    });
    QObject::connect(numbers, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            values.bar_number_style = i - 1;
    });
}

// Shows what values already holds and does not read current_format; the caller has to fill values
// first.
void CStyleDlg::OnInitDialog() { UpdateData(false); }

bool CStyleDlg::UpdateData(bool save)
{
    auto* slider = static_cast<QSlider*>(control(1157));
    auto* bars = static_cast<QComboBox*>(control(1180));
    auto* numbers = static_cast<QComboBox*>(control(1184));
    if (save) {
        // Checks and the slider cannot be refused and are stored before the edits, so they are
        // kept even when an edit further down fails.
        for (const StyleCheck& c : style_checks)
            values.*c.value = checked(control(c.id));
        values.tightness = slider->value();
        for (const StyleEdit& e : style_edits) {
            const auto v = edit_number(control(e.id));
            if (!v)
                return refuse_entry(control(e.id), number_message());
            // The edits show two decimals, and what they show is what gets stored: a length of
            // 5.678 appears as 5.68 and is 5.68 after the next read, even if nobody touched it.
            if (!set_style_length(values, e.value, static_cast<float>(*v))) {
                const StyleRange r = style_range(e.value);
                return refuse_entry(control(e.id), range_message(r.lo, r.hi));
            }
        }
        return true;
    }
    for (const StyleCheck& c : style_checks)
        set_check(control(c.id), values.*c.value);
    slider->setValue(values.tightness);
    for (const StyleEdit& e : style_edits)
        set_fixed_text(control(e.id), values.*e.value);
    // Copied first because setCurrentIndex can run the handlers above, which overwrite the
    // members. With 12 bars per line the list of 11 items falls back to index 0, whose handler may
    // store 0; the copy then puts 12 back.
    const int bars_per_line = values.bars_per_line, style = values.bar_number_style;
    bars->setCurrentIndex(bars_per_line >= 0 && bars_per_line < bars->count() ? bars_per_line : 0);
    numbers->setCurrentIndex(style + 1 >= 0 && style + 1 < numbers->count() ? style + 1 : 0);
    values.bars_per_line = bars_per_line;   // a value beyond the lists is kept
    values.bar_number_style = style;
    return true;
}

// ---- Render page ------------------------------------------------------------

CRenderQualityPage::CRenderQualityPage(QWidget* parent) : CDisplayPage(parent)
{
    controls_ = build_dialog_controls(*this, template_186);
}

void CRenderQualityPage::UpdateData(bool save)
{
    // If no radio is checked, reading leaves m_quality as it was.
    for (int i = 0; i < 4; ++i) {
        auto* b = static_cast<QRadioButton*>(control(render_radios[i]));
        if (save && b->isChecked())
            m_quality = i;
        if (!save)
            b->setChecked(i == m_quality);
    }
}

// ---- The dialog -------------------------------------------------------------

CDisplayParamDlg::CDisplayParamDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("显示参数设定"));
    controls_ = build_dialog_controls(*this, template_134);
    setFixedSize(dialog_size(*this, dialog_width, dialog_height));
    tree_ = static_cast<QTreeWidget*>(control(IDC_TREE));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(false);
    // The pages are children of the dialog, which deletes them. They stay hidden until the tree
    // selects one.
    page_ = new CPageDlg(this);
    font_ = new CFontDlg(this);
    style_ = new CStyleDlg(this);
    render_ = new CRenderQualityPage(this);
    for (QWidget* p : {static_cast<QWidget*>(page_), static_cast<QWidget*>(font_), static_cast<QWidget*>(style_),
                       static_cast<QWidget*>(render_)})
        p->hide();
    // OK goes through OnOK instead of straight to accept, since a refused entry must keep the
    // dialog open.
    connect(static_cast<QPushButton*>(control(IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(control(IDCANCEL)), &QPushButton::clicked, this, &QDialog::reject);
    connect(static_cast<QPushButton*>(control(IDC_DEFAULT)), &QPushButton::clicked, this,
            [this] { OnDefaultSettings(); });
    connect(static_cast<QPushButton*>(control(IDC_LOAD)), &QPushButton::clicked, this, [this] { OnLoadSettings(); });
    connect(static_cast<QPushButton*>(control(IDC_SAVE)), &QPushButton::clicked, this, [this] { OnSaveSettings(); });
    // The page left is hidden before the new one is shown, as they share one area.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        show_page_of(before, false);
        show_page_of(now, true);
    });
    // The finished signal comes after both OK and Cancel, so the pages are read one last time in
    // either case.
    connect(this, &QDialog::finished, this, [this](int) { OnDestroy(); });
}

CDisplayParamDlg::~CDisplayParamDlg() = default;

QWidget* CDisplayParamDlg::control(int id) const { return controls_.control(id); }

void CDisplayParamDlg::OnInitDialog()
{
    static_cast<CIconButton*>(control(IDOK))->SetIcon(124);
    static_cast<CIconButton*>(control(IDCANCEL))->SetIcon(121);
    static_cast<CIconButton*>(control(IDC_SAVE))->SetIcon(130);
    static_cast<CIconButton*>(control(IDC_LOAD))->SetIcon(244);
    static_cast<CIconButton*>(control(IDC_DEFAULT))->SetIcon(244);
    const char* const names[] = {"页面设置", "字体设置", "样式设置", "渲染设置"};
    QWidget* const pages[] = {page_, font_, style_, render_};
    // The item's number is its index in the page array. show_page_of has the same array, and OnOK
    // names pages by these positions, so all three must keep one order.
    for (int i = 0; i < 4; ++i) {
        auto* item = new QTreeWidgetItem(tree_, QStringList(QString::fromUtf8(names[i])));
        item->setData(0, Qt::UserRole, i);
        item->setIcon(0, dialog_tree_icon());
    }
    // The first two calls load from current_format; the other two only show values set earlier by
    // run_display_parameters.
    page_->OnInitDialog();
    font_->OnInitDialog();
    style_->OnInitDialog();
    render_->UpdateData(false);
    QRect area = control(IDC_PARAMS)->geometry();
    // The group and the pages have the same parent, so its geometry can be used directly. The
    // larger inset at the top leaves room for the group's title.
    area.adjust(5, 12, -5, -5);
    for (QWidget* p : pages)
        p->setGeometry(area);
    // Until this is set show_page_of does nothing, so a selection change while the tree is being
    // filled cannot show a page before it has its place.
    pages_ready = 1;
}

void CDisplayParamDlg::show_page_of(QTreeWidgetItem* item, bool shown)
{
    // The item is null when there was no previous selection, as on the first choice.
    if (!pages_ready || !item)
        return;
    QWidget* const pages[] = {page_, font_, style_, render_};
    const int i = item->data(0, Qt::UserRole).toInt();
    if (i >= 0 && i < 4)
        pages[i]->setVisible(shown);
}

void CDisplayParamDlg::select_page(int index)
{
    // Setting the current item fires the tree's signal, which does the switching of pages; nothing
    // is shown or hidden here directly.
    if (index >= 0 && index < tree_->topLevelItemCount())
        tree_->setCurrentItem(tree_->topLevelItem(index));
}

// Used after current_format was replaced: it overwrites whatever the page, font and style pages
// held, including edits not yet stored. The render quality belongs to run_display_parameters'
// caller and not to the format, so it stays.
void CDisplayParamDlg::FormatToPages()
{
    page_->values = page_values_from_format(current_format);
    page_->ShowFixed();
    const int quality = render_->m_quality;
    style_->values = style_values_from_format(current_format);
    style_->UpdateData(false);
    render_->m_quality = quality;
    font_->OnInitDialog();
}

// Both results are ignored: after a refusal has been shown, the values last stored on that page
// are the ones applied.
void CDisplayParamDlg::PagesToFormat()
{
    page_->UpdateData(true);
    style_->UpdateData(true);
    apply_pages(page_->values, style_->values, font_->rows, current_format);
}

void CDisplayParamDlg::OnDefaultSettings()
{
    // Changes current_format right away, not at OK.
    set_standard_format(current_format);
    FormatToPages();
}

// Reads into current_format itself and then refreshes the pages from it, so entries typed before
// loading are replaced.
void CDisplayParamDlg::LoadFrom(const QString& path)
{
    // The same conversion as Save's: a folder named in any script is found again.
    read_format_file_native(QFile::encodeName(path).toStdString(), current_format);
    FormatToPages();
}

bool CDisplayParamDlg::SaveTo(const QString& path)
{
    // The file is written from current_format, so the pages have to be put into it first. It keeps
    // those values even if the write then fails.
    PagesToFormat();
    // Through a temporary file: a failed write leaves the old file whole.
    if (!lorv::replace_file_contents(path, format_file_text(current_format))) {
        app_prompts().message(
            QStringLiteral("error! can not save file!\n%1").arg(file_error_text(lorv::last_replace_error())),
            MessageKind::warning);
        return false;
    }
    return true;
}

QString format_file_save_path(const QString& chosen)
{
    // Only the last part of the path is searched for a dot, so one in a folder name does not
    // count: "a.b/song" becomes "a.b/song.fmt". A name with any dot, such as "song.txt", is left
    // as chosen.
    return QFileInfo(chosen).fileName().contains(QLatin1Char('.')) ? chosen : chosen + QStringLiteral(".fmt");
}

void CDisplayParamDlg::OnLoadSettings()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), proposed_name(), fmt_filter);
    if (!path.isEmpty())
        LoadFrom(path);
}

void CDisplayParamDlg::OnSaveSettings()
{
    QString path = QFileDialog::getSaveFileName(this, QString(), proposed_name(), fmt_filter);
    // An empty path means that the file dialog was cancelled.
    if (path.isEmpty())
        return;
    SaveTo(format_file_save_path(path));
}

void CDisplayParamDlg::OnOK()
{
    // Taken only at the close, a refused entry would be told after the
    // dialog had gone, and the fields after it on its page dropped unseen.
    const int refused_page = !page_->UpdateData(true) ? 0 : !style_->UpdateData(true) ? 2 : -1;
    // 0 and 2 are the tree positions of the page and style pages, and -1 means that nothing was
    // refused. The style page is not read once the page page has failed, so the user gets one
    // message at a time.
    if (refused_page < 0) {
        accept();
        return;
    }
    // The page comes forward first: refuse_entry may have set the focus while the edit's page was
    // hidden, so it is set again now that the edit can be seen.
    select_page(refused_page);
    if (auto* edit = qobject_cast<QLineEdit*>(last_refused.data())) {
        edit->setFocus();
        edit->selectAll();
    }
}

// After OK this repeats the two reads of OnOK and adds the render quality, which OnOK does not
// fetch. After Cancel the values are read as well but go nowhere, because run_display_parameters
// then returns before applying them.
void CDisplayParamDlg::OnDestroy()
{
    page_->UpdateData(true);
    style_->UpdateData(true);
    render_->UpdateData(true);
}

bool run_display_parameters(int& quality, QWidget* parent)
{
    CDisplayParamDlg dlg(parent);
    // Both assignments must come before OnInitDialog, which shows them; left out, the two pages
    // would open with their default values.
    dlg.render_page()->m_quality = quality;
    dlg.style_page()->values = style_values_from_format(current_format);
    dlg.OnInitDialog();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Called before the pages are applied, so it gets the format as it stood until then.
    print_format(current_format);
    // The dialog object still exists after exec has returned, so its pages' values can be read
    // here. On Cancel neither these values nor the quality reach the caller.
    apply_pages(dlg.page_page()->values, dlg.style_page()->values, dlg.font_page()->rows, current_format);
    quality = dlg.render_page()->m_quality;
    return true;
}

QString number_message() { return QStringLiteral("请输入一个数。"); }

QString range_message(double low, double high)
{
    // Six significant digits hide the float's error: 0.1f widened to double is 0.100000001..., yet
    // the message reads 0.1.
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的数。")
        .arg(QString::number(low, 'g', 6), QString::number(high, 'g', 6));
}

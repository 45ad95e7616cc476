/*
 * Edits a score's header texts and its track settings in modal dialogs that work on copies, so
 * cancelling leaves the caller's data unchanged. The run functions copy the data in, call
 * OnInitDialog to fill the controls, and copy the data back only after exec was accepted. The
 * score dialog reads its controls after that, in DoDataExchange, while the track dialog stores the
 * shown track in its copy just before it closes. The instrument chooser opens from the track
 * dialog and finds the program number by looking up the chosen name in the table that filled its
 * tree.
 */
#include "app/dialogs/score_settings_dlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>

#include "notation/line_writers.h"
#include "platform/gbk.h"
#include "ui/dialog_icons.h"
#include "ui/dialog_template.h"
#include "ui/icon_button.h"

// Entry f names the family of programs 8*f to 8*f+7, so entry 3 covers programs 24 to 31. The
// order is tied to the table below.
const char* const GmFamilyNames[16] = {
    "钢琴", "色彩打击乐器", "风琴",     "吉他",     "贝司",     "弦乐",     "合奏/合唱", "铜管",
    "簧管", "笛",           "合成主音", "合成音色", "合成效果", "民间乐器", "打击乐器",  "声音效果",
};

// The index is the zero-based program number. The chooser looks a program up by its text, so every
// name must be unique and differ from the family names; of two equal names only the first could be
// chosen.
const char* const GmInstrumentNames[128] = {
    "大钢琴（声学钢琴）",
    "明亮的钢琴",
    "电钢琴",
    "酒吧钢琴",
    "柔和的电钢琴",
    "加合唱效果的电钢琴",
    "羽管键琴（拨弦古钢琴）",
    "科拉维科特琴（击弦古钢琴）",
    "钢片琴",
    "钟琴",
    "八音盒",
    "颤音琴",
    "马林巴",
    "木琴",
    "管钟",
    "大扬琴",
    "击杆风琴",
    "打击式风琴",
    "摇滚风琴",
    "教堂风琴",
    "簧管风琴",
    "手风琴",
    "口琴",
    "探戈手风琴",
    "尼龙弦吉他",
    "钢弦吉他",
    "爵士电吉他",
    "清音电吉他",
    "闷音电吉他",
    "加驱动效果的电吉他",
    "加失真效果的电吉他",
    "吉他和音",
    "大贝司（声学贝司）",
    "电贝司（指弹）",
    "电贝司（拨片）",
    "无品贝司",
    "掌击Bass 1",
    "掌击Bass 2",
    "电子合成Bass 1",
    "电子合成Bass 2",
    "小提琴",
    "中提琴",
    "大提琴",
    "低音大提琴",
    "弦乐群颤音音色",
    "弦乐群拨弦音色",
    "竖琴",
    "定音鼓",
    "弦乐合奏音色1",
    "弦乐合奏音色2",
    "合成弦乐合奏音色1",
    "合成弦乐合奏音色2",
    "人声合唱“啊”",
    "人声“嘟”",
    "合成人声",
    "管弦乐敲击齐奏",
    "小号",
    "长号",
    "大号",
    "加弱音器小号",
    "法国号（圆号）",
    "铜管组（铜管乐器合奏音色）",
    "合成铜管音色1",
    "合成铜管音色2",
    "高音萨克斯风",
    "次中音萨克斯风",
    "中音萨克斯风",
    "低音萨克斯风",
    "双簧管",
    "英国管",
    "巴松（大管）",
    "单簧管（黑管）",
    "短笛",
    "长笛",
    "竖笛",
    "排箫",
    "Blown Bottle",
    "日本尺八",
    "口哨声",
    "奥卡雷那",
    "合成主音1（方波）",
    "合成主音2（锯齿波）",
    "合成主音3",
    "合成主音4",
    "合成主音5",
    "合成主音6（人声）",
    "合成主音7（平行五度）",
    "合成主音8（贝司加主音）",
    "合成音色1（新世纪）",
    "合成音色2 （温暖）",
    "合成音色3",
    "合成音色4 （合唱）",
    "合成音色5",
    "合成音色6 （金属声）",
    "合成音色7 （光环）",
    "合成音色8",
    "合成效果 1 雨声",
    "合成效果 2 音轨",
    "合成效果 3 水晶",
    "合成效果 4 大气",
    "合成效果 5 明亮",
    "合成效果 6 鬼怪",
    "合成效果 7 回声",
    "合成效果 8 科幻",
    "西塔尔（印度）",
    "班卓琴（美洲）",
    "三昧线（日本）",
    "十三弦筝（日本）",
    "卡林巴",
    "风笛",
    "民族提琴",
    "山奈",
    "叮当铃",
    "摇摆舞铃",
    "钢鼓",
    "木鱼",
    "太鼓",
    "通通鼓",
    "合成鼓",
    "铜钹",
    "吉他换把杂音",
    "呼吸声",
    "海浪声",
    "鸟鸣",
    "电话铃",
    "直升机",
    "鼓掌声",
    "枪声",
};

namespace {

using K = ControlKind;

// OK and Cancel close the dialog; the rest is each dialog's own.
DialogControls build(QDialog& dialog, std::span<const ControlTemplate> rows, int width, int height)
{
    // Every table passed in needs push buttons with ids 1 and 2, as both are connected without a
    // check.
    DialogControls controls = build_dialog_controls(dialog, rows);
    // accept is virtual, so in the track dialog this click runs CTrackDlg::accept and its store
    // step, although the connection names the base class.
    QObject::connect(controls.as<QPushButton>(1), &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(controls.as<QPushButton>(2), &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.setFixedSize(dialog_size(dialog, width, height));
    return controls;
}

// Reads either kind of text control, so callers need only an id. A widget of another kind gives an
// empty text.
QString text_of(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    return {};
}
// The counterpart of text_of: a widget that is neither kind of edit is left alone.
void set_text(QWidget* w, const std::string& gbk)
{
    const QString t = lorv::gbk_to_qstring(gbk);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->setPlainText(t);
}
// A text of an edit as one script line, cut to limit bytes.
std::string gbk_line_text(QWidget* w, std::size_t limit)
{
    // The limit counts GBK bytes, so the text is converted first and cut last: 80 bytes hold 40
    // Chinese characters. Joining the lines before the cut makes the limit apply to the text as it
    // is stored.
    return lorv::gbk_cut(one_line_text(lorv::qstring_to_gbk(text_of(w))), limit);
}

// Width and height are in the same template units as the rows; build converts them through
// dialog_size.
constexpr int score_width = 280, score_height = 214;
// clang-format off
const ControlTemplate template_2002[] = {
    {static_control, K::label, 10, 12, 44, 10, "标题"},      {CScoreParamDlg::IDC_TITLE, K::edit, 58, 10, 212, 12},
    {static_control, K::label, 10, 28, 44, 10, "附标题"},    {CScoreParamDlg::IDC_SUBTITLE, K::edit, 58, 26, 212, 12},
    {static_control, K::label, 10, 44, 44, 10, "编曲"},      {CScoreParamDlg::IDC_ARRANGER, K::edit, 58, 42, 212, 12},
    {static_control, K::label, 10, 60, 44, 10, "填词"},      {CScoreParamDlg::IDC_LYRICIST, K::edit, 58, 58, 212, 12},
    {static_control, K::label, 10, 76, 44, 10, "其他作者"},  {CScoreParamDlg::IDC_OTHER, K::edit, 58, 74, 212, 12},
    {static_control, K::label, 10, 92, 44, 10, "来源"},      {CScoreParamDlg::IDC_SOURCE, K::edit, 58, 90, 212, 12},
    {static_control, K::label, 10, 108, 44, 10, "主体节奏"}, {CScoreParamDlg::IDC_METER, K::edit, 58, 106, 60, 12},
    {static_control, K::label, 124, 108, 100, 10, "例如：4/4，6/8"},
    {static_control, K::label, 10, 124, 44, 10, "基调"},     {CScoreParamDlg::IDC_KEY, K::edit, 58, 122, 60, 12},
    {static_control, K::label, 124, 124, 100, 10, "例如：F，EDor"},
    {static_control, K::label, 10, 140, 44, 10, "备注"},     {CScoreParamDlg::IDC_REMARK, K::multiline, 58, 138, 212, 46},
    {CScoreParamDlg::IDOK, K::icon_button, 160, 192, 50, 16, "确定", CIconButton::ok_icon, control_default},
    {CScoreParamDlg::IDCANCEL, K::icon_button, 220, 192, 50, 16, "取消", CIconButton::cancel_icon},
    // clang-format on
};

constexpr int instrument_width = 200, instrument_height = 220;
const ControlTemplate template_138[] = {
    {static_control, K::label, 7, 7, 186, 10, "请选择乐器种类和乐器名："},
    {CInstrumentDlg::IDC_TREE, K::tree, 7, 20, 186, 170},
    {CInstrumentDlg::IDOK, K::icon_button, 83, 198, 50, 16, "确定", CIconButton::ok_icon, control_default},
    {CInstrumentDlg::IDCANCEL, K::icon_button, 143, 198, 50, 16, "取消", CIconButton::cancel_icon},
};

constexpr int track_width = 300, track_height = 196;
// clang-format off
const ControlTemplate template_116[] = {
    {static_control, K::group, 7, 7, 100, 160, "音轨列表"},
    {CTrackDlg::IDC_TREE, K::tree, 13, 19, 88, 142},
    {static_control, K::label, 116, 12, 50, 10, "音轨名称"}, {CTrackDlg::IDC_NAME, K::edit, 170, 10, 122, 12},
    {static_control, K::label, 116, 30, 50, 10, "备注"},     {CTrackDlg::IDC_REMARK, K::edit, 170, 28, 122, 12},
    {static_control, K::label, 116, 48, 50, 10, "音部记号"}, {CTrackDlg::IDC_CLEF, K::edit, 170, 46, 60, 12},
    {static_control, K::label, 234, 48, 60, 10, "例如：bass"},
    {static_control, K::label, 116, 66, 50, 10, "演奏乐器"}, {CTrackDlg::IDC_INSTRUMENT, K::push_button, 170, 63, 122, 16},
    {static_control, K::label, 116, 88, 50, 10, "音量"},
    {static_control, K::label, 170, 88, 10, 10, "低"},
    {CTrackDlg::IDC_VOLUME, K::slider, 182, 86, 96, 14},
    {static_control, K::label, 282, 88, 10, 10, "高"},
    {CTrackDlg::IDC_PLAY, K::check, 116, 108, 50, 10, "演奏"},
    {CTrackDlg::IDC_EDIT, K::check, 170, 108, 50, 10, "编辑"},
    {CTrackDlg::IDC_PRINT, K::check, 230, 108, 50, 10, "打印"},
    {CTrackDlg::IDC_APPLY, K::push_button, 170, 130, 122, 16, "应用到选定音轨"},
    {CTrackDlg::IDOK, K::icon_button, 180, 174, 50, 16, "确定", CIconButton::ok_icon, control_default},
    {CTrackDlg::IDCANCEL, K::icon_button, 242, 174, 50, 16, "取消", CIconButton::cancel_icon},
    // clang-format on
};

QString instrument_caption(int program)
{
    // Programs outside the name table, such as the 128 the chooser uses for "no program", get an
    // empty caption rather than an access past the end.
    return program >= 0 && program < 128 ? QString::fromUtf8(GmInstrumentNames[program]) : QString();
}

}   // namespace

// ---- Score parameters -------------------------------------------------------

CScoreParamDlg::CScoreParamDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("曲谱参数"));
    controls_ = build(*this, template_2002, score_width, score_height);
    controls_.as<QPlainTextEdit>(IDC_REMARK)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QWidget* CScoreParamDlg::control(int id) const { return controls_.control(id); }

namespace {
// Applies to each header text separately, in bytes: about 150 Chinese characters.
constexpr std::size_t score_text_limit = 300;
}

// Fills the controls from fields, so the caller sets fields first.
void CScoreParamDlg::OnInitDialog()
{
    set_text(control(IDC_TITLE), fields.title);
    set_text(control(IDC_SUBTITLE), fields.subtitle);
    // composers goes by position: 0 is the arranger, 1 the lyricist, 2 the other authors.
    // DoDataExchange has to write the same slots.
    set_text(control(IDC_ARRANGER), fields.composers[0]);
    set_text(control(IDC_LYRICIST), fields.composers[1]);
    set_text(control(IDC_OTHER), fields.composers[2]);
    set_text(control(IDC_SOURCE), fields.source);
    set_text(control(IDC_METER), fields.meter);
    set_text(control(IDC_KEY), fields.key);
    set_text(control(IDC_REMARK), fields.info);
}

// Copies one way only, from the controls into fields. It is called after the dialog was accepted,
// so fields still holds the original texts until then.
void CScoreParamDlg::DoDataExchange()
{
    // Each text is one header line: the remark's lines are joined, and a line
    // break pasted into a one-line edit goes the same way.
    auto text = [this](int id) { return gbk_line_text(control(id), score_text_limit); };
    fields.title = text(IDC_TITLE);
    fields.subtitle = text(IDC_SUBTITLE);
    fields.composers[0] = text(IDC_ARRANGER);
    fields.composers[1] = text(IDC_LYRICIST);
    fields.composers[2] = text(IDC_OTHER);
    fields.source = text(IDC_SOURCE);
    fields.meter = text(IDC_METER);
    fields.key = text(IDC_KEY);
    fields.info = text(IDC_REMARK);
}

// ---- Instrument chooser -----------------------------------------------------

CInstrumentDlg::CInstrumentDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("乐器选择"));
    controls_ = build(*this, template_138, instrument_width, instrument_height);
    tree_ = static_cast<QTreeWidget*>(control(IDC_TREE));
    tree_->setRootIsDecorated(true);   // families open to their programs
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedTree(); });
}

QWidget* CInstrumentDlg::control(int id) const { return controls_.control(id); }

void CInstrumentDlg::OnInitDialog()
{
    // Keeps OnSelChangedTree from running while the tree is filled, so the program set by the
    // caller is not overwritten.
    const QSignalBlocker quiet(tree_);
    for (int f = 0; f < 16; ++f) {
        auto* family = new QTreeWidgetItem(tree_, QStringList(QString::fromUtf8(GmFamilyNames[f])));
        // Each family takes its eight programs: f = 3 adds 24 to 31. Giving the parent to the
        // constructor inserts the item and hands its ownership to the tree.
        for (int p = 8 * f; p < 8 * f + 8; ++p)
            new QTreeWidgetItem(family, QStringList(QString::fromUtf8(GmInstrumentNames[p])));
    }
    // Nothing is preselected, so pressing OK without a choice leaves the track's instrument as it
    // was.
    tree_->setCurrentItem(nullptr);
}

// Turns the current tree item into a program number by its text: the item "长笛" gives 73. Clearing
// the current item leaves program unchanged.
void CInstrumentDlg::OnSelChangedTree()
{
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return;
    const QString name = item->text(0);
    // Stands for "no program" and remains when the item is a family, whose name is not in the
    // table. ChooseInstrument ignores it.
    program = 128;
    for (int p = 0; p < 128; ++p)
        if (name == QString::fromUtf8(GmInstrumentNames[p])) {
            program = p;
            break;
        }
}

// ---- Track settings ---------------------------------------------------------

CTrackDlg::CTrackDlg(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("音轨设置"));
    controls_ = build(*this, template_116, track_width, track_height);
    tree_ = static_cast<QTreeWidget*>(control(IDC_TREE));
    // These two checks only display their state. OnApply still reads them, which writes the loaded
    // state back as 1 or 0.
    control(IDC_EDIT)->setEnabled(false);
    control(IDC_PRINT)->setEnabled(false);
    // Must be set before a track is loaded: a Qt slider ends at 99 by default and would clamp a
    // volume of 110. Values above 127 are still clamped, and OnApply then stores the clamped
    // value.
    static_cast<QSlider*>(control(IDC_VOLUME))->setRange(0, 127);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnSelChangedTree(); });
    connect(static_cast<QPushButton*>(control(IDC_APPLY)), &QPushButton::clicked, this, [this] { OnApply(); });
    connect(static_cast<QPushButton*>(control(IDC_INSTRUMENT)), &QPushButton::clicked, this,
            [this] { OnInstrument(); });
}

QWidget* CTrackDlg::control(int id) const { return controls_.control(id); }

// Builds the list from tracks, so the caller fills tracks first. Items are added in track order
// because selected() uses an item's position as the track index.
void CTrackDlg::OnInitDialog()
{
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        // An unnamed first track is listed as "Track0". This is only the list text: the name edit
        // is filled from the empty name, so the placeholder is not stored on OK.
        const QString name =
            tracks[i].name.empty() ? QStringLiteral("Track%1").arg(i) : lorv::gbk_to_qstring(tracks[i].name);
        (new QTreeWidgetItem(tree_, QStringList(name)))->setIcon(0, dialog_tree_icon());
    }
    // Changing the current item triggers OnSelChangedTree, which fills the fields. With no tracks
    // this does nothing and the fields stay empty.
    select_track(0);
}

// Gives the index of the current track or -1. The callers test for -1 before they index tracks,
// which also covers an empty list.
int CTrackDlg::selected() const
{
    QTreeWidgetItem* item = tree_->currentItem();
    const int i = item ? tree_->indexOfTopLevelItem(item) : -1;
    return i >= 0 && i < static_cast<int>(tracks.size()) ? i : -1;
}

void CTrackDlg::select_track(int index)
{
    // An index outside the list leaves the current selection in place.
    if (index >= 0 && index < tree_->topLevelItemCount())
        tree_->setCurrentItem(tree_->topLevelItem(index));
}

// Shows the newly selected track. What the fields held for the previous one is overwritten, not
// stored.
void CTrackDlg::OnSelChangedTree()
{
    const int i = selected();
    if (i < 0)
        return;
    const TrackInfo& t = tracks[i];
    set_text(control(IDC_NAME), t.name);
    // The control pairs are not obvious from the ids: the remark edit carries short_name and the
    // print check shown_on_line. OnApply must use the same pairs.
    set_text(control(IDC_REMARK), t.short_name);
    static_cast<QSlider*>(control(IDC_VOLUME))->setValue(t.volume);
    static_cast<QCheckBox*>(control(IDC_EDIT))->setChecked(t.selected != 0);
    static_cast<QCheckBox*>(control(IDC_PLAY))->setChecked(t.play != 0);
    static_cast<QCheckBox*>(control(IDC_PRINT))->setChecked(t.shown_on_line != 0);
    static_cast<QPushButton*>(control(IDC_INSTRUMENT))->setText(instrument_caption(t.instrument));
}

// Stores the shown fields in the selected track of the dialog's copy. The instrument is not among
// them, because ChooseInstrument has already written it.
void CTrackDlg::OnApply()
{
    const int i = selected();
    if (i < 0)
        return;
    TrackInfo& t = tracks[i];
    t.selected = static_cast<QCheckBox*>(control(IDC_EDIT))->isChecked() ? 1 : 0;
    t.play = static_cast<QCheckBox*>(control(IDC_PLAY))->isChecked() ? 1 : 0;
    t.shown_on_line = static_cast<QCheckBox*>(control(IDC_PRINT))->isChecked() ? 1 : 0;
    t.volume = static_cast<QSlider*>(control(IDC_VOLUME))->value();
    // Line breaks are joined and the limits count bytes, so a longer name is shortened here
    // without a message.
    t.name = gbk_line_text(control(IDC_NAME), 80);
    t.short_name = gbk_line_text(control(IDC_REMARK), 81);
}

// Typing a name and pressing OK must not lose the name: the fields shown are
// the user's last word on that track. Tracks left without Apply keep theirs.
void CTrackDlg::accept()
{
    // Has to come before the base call, which ends exec; run_track_settings copies tracks right
    // after that.
    OnApply();
    QDialog::accept();
}

// Writes the program into the selected track at once, without waiting for Apply. It is still the
// dialog's copy, so Cancel drops it.
void CTrackDlg::ChooseInstrument(int program)
{
    const int i = selected();
    // Besides a missing selection this turns away 128, which arrives when the user accepted the
    // chooser on a family instead of a program.
    if (i < 0 || program < 0 || program >= 128)
        return;
    tracks[i].instrument = program;
    static_cast<QPushButton*>(control(IDC_INSTRUMENT))->setText(instrument_caption(program));
}

void CTrackDlg::OnInstrument()
{
    const int i = selected();
    if (i < 0)
        return;
    CInstrumentDlg chooser(this);
    // Starts from the track's present instrument, so accepting without a choice writes the same
    // number back.
    chooser.program = tracks[i].instrument;
    chooser.OnInitDialog();
    if (chooser.exec() == QDialog::Accepted)
        ChooseInstrument(chooser.program);
}

bool run_score_parameters(ScoreParamFields& fields, QWidget* parent)
{
    CScoreParamDlg dlg(parent);
    dlg.fields = fields;
    dlg.OnInitDialog();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // The controls outlive exec, so they can be read here, and only on this path. The caller's
    // fields are replaced in one assignment afterwards.
    dlg.DoDataExchange();
    fields = dlg.fields;
    return true;
}

bool run_track_settings(std::vector<TrackInfo>& tracks, QWidget* parent)
{
    CTrackDlg dlg(parent);
    dlg.tracks = tracks;
    dlg.OnInitDialog();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // No separate exchange is needed, because CTrackDlg::accept has already stored the shown
    // track. Changes applied to other tracks and chosen instruments come along in the same copy.
    tracks = dlg.tracks;
    return true;
}

/*
 * Runs a modal wizard that collects a new score's header texts and the type of its first track,
 * and returns them as one value or nothing on cancel. Pages are added first; OnInitDialog then
 * loads their members into the controls and shows page 0, so it has to run after the last AddPage
 * and before exec. From there OnOK and OnBack move through ShowPage, which makes the page being
 * left store its controls in its own members. The result is read from those members while the
 * dialog, which owns the pages, is still alive.
 */
#include "app/dialogs/new_score_wizard.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

#include "platform/device_pixels.h"
#include "platform/gbk.h"
#include "ui/dialog_template.h"
#include "ui/gradient_caption_button.h"
#include "ui/icon_button.h"

namespace {

using K = ControlKind;

constexpr int wizard_width = 320, wizard_height = 200;
constexpr int etched_line = 993;
// Template 194; the buttons' texts are set when the wizard opens.
const ControlTemplate template_194[] = {
    {CWizardDlg::IDC_PICTURE, K::own, 7, 7, 80, 160},
    {CWizardDlg::IDC_TITLE, K::own, 94, 7, 219, 14},
    {CWizardDlg::IDC_PAGE_AREA, K::own, 94, 25, 219, 140},
    {etched_line, K::own, 7, 171, 306, 2},
    {CWizardDlg::IDC_BACK, K::icon_button, 117, 178, 62, 16},
    {CWizardDlg::IDOK, K::icon_button, 184, 178, 62, 16, "", CIconButton::ok_icon, control_default},
    {CWizardDlg::IDCANCEL, K::icon_button, 251, 178, 62, 16, "", CIconButton::cancel_icon},
};

// Makes the widgets for the rows marked K::own. The etched line has no case of its own: it takes
// the default branch, and so would a new own row added without a case.
QWidget* make_wizard_control(const ControlTemplate& row, QWidget& owner)
{
    switch (row.id) {
    case CWizardDlg::IDC_PICTURE:
        return new QLabel(&owner);
    case CWizardDlg::IDC_TITLE:
        return new CGradientCaptionButton(&owner);
    case CWizardDlg::IDC_PAGE_AREA: {
        auto* area = new QFrame(&owner);
        // Stays hidden because it only marks a place: OnInitDialog reads its geometry and gives it
        // to each page.
        area->hide();
        return area;
    }
    default: {
        auto* line = new QFrame(&owner);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    }
}

struct HeaderRow {
    int id;
    const char* label;
    const char* hint;
    // A pointer to member lets one loop in UpdateData serve all the fields in both directions, so
    // a new header field needs just a row here.
    std::string CScoreHeaderPage::*text;
};
const HeaderRow header_rows[] = {
    {CScoreHeaderPage::IDC_TITLE, "标题(T:) *", "", &CScoreHeaderPage::title},
    {CScoreHeaderPage::IDC_SUBTITLE, "附标题(T:)", "", &CScoreHeaderPage::subtitle},
    {CScoreHeaderPage::IDC_ARRANGER, "编曲(C:)", "", &CScoreHeaderPage::arranger},
    {CScoreHeaderPage::IDC_LYRICIST, "填词(C:)", "", &CScoreHeaderPage::lyricist},
    {CScoreHeaderPage::IDC_OTHER, "其他作者(C:)", "", &CScoreHeaderPage::other_author},
    {CScoreHeaderPage::IDC_SOURCE, "来源(S:)", "", &CScoreHeaderPage::source},
    {CScoreHeaderPage::IDC_METER, "主体节奏(M:)", "例如：4/4，6/8", &CScoreHeaderPage::meter},
    {CScoreHeaderPage::IDC_UNIT, "单位音长(L:)", "例如1/4,1/8,1/16", &CScoreHeaderPage::unit_length},
    {CScoreHeaderPage::IDC_KEY, "基调(K:) *", "例如：C,E#,Fb", &CScoreHeaderPage::key},
};

// The left column's picture: a quiet gradient with a staff across it.
QPixmap wizard_picture(QSize size, qreal pixel_ratio)
{
    QPixmap picture = lorv::device_pixmap(size, pixel_ratio);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(0, 128, 128));
    g.setColorAt(1, QColor(128, 0, 128));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    // Five lines, 6 apart, start a third of the way down: a height of 300 puts them at 100, 106,
    // 112, 118 and 124.
    const int top = size.height() / 3;
    for (int i = 0; i < 5; ++i)
        p.drawLine(6, top + i * 6, size.width() - 6, top + i * 6);
    return picture;
}

}   // namespace

QWidget* CWizardPage::control(int id) const { return controls_.control(id); }

// ---- Wizard frame -----------------------------------------------------------

CWizardDlg::CWizardDlg(QWidget* parent) : QDialog(parent)
{
    controls_ = build_dialog_controls(*this, template_194, make_wizard_control);
    auto* picture = controls_.as<QLabel>(IDC_PICTURE);
    // The picture is painted at the label's size, so this has to come after the controls are built
    // and placed.
    picture->setPixmap(wizard_picture(picture->size(), picture->devicePixelRatioF()));
    auto* back = controls_.as<QPushButton>(IDC_BACK);
    back->setEnabled(false);
    auto* ok = controls_.as<QPushButton>(IDOK);
    setFixedSize(dialog_size(*this, wizard_width, wizard_height));
    connect(back, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(static_cast<QPushButton*>(control(IDCANCEL)), &QPushButton::clicked, this, [this] { OnCancel(); });
}

QWidget* CWizardDlg::control(int id) const { return controls_.control(id); }

void CWizardDlg::AddPage(const QString& title, CWizardPage* page, unsigned template_id)
{
    page->setParent(this);
    // A child that was hidden explicitly is not shown along with its parent, so a page appears
    // only when ShowPage calls for it.
    page->hide();
    // The three vectors run in parallel: ShowPage uses one index for the page and its title.
    pages_.push_back(page);
    titles_.push_back(title);
    template_ids_.push_back(template_id);
}

void CWizardDlg::OnInitDialog()
{
    if (!pages_.empty()) {
        const QRect area = control(IDC_PAGE_AREA)->geometry();
        for (CWizardPage* page : pages_) {
            page->setGeometry(area);
            // The controls must hold the members' values before a page is first left, because
            // leaving it copies the controls back over the members.
            page->UpdateData(false);
        }
        // current_ is still -1 here, so ShowPage skips the store-and-hide step and just shows page
        // 0.
        ShowPage(0);
    }
    setWindowTitle(caption);
    static_cast<QPushButton*>(control(IDC_BACK))->setText(QStringLiteral("<< 后退"));
    // With fewer than two pages the first page is also the last, so the button offers to finish at
    // once. OnOK and OnBack change the text later.
    static_cast<QPushButton*>(control(IDOK))
        ->setText(pages_.size() < 2 ? QStringLiteral("结束") : QStringLiteral("下一步 >>"));
    static_cast<QPushButton*>(control(IDCANCEL))->setText(QStringLiteral("取消"));
}

int CWizardDlg::ShowPage(int n)
{
    if (current_ >= 0 && current_ < static_cast<int>(pages_.size())) {
        // The page being left stores its controls first. If it refuses, nothing has been hidden
        // and current_ is unchanged, so the user stays where they were.
        if (!pages_[current_]->UpdateData(true))
            return 0;
        pages_[current_]->hide();
    }
    if (n < 0 || n >= static_cast<int>(pages_.size()))
        return 0;
    current_ = n;
    pages_[n]->show();
    auto* title = static_cast<QPushButton*>(control(IDC_TITLE));
    title->setText(titles_[n]);
    title->update();
    return 1;
}

// Moves on one page, or finishes on the last. With two pages, last is 1: the first click goes from
// 0 to 1 and relabels the button, and the second click falls through to the final store and
// accept.
void CWizardDlg::OnOK()
{
    const int last = static_cast<int>(pages_.size()) - 1;
    if (current_ < last) {
        if (ShowPage(current_ + 1) && current_ == last)
            static_cast<QPushButton*>(control(IDOK))->setText(QStringLiteral("结束"));
        // Taken from current_ rather than set to true, so a refusal on page 0 leaves the back
        // button disabled.
        control(IDC_BACK)->setEnabled(current_ > 0);
        return;
    }
    // No ShowPage call has stored the last page's controls, so they are fetched here. All pages
    // are asked again, and one refusal keeps the dialog open.
    for (CWizardPage* page : pages_)
        if (!page->UpdateData(true))
            return;
    accept();
}

void CWizardDlg::OnBack()
{
    if (current_ > 0) {
        const int last = static_cast<int>(pages_.size()) - 1;
        // Remembered because ShowPage changes current_; the button text needs to change back only
        // when the last page is left.
        const int was = current_;
        // Going back stores the page too, so its entries are there on return and it can also
        // refuse this move.
        if (ShowPage(current_ - 1) && was == last)
            static_cast<QPushButton*>(control(IDOK))->setText(QStringLiteral("下一步 >>"));
    }
    if (current_ <= 0)
        control(IDC_BACK)->setEnabled(false);
}

void CWizardDlg::OnCancel() { reject(); }

// ---- Header page ------------------------------------------------------------

CScoreHeaderPage::CScoreHeaderPage(QWidget* parent) : CWizardPage(parent)
{
    std::vector<ControlTemplate> table;
    int y = 2;
    for (const HeaderRow& row : header_rows) {
        // A row with a hint gets a 60-unit edit and the hint at 130; one without gets a 150-unit
        // edit.
        const bool hinted = row.hint[0] != '\0';
        table.push_back({static_control, K::label, 2, y + 2, 62, 10, row.label});
        table.push_back({row.id, K::edit, 66, y, hinted ? 60 : 150, 12});
        if (hinted)
            table.push_back({static_control, K::label, 130, y + 2, 88, 10, row.hint});
        // The nine rows start at 2, 15 and so on up to 106, which leaves y at 119 and puts the
        // closing note at 121, inside the page area's height of 140.
        y += 13;
    }
    table.push_back({static_control, K::label, 2, y + 2, 200, 10, "注意:加*的是必须填写的项目"});
    controls_ = build_dialog_controls(*this, table);
}

// Moves all fields one way or the other through the table. The members hold GBK bytes and the
// edits Unicode, so each direction converts.
bool CScoreHeaderPage::UpdateData(bool save)
{
    for (const HeaderRow& row : header_rows) {
        auto* edit = static_cast<QLineEdit*>(control(row.id));
        if (save)
            this->*row.text = lorv::qstring_to_gbk(edit->text());
        else
            edit->setText(lorv::gbk_to_qstring(this->*row.text));
    }
    return true;
}

// ---- First-track page -------------------------------------------------------

CFirstTrackPage::CFirstTrackPage(QWidget* parent) : CWizardPage(parent)
{
    const ControlTemplate template_193[] = {
        {static_control, K::label, 2, 6, 210, 10, "创建第一个音轨,请选择要创建的音轨类型"},
        {static_control, K::group, 2, 22, 150, 66, "音轨类型"},
        {IDC_JIANPU, K::radio_first, 14, 36, 100, 12, "简谱"},
        {IDC_STAFF, K::radio, 14, 52, 100, 12, "五线谱"},
        {IDC_TAB, K::radio, 14, 68, 100, 12, "吉他谱"},
    };
    controls_ = build_dialog_controls(*this, template_193);
}

bool CFirstTrackPage::UpdateData(bool save)
{
    // The position in this array is the value of m_type, so changing the order changes the meaning
    // of the stored track type.
    const int ids[] = {IDC_JIANPU, IDC_STAFF, IDC_TAB};
    for (int i = 0; i < 3; ++i) {
        auto* b = static_cast<QRadioButton*>(control(ids[i]));
        // If no button is checked, m_type keeps its earlier value.
        if (save && b->isChecked())
            m_type = i;
        // An m_type of 1 checks the IDC_STAFF button and clears the other two.
        if (!save)
            b->setChecked(i == m_type);
    }
    return true;
}

// Reads the members, not the controls, so both pages must have stored their controls first; OnOK
// does that before it accepts.
NewScoreFields new_score_fields(const CScoreHeaderPage& header, const CFirstTrackPage& track)
{
    NewScoreFields f;
    f.title = header.title;
    f.subtitle = header.subtitle;
    f.arranger = header.arranger;
    f.lyricist = header.lyricist;
    f.other_author = header.other_author;
    f.source = header.source;
    f.meter = header.meter;
    f.unit_length = header.unit_length;
    f.key = header.key;
    f.track_type = track.m_type;
    return f;
}

std::optional<NewScoreFields> run_new_score_wizard(QWidget* parent)
{
    CWizardDlg wizard(parent);
    wizard.caption = QStringLiteral("曲谱向导");
    // Both pages are created without a parent. AddPage makes them children of the wizard, which
    // deletes them when it goes out of scope, so they must not be deleted here.
    auto* header = new CScoreHeaderPage;
    auto* track = new CFirstTrackPage;
    wizard.AddPage(QStringLiteral("曲谱基本信息"), header, 165);
    wizard.AddPage(QStringLiteral("添加一个音轨"), track, 193);
    wizard.OnInitDialog();
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    // The value is built before the wizard is destroyed, so the page pointers are still valid.
    return new_score_fields(*header, *track);
}

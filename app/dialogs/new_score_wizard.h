#pragma once
// A step-by-step dialog hosting page widgets (template 194), and the
// new-score wizard built on it: the header page (template 165) and the
// first-track page (template 193).
#include <QDialog>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_prompts.h"
#include "ui/dialog_template.h"

class CGradientCaptionButton;
class QPushButton;

// A page of the wizard; UpdateData(true) takes its controls into its
// members and may refuse (the wizard then stays on the page).
class CWizardPage : public QWidget {
public:
    using QWidget::QWidget;
    virtual bool UpdateData(bool save) = 0;
    QWidget* control(int id) const;

protected:
    DialogControls controls_;
};

class CWizardDlg : public QDialog {
public:
    enum : int { IDOK = 1, IDCANCEL = 2, IDC_BACK = 998, IDC_TITLE = 996, IDC_PAGE_AREA = 1010, IDC_PICTURE = 1012 };
    explicit CWizardDlg(QWidget* parent = nullptr);

    QString caption = QStringLiteral("Wizard");
    // The wizard takes the page as its child; the page object keeps its values.
    void AddPage(const QString& title, CWizardPage* page, unsigned template_id);
    void OnInitDialog();
    // 1 when page n is shown, 0 when the current page refuses or n has no page.
    virtual int ShowPage(int n);
    void OnOK();
    void OnBack();
    void OnCancel();

    int current_page() const { return current_; }
    QWidget* control(int id) const;

private:
    std::vector<CWizardPage*> pages_;
    std::vector<QString> titles_;
    std::vector<unsigned> template_ids_;
    int current_ = -1;
    DialogControls controls_;
};

class CScoreHeaderPage : public CWizardPage {
public:
    enum : int {
        IDC_TITLE = 1003,
        IDC_SUBTITLE = 1018,
        IDC_ARRANGER = 999,
        IDC_LYRICIST = 1024,
        IDC_OTHER = 1026,
        IDC_SOURCE = 1030,
        IDC_METER = 1033,
        IDC_UNIT = 984,
        IDC_KEY = 1041
    };
    explicit CScoreHeaderPage(QWidget* parent = nullptr);
    // GBK texts, as typed.
    std::string title = "Title", subtitle, arranger, lyricist, other_author, source;
    std::string meter = "4/4", unit_length = "1/4", key = "C";
    bool UpdateData(bool save) override;
};

class CFirstTrackPage : public CWizardPage {
public:
    enum : int { IDC_JIANPU = 1179, IDC_STAFF = 1180, IDC_TAB = 1181 };
    explicit CFirstTrackPage(QWidget* parent = nullptr);
    int m_type = 0;   // 0 jianpu, 1 staff, 2 guitar tablature
    bool UpdateData(bool save) override;
};

NewScoreFields new_score_fields(const CScoreHeaderPage& header, const CFirstTrackPage& track);

// The wizard of a new score: its fields on "结束", nothing on Cancel.
std::optional<NewScoreFields> run_new_score_wizard(QWidget* parent = nullptr);

#pragma once
// The display-parameters dialog (template 134): a tree of four setting pages
// (page, fonts, style, render quality) over current_format, and the buttons
// that load, save and restore format files. The pages are hidden child
// widgets the dialog places in its "参数" box and shows by the tree.
#include <QDialog>
#include <QWidget>
#include <map>

#include "app/dialogs/display_pages.h"
#include "ui/dialog_template.h"

class QTreeWidget;
class QTreeWidgetItem;

// The messages of a refused entry in a page's edit.
QString number_message();                         // not a number
QString range_message(double low, double high);   // outside low..high

// A page built from its control table; controls by id.
class CDisplayPage : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* control(int id) const;

protected:
    DialogControls controls_;
};

class CPageDlg : public CDisplayPage {
public:
    explicit CPageDlg(QWidget* parent = nullptr);
    PageValues values;
    static constexpr int page_diagram_id = 140;   // the picture of the page
    void OnInitDialog();                          // values from current_format, shown
    void ShowFixed();                             // values into the edits as "%.2f"
    // save: edits into values; a text that is no number shows
    // number_message(), keeps its value and stops the exchange (false).
    // Else values into the edits.
    bool UpdateData(bool save);
};

class CFontDlg : public CDisplayPage {
public:
    explicit CFontDlg(QWidget* parent = nullptr);
    FontRows rows{};
    void OnInitDialog();   // rows from current_format
    // A font chosen for a row: an empty face changes nothing.
    void ChooseFont(int row, const LogFont& chosen);
    void OnRowFont(int row);   // the "..." button: the system font dialog
    void ShowRow(int row);     // the preview label of a row
    void UpdateData(bool) {}   // the rows are the values
};

class CStyleDlg : public CDisplayPage {
public:
    explicit CStyleDlg(QWidget* parent = nullptr);
    StyleValues values;
    void OnInitDialog();
    // save: controls into values; a length that is no number or out of its
    // range shows number_message() or range_message(), keeps its value and
    // stops the exchange (false).
    bool UpdateData(bool save);
};

class CRenderQualityPage : public CDisplayPage {
public:
    explicit CRenderQualityPage(QWidget* parent = nullptr);
    int m_quality = 0;   // 0 best (8 x 8) .. 3 none
    void UpdateData(bool save);
};

// The path Save writes for the name chosen: ".fmt" is added when the file's
// name has no extension (a dot in a folder's name does not count).
QString format_file_save_path(const QString& chosen);

class CDisplayParamDlg : public QDialog {
public:
    enum : int {
        IDOK = 1,
        IDCANCEL = 2,
        IDC_TREE = 990,
        IDC_SAVE = 1016,
        IDC_DEFAULT = 1049,
        IDC_LOAD = 1045,
        IDC_PARAMS = 1036
    };
    explicit CDisplayParamDlg(QWidget* parent = nullptr);
    ~CDisplayParamDlg() override;

    CPageDlg* page_page() const { return page_; }
    CFontDlg* font_page() const { return font_; }
    CStyleDlg* style_page() const { return style_; }
    CRenderQualityPage* render_page() const { return render_; }

    void OnInitDialog();
    void select_page(int index);   // the tree's selection, 0..3
    void FormatToPages();
    void PagesToFormat();
    void OnDefaultSettings();
    void OnLoadSettings();
    void OnSaveSettings();
    // The file parts of Load and Save; Save writes through a temporary file
    // and shows its failure message with the system's reason.
    void LoadFrom(const QString& path);
    bool SaveTo(const QString& path);
    // OK: closes only when the page and style pages take their entries;
    // otherwise the page of the refused entry stays shown with the caret in it.
    void OnOK();
    // Controls into the page members, for OK and Cancel alike.
    void OnDestroy();

    QWidget* control(int id) const;
    int pages_ready = 0;

private:
    CPageDlg* page_ = nullptr;
    CFontDlg* font_ = nullptr;
    CStyleDlg* style_ = nullptr;
    CRenderQualityPage* render_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    DialogControls controls_;
    void show_page_of(QTreeWidgetItem* item, bool shown);
};

// The dialog run for the display-parameters command: presets from
// current_format and quality, and on OK the pages applied to current_format
// and the new quality stored in quality. True on OK.
bool run_display_parameters(int& quality, QWidget* parent = nullptr);

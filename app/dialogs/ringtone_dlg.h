#pragma once
// The ring-tone generator (template 2003), the text window that shows what it
// made (template 153), the printing of such a text, and the score view's
// command that opens the generator.
#include <QDialog>
#include <map>
#include <string>

#include "midi/ringtone.h"
#include "ui/dialog_template.h"

class QPainter;
class QPrinter;
class QPlainTextEdit;

// The text window: shows the text, saves it as "*.txt" and prints it. Save
// and print use m_strText as generated; edits in the box do not reach them.
class CRingTextDlg : public QDialog {
public:
    enum : int { IDC_PRINT = 1022, IDC_SAVE = 1016, IDC_TEXT = 1019, IDOK = 1 };

    explicit CRingTextDlg(QWidget* parent = nullptr);

    std::string m_strText;   // GBK bytes, "\r\n" line ends

    // Puts the text into the box; called once m_strText is set.
    void OnInitDialog();
    // The save-file dialog, then SaveTo; a failure shows a message box.
    void OnSave();
    // Writes the text's bytes exactly; false when the file cannot be written.
    bool SaveTo(const QString& path) const;
    void OnPrint();
    // Takes the box's text back into m_strText and hides the window.
    void OnOK();

    QWidget* control(int id) const;

private:
    DialogControls controls_;
};

// The generator: what to convert, the phone model, and "开始转换".
class CRingToneDlg : public QDialog {
public:
    enum : int { IDC_WHOLE_VOICE = 1004, IDC_SELECTION = 1007, IDC_MODEL = 994, IDC_CONVERT = 1011, IDOK = 1 };

    explicit CRingToneDlg(QWidget* parent = nullptr);
    ~CRingToneDlg() override;

    void OnInitDialog();
    // Builds the text for the chosen model and opens a text window beside the
    // generator; the window opened before stays open.
    void OnConvert();

    CRingTextDlg* text_window() const { return text_window_; }
    QWidget* control(int id) const;

private:
    CRingTextDlg* text_window_ = nullptr;
    DialogControls controls_;
};

// The text for a model-list entry (0 Nokia, 1 Siemens, 2 Motorola, 3
// Ericsson; another index gives ""), of the caret row's voice (or the first
// voice when no row holds the caret) or of its selection, titled with T1.
std::string ring_tone_text(int model_index, bool whole_voice);

// Printing: the standard print dialog, then PrintRingTextOn; nothing when
// the user cancels.
void PrintRingText(const std::string& text, QWidget* parent = nullptr);
// PrintRingTextTo, telling the user when the printer refused the text.
int PrintRingTextOn(QPrinter& printer, const std::string& text);
// Draws the pages on a printer already set up, in a 10-point font over the
// whole printable area; the number of pages printed, -1 when the printer
// refused to start or to take a page. An empty text starts no document.
int PrintRingTextTo(QPrinter& printer, const std::string& text);

// Registers command 32887 with the score view's commands (idempotent).
void register_ring_tone_command();

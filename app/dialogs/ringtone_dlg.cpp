/*
 * Turns a voice of the score being edited into ring-tone text for a phone model, shows it in a
 * window, and saves or prints it. A command handler opens the generator, whose convert button
 * passes the model and range to ring_tone_text and gives the result to a new text window. The
 * voice, the selection and the title come from the shared EditState and tune_info, read at the
 * moment of conversion. The text is kept as GBK bytes and becomes a Qt string only for display and
 * drawing, since saving and pagination work on the bytes.
 */
#include "app/dialogs/ringtone_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <climits>

#include "app/app_prompts.h"
#include "editing/score_input_commands.h"
#include "engine/edit_state.h"
#include "platform/file_replace.h"
#include "platform/gbk.h"
#include "ui/dialog_template.h"

namespace {

using K = ControlKind;
constexpr int ring_tone_command = 32887;

constexpr int tone_width = 196, tone_height = 100;
const ControlTemplate template_2003[] = {
    {static_control, K::group, 7, 7, 182, 40, "转换内容"},
    {CRingToneDlg::IDC_WHOLE_VOICE, K::radio_first, 16, 20, 76, 12, "当前编辑音轨"},
    {CRingToneDlg::IDC_SELECTION, K::radio, 100, 20, 76, 12, "选中的音符"},
    {static_control, K::label, 7, 57, 40, 10, "手机型号"},
    {CRingToneDlg::IDC_MODEL, K::combo, 50, 55, 139, 80},
    {CRingToneDlg::IDC_CONVERT, K::icon_button, 40, 78, 56, 16, "开始转换"},
    {CRingToneDlg::IDOK, K::icon_button, 110, 78, 56, 16, "退出", 151, control_default},
};

// The position in this list is cast to RingFormat by ring_tone_text, so the order has to follow
// that enum.
const char* const model_entries[] = {
    "Nokia(诺基亚)3210/3310/8250",
    "Siemens(西门子)C25/C2588/3508i/3518i",
    "Motorola(摩托罗拉)V998++/V3688X/L2000i/T189",
    "Ericsson(爱立信)GH398以后所有机型",
};

constexpr int text_width = 300, text_height = 210;
const ControlTemplate template_153[] = {
    {CRingTextDlg::IDC_TEXT, K::multiline, 7, 7, 286, 172},
    {CRingTextDlg::IDC_SAVE, K::icon_button, 7, 188, 50, 16, "保存", 130},
    {CRingTextDlg::IDC_PRINT, K::icon_button, 64, 188, 50, 16, "打印", 155},
    // No default button: Enter stays in the box.
    {CRingTextDlg::IDOK, K::icon_button, 243, 188, 50, 16, "退出", 151},
};

// The copy ends at the first zero byte. It serves both as the tune's title and as the suggested
// file name.
std::string title_bytes() { return std::string(tune_info.t[0]); }

// The printer's text as Qt draws it: line ends as single breaks.
QString printable(std::string_view bytes)
{
    QString text = lorv::gbk_to_qstring(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Measuring and drawing share these flags. If they differed, lines would wrap differently on paper
// than in the pagination, and pages would overflow or end early.
constexpr int print_flags = Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextDontClip;

// Lets paginate_ring_text measure text with the painter that will draw it. It keeps only a
// reference, so the painter must outlive it and must have its font set before the first
// measurement.
class PainterMeasure : public RingTextMeasure {
public:
    explicit PainterMeasure(QPainter& painter) : painter_(painter) {}
    int wrapped_height(std::string_view bytes, int width) override
    {
        // The height is practically unlimited, so the result depends on the text and width alone;
        // half of INT_MAX leaves room for coordinate sums without overflow.
        return painter_.boundingRect(QRect(0, 0, width, INT_MAX / 2), print_flags, printable(bytes)).height();
    }

private:
    QPainter& painter_;
};

}   // namespace

// ---- Text window ------------------------------------------------------------

CRingTextDlg::CRingTextDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("铃声文本"));
    controls_ = build_dialog_controls(*this, template_153);
    setFixedSize(dialog_size(*this, text_width, text_height));
    auto* edit = controls_.as<QPlainTextEdit>(IDC_TEXT);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines scroll sideways, because wrapping them would break up the columns.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The columns of the formats line up only in a fixed pitch.
    edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(static_cast<QPushButton*>(control(IDC_SAVE)), &QPushButton::clicked, this, [this] { OnSave(); });
    connect(static_cast<QPushButton*>(control(IDC_PRINT)), &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(static_cast<QPushButton*>(control(IDOK)), &QPushButton::clicked, this, [this] { OnOK(); });
}

QWidget* CRingTextDlg::control(int id) const { return controls_.control(id); }

void CRingTextDlg::OnInitDialog()
{
    static_cast<QPlainTextEdit*>(control(IDC_TEXT))->setPlainText(printable(m_strText));
}

bool CRingTextDlg::SaveTo(const QString& path) const { return lorv::replace_file_contents(path, m_strText); }

void CRingTextDlg::OnSave()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(QStringLiteral("text Files (*.txt)"));
    dialog.selectFile(lorv::gbk_to_qstring(title_bytes()));
    // Leaves without writing when the user cancels or no file name comes back.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    if (!SaveTo(dialog.selectedFiles().front()))
        QMessageBox::warning(this, windowTitle(), QStringLiteral("error! can not save file!"), QMessageBox::Ok);
}

void CRingTextDlg::OnPrint() { PrintRingText(m_strText, this); }

void CRingTextDlg::OnOK()
{
    QString text = static_cast<QPlainTextEdit*>(control(IDC_TEXT))->toPlainText();
    // The box returns its lines separated by a single "\n", while m_strText uses "\r\n"; this
    // undoes what printable did for display.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    m_strText = lorv::qstring_to_gbk(text);
    // The window is only hidden. It stays a child of the generator, so the pointer in text_window_
    // remains valid.
    hide();
}

// ---- Generator --------------------------------------------------------------

CRingToneDlg::CRingToneDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("手机铃声输出"));
    controls_ = build_dialog_controls(*this, template_2003);
    setFixedSize(dialog_size(*this, tone_width, tone_height));
    auto* models = static_cast<QComboBox*>(control(IDC_MODEL));
    for (const char* entry : model_entries)
        models->addItem(QString::fromUtf8(entry));
    connect(static_cast<QPushButton*>(control(IDC_CONVERT)), &QPushButton::clicked, this, [this] { OnConvert(); });
    connect(static_cast<QPushButton*>(control(IDOK)), &QPushButton::clicked, this, &QDialog::accept);
    // Comes last because it selects entry 0 of the list filled above and a radio button that must
    // already exist.
    OnInitDialog();
}

// Text windows are the generator's children: the last one and any earlier
// ones the user left open go with it.
CRingToneDlg::~CRingToneDlg() = default;

QWidget* CRingToneDlg::control(int id) const { return controls_.control(id); }

void CRingToneDlg::OnInitDialog()
{
    // Only forgets the last window; it neither closes nor deletes it.
    text_window_ = nullptr;
    static_cast<QRadioButton*>(control(IDC_WHOLE_VOICE))->setChecked(true);
    static_cast<QComboBox*>(control(IDC_MODEL))->setCurrentIndex(0);
}

void CRingToneDlg::OnConvert()
{
    const int model = static_cast<QComboBox*>(control(IDC_MODEL))->currentIndex();
    const bool whole = static_cast<QRadioButton*>(control(IDC_WHOLE_VOICE))->isChecked();
    auto* window = new CRingTextDlg(this);
    // The generator itself runs modally, but Qt does not block a modal dialog's own child windows,
    // so both can be used side by side.
    window->setModal(false);
    // Has to be set before OnInitDialog, which copies it into the box once.
    window->m_strText = ring_tone_text(model, whole);
    window->OnInitDialog();
    text_window_ = window;
    const QRect frame = frameGeometry();
    // QRect::right() is the last column inside the frame: a frame at 100 with a width of 400 has
    // right() 499, so the window starts at 500.
    window->move(frame.right() + 1, frame.top());
    window->show();
}

// ---- The conversion ---------------------------------------------------------

std::string ring_tone_text(int model_index, bool whole_voice)
{
    // Checked before the cast to RingFormat below; it also catches -1, which a combo box reports
    // when nothing is chosen.
    if (model_index < 0 || model_index >= ring_format_count)
        return {};
    const int row = EditState.EditRow;
    const int voice = row >= 0 ? EditRowVoice(row) : 0;
    const std::vector<SymbolRecord> symbols = ring_voice_symbols(voice);
    // The last index lies before the first, so the range is empty. It stays that way when the
    // selection is asked for but no row holds the caret.
    RingRange range{0, -1};
    if (whole_voice)
        range = ring_range(true, static_cast<int>(symbols.size()), -1, -1, 0);
    else if (row >= 0)
        range = ring_range(false, static_cast<int>(symbols.size()), EditState.SelStart, EditState.SelEnd,
                           DisplayOffset(row));
    return build_ring_text(static_cast<RingFormat>(model_index), symbols, range.first, range.last, title_bytes());
}

// ---- Printing ---------------------------------------------------------------

int PrintRingTextTo(QPrinter& printer, const std::string& text)
{
    // Returns before the painter begins, so no print job is started.
    if (text.empty())
        return 0;
    printer.setDocName(QApplication::applicationName());
    // Set before the page's width and height are read, because both depend on this mode.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return -1;
    QFont font(QStringLiteral("MS Sans Serif"));
    // Lets Qt pick another sans-serif face where the named one is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(10);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    const QRect page(0, 0, printer.width(), printer.height());
    // Created after the font is set and on the printer's own painter, so the measured heights
    // match what is drawn at its resolution.
    PainterMeasure measure(painter);
    const std::vector<RingPage> pages = paginate_ring_text(text, page.width(), page.height(), measure);
    for (std::size_t k = 0; k < pages.size(); ++k) {
        // Beginning the painter already opened the first page, so three pages take two newPage
        // calls.
        if (k > 0 && !printer.newPage()) {
            printer.abort();
            return -1;
        }
        // start and count are offsets into the GBK bytes, so the slice is cut before the
        // conversion. In the converted string they would point elsewhere, since a Chinese
        // character takes two bytes in GBK but one QChar.
        painter.drawText(page, print_flags, printable(std::string_view(text).substr(pages[k].start, pages[k].count)));
    }
    painter.end();
    return static_cast<int>(pages.size());
}

void PrintRingText(const std::string& text, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    // The drawing code prints the whole text and reads no page range or selection, so the dialog
    // does not offer those choices.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintRingTextOn(printer, text);
}

int PrintRingTextOn(QPrinter& printer, const std::string& text)
{
    const int pages = PrintRingTextTo(printer, text);
    // Only a negative result is reported; 0, for an empty text, passes silently.
    if (pages < 0)
        app_prompts().message(QStringLiteral("打印失败:打印机没有接受这份铃声文本。"), MessageKind::warning);
    return pages;
}

// ---- The score view's command -----------------------------------------------

void register_ring_tone_command()
{
    static bool registered = false;
    ScoreInputServices& services = score_input_services();
    // A repeated call does nothing while the command list has entries. If the list was emptied
    // since, the handlers are added again.
    if (registered && !services.commands.empty())
        return;
    registered = true;
    services.commands.push_back([](int command) {
        if (command != ring_tone_command)
            return false;
        // The generator lives only for this call, so closing it also removes the text windows
        // opened from it.
        CRingToneDlg dialog(QApplication::activeWindow());
        dialog.exec();
        return true;
    });
    services.updates.push_back([](int command, bool& enabled, bool&) {
        if (command != ring_tone_command)
            return false;
        // Enabled even without a caret row, because ring_tone_text then falls back to voice 0. The
        // second flag is left untouched.
        enabled = true;
        return true;
    });
}

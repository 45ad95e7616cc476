/*
 * Lets the user fix key, meter and tempo for a MIDI import, and supplies the window-based steps
 * that run_midi_import is given. The dialog keeps its state in plain fields, and UpdateData moves
 * values between them and the controls in both directions. Options enter through set_options and
 * leave through options() once OK has passed the checks. midi_import_steps wraps this dialog, the
 * file and replace prompts and the opening of the document as callbacks.
 */
#include "app/dialogs/midi_import_dlg.h"

#include "app/app_prompts.h"
#include "app/lorv_app.h"
#include "app/lorv_doc.h"
#include "ui/dialog_template.h"
#include "ui/icon_button.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr int dialog_width = 186, dialog_height = 104;

using K = ControlKind;
const ControlTemplate template_202[] = {
    {CMidiImportDlg::IDC_KEY_CHECK, K::check, 12, 12, 44, 10, "调式K:"},
    {CMidiImportDlg::IDC_KEY, K::combo, 60, 10, 80, 120},
    {CMidiImportDlg::IDC_METER_CHECK, K::check, 12, 30, 44, 10, "节拍M:"},
    {CMidiImportDlg::IDC_METER_NUM, K::edit, 60, 28, 30, 13},
    {static_control, K::label, 94, 30, 8, 10, "/"},
    {CMidiImportDlg::IDC_METER_DEN, K::edit, 104, 28, 30, 13},
    {CMidiImportDlg::IDC_TEMPO_CHECK, K::check, 12, 48, 44, 10, "节奏Q:"},
    {CMidiImportDlg::IDC_TEMPO, K::edit, 60, 46, 40, 13},
    {static_control, K::label, 106, 48, 60, 10, "例如：120"},
    {static_control, K::label, 12, 66, 168, 10, "如果不设定，系统会根据旋律自动判断。"},
    {CMidiImportDlg::IDOK, K::icon_button, 36, 82, 50, 14, "确定", CIconButton::ok_icon, control_default},
    {CMidiImportDlg::IDCANCEL, K::icon_button, 100, 82, 50, 14, "取消", CIconButton::cancel_icon},
};

// The position in this table is the value of m_nKey and of key_index, so the order must stay. It
// runs from six sharps at 0 through C at 6, the default, to six flats at 12; two flats, for
// example, is 8.
const char* const key_entries[] = {
    "6个升号即F#", "5个升号即B",  "4个升号即E",  "3个升号即A",  "2个升号即D",  "1个升号即G",  "C",
    "1个降号即F",  "2个降号即Bb", "3个降号即Eb", "4个降号即Ab", "5个降号即Db", "6个降号即Gb",
};

}   // namespace

CMidiImportDlg::CMidiImportDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("MIDI导入设置对话框"));
    controls_ = build_dialog_controls(*this, template_202);
    // The handlers hang on clicked, which setChecked does not emit. With toggled,
    // UpdateData(false) would set them off while it is still filling the controls, and they would
    // read the boxes not yet set back into the fields.
    const std::pair<int, void (CMidiImportDlg::*)()> checks[] = {
        {IDC_KEY_CHECK, &CMidiImportDlg::OnKeyCheck},
        {IDC_METER_CHECK, &CMidiImportDlg::OnMeterCheck},
        {IDC_TEMPO_CHECK, &CMidiImportDlg::OnTempoCheck},
    };
    for (const auto& [id, handler] : checks)
        connect(controls_.as<QCheckBox>(id), &QCheckBox::clicked, this, handler);
    auto* key = controls_.as<QComboBox>(IDC_KEY);
    for (const char* entry : key_entries)
        key->addItem(QString::fromUtf8(entry));
    connect(controls_.as<QPushButton>(IDOK), &QPushButton::clicked, this, [this] { OnOK(); });
    connect(controls_.as<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(dialog_size(*this, dialog_width, dialog_height));
    // Runs after the key list is filled, because selecting an index in an empty combo box has no
    // effect.
    OnInitDialog();
}

QWidget* CMidiImportDlg::control(int id) const { return controls_.control(id); }

MidiImportOptions CMidiImportDlg::options() const
{
    // The values are matched by position, denominator before numerator. All are ints, so a swapped
    // pair would still compile.
    return {m_nKey, m_nMeterDen, m_nMeterNum, m_nTempo, m_bKey, m_bMeter, m_bTempo};
}

void CMidiImportDlg::set_options(const MidiImportOptions& o)
{
    m_nKey = o.key_index;
    m_nMeterDen = o.meter_denominator;
    m_nMeterNum = o.meter_numerator;
    m_nTempo = o.tempo;
    m_bKey = o.use_key;
    m_bMeter = o.use_meter;
    m_bTempo = o.use_tempo;
    UpdateData(false);
    OnInitDialog();
}

// With save true, reads the controls into the fields; with save false, writes the fields to the
// controls and returns true. The three numbers are checked whether or not their boxes are ticked.
bool CMidiImportDlg::UpdateData(bool save)
{
    auto* key = static_cast<QComboBox*>(control(IDC_KEY));
    struct Number {
        int id;
        int* field;
        // Both limits are accepted, so a tempo of 0 or 300 passes and 301 is refused.
        int minimum, maximum;
    } const numbers[] = {
        {IDC_METER_DEN, &m_nMeterDen, 1, 64},
        {IDC_METER_NUM, &m_nMeterNum, 1, 64},
        {IDC_TEMPO, &m_nTempo, 0, 300},
    };
    struct Check {
        int id;
        int* field;
    } const checks[] = {{IDC_KEY_CHECK, &m_bKey}, {IDC_METER_CHECK, &m_bMeter}, {IDC_TEMPO_CHECK, &m_bTempo}};
    if (!save) {
        key->setCurrentIndex(m_nKey);
        for (const Number& n : numbers)
            static_cast<QLineEdit*>(control(n.id))->setText(QString::number(*n.field));
        for (const Check& c : checks)
            static_cast<QCheckBox*>(control(c.id))->setChecked(*c.field != 0);
        return true;
    }
    // The key is stored before any number is checked, and each number as soon as it passes. A
    // refused tempo therefore leaves the new key and meter in the fields, while the check fields
    // keep their old values.
    m_nKey = key->currentIndex();
    for (const Number& n : numbers) {
        auto* edit = static_cast<QLineEdit*>(control(n.id));
        bool ok = false;
        // toInt clears ok for empty text, "12x" or "4.5", which picks the message asking for an
        // integer; "301" as tempo parses and gets the one naming the range.
        const int value = edit->text().trimmed().toInt(&ok);
        if (!ok || value < n.minimum || value > n.maximum) {
            app_prompts().message(
                ok ? QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(n.minimum).arg(n.maximum)
                   : QStringLiteral("请输入一个整数。"),
                MessageKind::warning);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        *n.field = value;
    }
    for (const Check& c : checks)
        *c.field = static_cast<QCheckBox*>(control(c.id))->isChecked() ? 1 : 0;
    return true;
}

// Each box enables its inputs; the data is taken first, as the framework's
// exchange does, so a bad number elsewhere keeps the others as they were.
void CMidiImportDlg::OnKeyCheck()
{
    // The result is ignored on purpose of the enabling below: it reads the box itself, not m_bKey,
    // so it follows the click even when a number was refused.
    UpdateData(true);
    control(IDC_KEY)->setEnabled(static_cast<QCheckBox*>(control(IDC_KEY_CHECK))->isChecked());
}

void CMidiImportDlg::OnMeterCheck()
{
    UpdateData(true);
    const bool on = static_cast<QCheckBox*>(control(IDC_METER_CHECK))->isChecked();
    control(IDC_METER_NUM)->setEnabled(on);
    control(IDC_METER_DEN)->setEnabled(on);
}

void CMidiImportDlg::OnTempoCheck()
{
    UpdateData(true);
    control(IDC_TEMPO)->setEnabled(static_cast<QCheckBox*>(control(IDC_TEMPO_CHECK))->isChecked());
}

// Takes the enabled state from the fields, since no click handler runs when the boxes are set by
// code. A change to which inputs a box governs has to be made here and in its handler.
void CMidiImportDlg::OnInitDialog()
{
    UpdateData(false);
    control(IDC_KEY)->setEnabled(m_bKey != 0);
    control(IDC_METER_NUM)->setEnabled(m_bMeter != 0);
    control(IDC_METER_DEN)->setEnabled(m_bMeter != 0);
    control(IDC_TEMPO)->setEnabled(m_bTempo != 0);
}

void CMidiImportDlg::OnOK()
{
    // After a refusal the dialog stays open, with the offending text selected for retyping.
    if (UpdateData(true))
        accept();
}

int CMidiImportDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The callbacks hold doc by reference and parent as a plain pointer, so both must outlive the
// returned steps.
MidiImportSteps midi_import_steps(CLorvDoc& doc, QWidget* parent)
{
    MidiImportSteps steps;
    steps.choose_midi_file = [parent] {
        // Gives an empty string when the user cancels.
        return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("MIDI 文件(*.mid)"));
    };
    steps.options = [parent](MidiImportOptions& options) {
        CMidiImportDlg dialog(parent);
        dialog.set_options(options);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Written only after OK, so a cancelled dialog leaves the caller's options as they were.
        options = dialog.options();
        return true;
    };
    steps.save_modified = [] {
        CLorvApp* app = CLorvApp::instance();
        // Without an application object there is nobody to ask, and the step answers true.
        return app ? app->SaveModified() : true;
    };
    steps.confirm_replace = [parent](const QString& path) {
        return QMessageBox::question(parent, QStringLiteral("Lorv"),
                                     QStringLiteral("%1 已存在。\n要替换它吗?").arg(path),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    steps.open_script = [&doc](const QString& path) {
        if (!doc.OnOpenDocument(path))
            return false;
        // The name is set only after a successful open and comes from opened_path(), not from the
        // path passed in.
        doc.SetPathName(doc.opened_path());
        return true;
    };
    steps.report_failure = [](const QString& message) {
        app_prompts().message(QStringLiteral("MIDI文件转换失败：\n%1").arg(message), MessageKind::error);
    };
    return steps;
}

// activeWindow is null when no window of the application has the focus; the dialogs then open
// without a parent.
void import_midi_file_command(CLorvDoc& doc) { run_midi_import(midi_import_steps(doc, QApplication::activeWindow())); }

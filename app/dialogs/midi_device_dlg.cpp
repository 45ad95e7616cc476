/*
 * Fills a drop-down with the MIDI outputs the system reports and hands back the position picked.
 * The caller's number goes into m_nDevice before exec, which fills the list and checks that number
 * against it. Later picks by the user update the field, and choose_midi_device copies it out only
 * on OK.
 */
#include "app/dialogs/midi_device_dlg.h"

#include "platform/gbk.h"
#include "platform/midi_out.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/icon_button.h"

#include <QComboBox>
#include <QLabel>

namespace {

constexpr int dialog_width = 186, dialog_height = 62;

using K = ControlKind;
const ControlTemplate template_172[] = {
    {CMidiDeviceDlg::IDC_DEVICE, K::combo, 10, 10, 166, 80},
    {CMidiDeviceDlg::IDOK, K::icon_button, 36, 38, 50, 14, "确定", CIconButton::ok_icon, control_default},
    {CMidiDeviceDlg::IDCANCEL, K::icon_button, 100, 38, 50, 14, "取消", CIconButton::cancel_icon},
};

}   // namespace

CMidiDeviceDlg::CMidiDeviceDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("MIDI端口设置"));
    const DialogControls controls = build_dialog_controls(*this, template_172);
    list_ = controls.as<QComboBox>(IDC_DEVICE);
    ok_ = controls.as<CIconButton>(IDOK);
    cancel_ = controls.as<CIconButton>(IDCANCEL);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Between the list and the buttons; shown only for a preset that is gone.
    stale_note_ = new QLabel(this);
    // In template units, the note spans 25 to 35 down, clear of the buttons at 38.
    stale_note_->setGeometry(dialog_rect(font(), 10, 25, 166, 10));
    stale_note_->hide();
    // activated fires only for a user's pick, so the setCurrentIndex in OnInitDialog does not come
    // back through this handler.
    connect(list_, &QComboBox::activated, this, [this] { OnSelChangeDevice(); });
    setFixedSize(dialog_size(*this, dialog_width, dialog_height));
}

void CMidiDeviceDlg::OnInitDialog()
{
    ok_->SetIcon(CIconButton::ok_icon);
    cancel_->SetIcon(CIconButton::cancel_icon);
    ok_->PreSubclassWindow();
    cancel_->PreSubclassWindow();
    list_->clear();
    // List position = device number.
    const unsigned count = lorv::midi_out_num_devs();
    for (unsigned i = 0; i < count; ++i) {
        lorv::MidiOutCaps caps;
        if (lorv::midi_out_get_dev_caps(i, caps) != lorv::kMidiOk)
            caps.product_name.clear();
        // A device whose query fails still gets an entry, with an empty name. Skipping it would
        // shift the later ones: if device 1 of 3 fails, device 2 must still sit at position 2.
        list_->addItem(lorv::gbk_to_qstring(caps.product_name));
    }
    stale_note_->hide();
    if (list_->count() == 0)
        return;
    // With two devices, a preset of 5 shows 5 in the note and then becomes 0; the text has to be
    // built before the reset.
    if (m_nDevice < 0 || m_nDevice >= list_->count()) {
        // Show and return the same device.
        stale_note_->setText(QStringLiteral("端口 %1 已不存在，已选第一个端口。").arg(m_nDevice));
        stale_note_->show();
        m_nDevice = 0;
    }
    list_->setCurrentIndex(m_nDevice);
}

void CMidiDeviceDlg::OnSelChangeDevice()
{
    // currentIndex is -1 when nothing is selected, and that must not replace the device number.
    if (list_->currentIndex() >= 0)
        m_nDevice = list_->currentIndex();
}

QWidget* CMidiDeviceDlg::control(int id) const
{
    switch (id) {
    case IDC_DEVICE:
        return list_;
    case IDC_STALE_NOTE:
        return stale_note_;
    case IDOK:
        return ok_;
    case IDCANCEL:
        return cancel_;
    default:
        return nullptr;
    }
}

int CMidiDeviceDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

bool choose_midi_device(QWidget* parent, int& device)
{
    CMidiDeviceDlg dialog(parent);
    dialog.m_nDevice = device;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    device = dialog.m_nDevice;
    return true;
}

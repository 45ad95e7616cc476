#include "app/dialogs/midi_device_dlg.h"

#include "platform/gbk.h"
#include "platform/midi_out.h"
#include "ui/dialog_units.h"
#include "ui/icon_button.h"

#include <QComboBox>
#include <QLabel>
#include <QFontMetrics>

namespace {

enum class Kind { combo, ok_button, cancel_button };

// One control of the template: id, kind, rectangle in dialog units, text.
struct ControlSpec {
    int id;
    Kind kind;
    int x, y, w, h;
    const char* text;
};

constexpr int dialog_width = 186, dialog_height = 62;

const ControlSpec template_172[] = {
    {CMidiDeviceDlg::IDC_DEVICE, Kind::combo, 10, 10, 166, 80, ""},
    {CMidiDeviceDlg::IDOK, Kind::ok_button, 36, 38, 50, 14, "确定"},
    {CMidiDeviceDlg::IDCANCEL, Kind::cancel_button, 100, 38, 50, 14, "取消"},
};

// Dialog units from the dialog font: a quarter of the average character
// width across, an eighth of the height down.

}  // namespace

CMidiDeviceDlg::CMidiDeviceDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("MIDI端口设置"));
    const QFontMetrics metrics(font());
    for (const ControlSpec& c : template_172) {
        const QString text = QString::fromUtf8(c.text);
        const QRect r = dialog_rect(metrics, c.x, c.y, c.w, c.h);
        switch (c.kind) {
        case Kind::combo:
            list_ = new QComboBox(this);
            list_->setGeometry(r.x(), r.y(), r.width(), dialog_rect(metrics, 0, 0, 0, 13).height());
            break;
        case Kind::ok_button:
            ok_ = new CIconButton(text, this);
            ok_->setGeometry(r);
            ok_->setDefault(true);
            connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
            break;
        case Kind::cancel_button:
            cancel_ = new CIconButton(text, this);
            cancel_->setGeometry(r);
            connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
            break;
        }
    }
    // Between the list and the buttons; shown only for a preset that is gone.
    stale_note_ = new QLabel(this);
    stale_note_->setGeometry(dialog_rect(metrics, 10, 25, 166, 10));
    stale_note_->hide();
    connect(list_, &QComboBox::activated, this, [this] { OnSelChangeDevice(); });
    setFixedSize(dialog_rect(metrics, 0, 0, dialog_width, dialog_height).size());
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
        list_->addItem(lorv::gbk_to_qstring(caps.product_name));
    }
    stale_note_->hide();
    if (list_->count() == 0)
        return;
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
    if (list_->currentIndex() >= 0)
        m_nDevice = list_->currentIndex();
}

QWidget* CMidiDeviceDlg::control(int id) const
{
    switch (id) {
    case IDC_DEVICE: return list_;
    case IDC_STALE_NOTE: return stale_note_;
    case IDOK: return ok_;
    case IDCANCEL: return cancel_;
    default: return nullptr;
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

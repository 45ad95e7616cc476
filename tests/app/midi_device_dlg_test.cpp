/*
 * Runs the MIDI device chooser against a recording output system that reports a chosen number of
 * devices, so the results do not depend on the machine's hardware. One test calls OnInitDialog
 * itself and reads the combo box and m_nDevice without showing the dialog. The other two go
 * through choose_midi_device, which blocks in a modal loop; a zero-delay timer queued beforehand
 * finds the dialog as the active modal widget, checks it and closes it. The fake system has to be
 * installed before a dialog asks for devices.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "app/dialogs/midi_device_dlg.h"
#include "platform/gbk.h"
#include "platform/midi_out_recording.h"
#include "platform/oneshot_timer.h"

namespace {

QStringList items(const CMidiDeviceDlg& dialog)
{
    auto* list = static_cast<QComboBox*>(dialog.control(CMidiDeviceDlg::IDC_DEVICE));
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

TEST(MidiDeviceDlg, ListsTheDevicesByNumberAndOpensOnThePreset)
{
    lorv::VirtualClock clock;
    // The preset is 1 throughout: with no device nothing is selected (-1), with one device it is
    // out of range and falls to 0, with three it is kept.
    for (unsigned devices : {0u, 1u, 3u}) {
        SCOPED_TRACE(devices);
        lorv::RecordingMidiOutSystem system(clock, devices);
        lorv::ScopedMidiOutSystem installed(system);
        QStringList expected;
        for (unsigned i = 0; i < lorv::midi_out_num_devs(); ++i) {
            lorv::MidiOutCaps caps;
            ASSERT_EQ(lorv::midi_out_get_dev_caps(i, caps), lorv::kMidiOk);
            expected << lorv::gbk_to_qstring(caps.product_name);
        }
        CMidiDeviceDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("MIDI端口设置"));
        dialog.m_nDevice = 1;
        dialog.OnInitDialog();
        EXPECT_EQ(items(dialog), expected);
        auto* list = static_cast<QComboBox*>(dialog.control(CMidiDeviceDlg::IDC_DEVICE));
        EXPECT_EQ(list->currentIndex(), devices > 1 ? 1 : devices == 1 ? 0 : -1);
        // What is shown is what OK returns; with no device the preset stays.
        EXPECT_EQ(dialog.m_nDevice, devices == 1 ? 0 : 1);
        if (devices == 3) {
            list->setCurrentIndex(2);
            // The handler is called directly, so the check does not rely on the combo box's signal
            // being connected.
            dialog.OnSelChangeDevice();
            EXPECT_EQ(dialog.m_nDevice, 2);
        }
    }
}

// A saved port that has gone (index 7, one device left): the list shows the
// first device, says why, and OK returns that device rather than 7.
TEST(MidiDeviceDlg, AStalePresetSelectsTheFirstDeviceAndSaysSo)
{
    lorv::VirtualClock clock;
    lorv::RecordingMidiOutSystem system(clock, 1);
    lorv::ScopedMidiOutSystem installed(system);
    for (int preset : {7, -1, 0}) {
        SCOPED_TRACE(preset);
        const bool stale = preset != 0;
        // This must be queued before choose_midi_device, which does not return until the dialog
        // closes.
        QTimer::singleShot(0, [stale] {
            auto* dialog = dynamic_cast<CMidiDeviceDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = static_cast<QComboBox*>(dialog->control(CMidiDeviceDlg::IDC_DEVICE));
            EXPECT_EQ(list->currentIndex(), 0);
            auto* note = static_cast<QLabel*>(dialog->control(CMidiDeviceDlg::IDC_STALE_NOTE));
            // A child widget counts as visible only while its window is shown, so this has to be
            // checked inside the modal loop.
            EXPECT_EQ(note->isVisible(), stale);
            if (stale) {
                EXPECT_TRUE(note->text().contains(QStringLiteral("已不存在"))) << note->text().toStdString();
            }
            dialog->accept();
        });
        int device = preset;
        EXPECT_TRUE(choose_midi_device(nullptr, device));
        EXPECT_EQ(device, 0);
    }
}

TEST(MidiDeviceDlg, OkReturnsTheIndexAndCancelKeepsIt)
{
    lorv::VirtualClock clock;
    lorv::RecordingMidiOutSystem system(clock, 2);
    lorv::ScopedMidiOutSystem installed(system);
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        QTimer::singleShot(0, [ok] {
            auto* dialog = dynamic_cast<CMidiDeviceDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* list = static_cast<QComboBox*>(dialog->control(CMidiDeviceDlg::IDC_DEVICE));
            EXPECT_EQ(list->currentIndex(), 1);
            if (ok) {
                dialog->accept();
                return;
            }
            // The selection moves to 0 and the handler runs before the cancel, so the caller's 1
            // survives only if the dialog's choice is copied back on OK alone.
            list->setCurrentIndex(0);
            dialog->OnSelChangeDevice();
            dialog->reject();
        });
        int device = 1;
        EXPECT_EQ(choose_midi_device(nullptr, device), ok);
        EXPECT_EQ(device, 1);
    }
}

}   // namespace

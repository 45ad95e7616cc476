// The host view: user data files over its lifetime, tab switches as view
// modes, recovery, forwarded scroll and mouse messages, printing.
#include "app/lorv_doc.h"
#include "app/lorv_view.h"
#include "app/script_view.h"
#include "app/sheet_tab_bar.h"
#include "app/view_messages.h"
#include "app_test_support.h"
#include "chords/dictionary.h"
#include "chords/user_library.h"
#include "notation/user_decorations.h"
#include "platform/console.h"
#include "platform/device_context.h"
#include "platform/gbk.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTest>
#include <stdexcept>

namespace {

// One recorded message. The defaulted comparison covers all three values, so comparing whole
// vectors checks content, number and order together.
struct Message {
    unsigned msg;
    lorv::MessageWParam w;
    lorv::MessageLParam l;
    bool operator==(const Message&) const = default;
};

// Keeps messages in the order they arrive and answers none of them, so what a test sees afterwards
// was done by the sender alone.
class Recorder : public lorv::MessageTarget {
public:
    void OnMessage(unsigned msg, lorv::MessageWParam w, lorv::MessageLParam l) override
    {
        messages.push_back({msg, w, l});
    }
    std::vector<Message> messages;
};

// A score view that records what reaches it.
class RecordingSheet : public QWidget, public Recorder {
public:
    using QWidget::QWidget;
};

// Views are built by the tests themselves and end before the fixture's members do. They need that
// order, because they hold pointers to the document's buffer and to the recording frame.
class LorvViewTest : public AppFolders {
protected:
    // The base class comes first because the data files are copied into its home folder. They must
    // be there before a view is constructed, since construction loads them.
    void SetUp() override
    {
        AppFolders::SetUp();
        lorv::seed_data_files(LORV_TEST_DATA "/../../resources/data/", lorv::qstring_to_gbk(home.path() + "/"));
        doc.OnNewDocument();
    }
    // Builds the view's link to the document. It holds a raw buffer pointer and lambdas that use
    // this fixture, so a view made from it must not outlive the test.
    LorvViewDocument seam()
    {
        LorvViewDocument d;
        d.buffer = &doc.GetTextBuffer();
        // Records the path instead of opening it and reports success.
        d.open_recovered = [this](const std::string& path) {
            recovered.push_back(path);
            return true;
        };
        // Reads and clears the flag in one step, so a second request gets false.
        d.take_recovery_flag = [this] { return std::exchange(recovery_flag, false); };
        return d;
    }
    // Leaves OnInitialUpdate to the caller. That call already sends a mode request, so the frame
    // is attached here beforehand. With no factory given, the view supplies its own screen-edit
    // view.
    std::unique_ptr<CLorvView> make_view(CLorvView::ViewFactory screen = {})
    {
        auto view = std::make_unique<CLorvView>(seam());
        view->resize(640, 480);
        view->CreateClient(std::move(screen));
        view->set_main_frame(frame.handle());
        return view;
    }

    CLorvDoc doc;
    Recorder frame;
    bool recovery_flag = false;
    std::vector<std::string> recovered;
};

TEST_F(LorvViewTest, LoadsTheUserFilesAndSavesThemAtTheEnd)
{
    // The exit code starts at 1 so that the 0 found after the view has ended must have been
    // written by the view.
    lorv::write_profile_int("REGSECTION", "EXITCODE", 1);
    // Library and hotkeys are emptied first, so whatever is found after construction was loaded
    // from the files.
    ClearUserChordLibrary();
    hotkey_count = 0;
    std::string library_text;
    {
        // Declared before the view and therefore destroyed after it, so output from the view's end
        // is captured as well.
        lorv::ConsoleCapture console;
        CLorvView view(seam());
        EXPECT_EQ(console.text(), "") << "the view's construction prints no trace";
        EXPECT_GT(ChordDictionarySize(), 0);
        ASSERT_FALSE(UserChordLibrary.empty());
        EXPECT_STREQ(UserChordLibrary[0].name, "Cadd9/E");
        ASSERT_GT(hotkey_count, 0);
        EXPECT_EQ(hotkey_table[0].key, "Ctrl+Alt + B");
        // Changes made during the run are what the end saves.
        ChordShape extra = UserChordLibrary[0];
        lorv::gbk_copy(extra.name, sizeof extra.name, "Zz7");
        AppendUserChord(extra);
        // Taken after the new chord is added and while the library is still filled, because the
        // end of the view empties it. The saved file must match this text byte for byte.
        library_text = UserChordLibraryText();
        hotkey_table[0].text = "!fermata!";
    }
    EXPECT_EQ(lorv::profile_int("REGSECTION", "EXITCODE", -1), 0);
    // The end of the view clears the chord library and the dictionary as well as saving, so
    // neither outlives it.
    EXPECT_TRUE(UserChordLibrary.empty());
    EXPECT_EQ(ChordDictionarySize(), 0);
    EXPECT_EQ(read_bytes(in_home("UserLib.dat")), library_text);
    // With the count at zero, the entry checked below has to come from disk and not from the table
    // still in memory.
    hotkey_count = 0;
    load_hotkeys();
    ASSERT_GT(hotkey_count, 0);
    EXPECT_EQ(hotkey_table[0].text, "!fermata!");
    // Written through temporary files that are gone again.
    QStringList left = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    // Removing a name that is absent does nothing, so this part looks for surplus files and does
    // not prove that these four exist.
    left.removeAll("UserLib.dat");
    left.removeAll("default.acc");
    left.removeAll("default.dec");
    left.removeAll("key.def");
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    // The view's end emptied the dictionary. It is filled again for tests that run later in the
    // same process.
    FillChordDictionary();
}

TEST_F(LorvViewTest, TabSwitchesBecomeViewModeRequests)
{
    auto view = make_view();
    // The captions are more than labels: the mode requested on a tab switch is chosen by caption,
    // as the renamed tab at the end shows.
    EXPECT_EQ(view->script_view()->windowTitle(), QStringLiteral("脚本编辑"));
    EXPECT_EQ(view->screen_edit_view()->windowTitle(), QStringLiteral("屏幕编辑"));
    EXPECT_EQ(view->page_view()->windowTitle(), QStringLiteral("页面视图"));
    EXPECT_EQ(view->sheet_tab_bar()->siblings(),
              (std::vector<QWidget*>{view->script_view(), view->screen_edit_view(), view->page_view()}));

    // The initial update itself asks for mode 1, before any tab has been clicked.
    view->OnInitialUpdate();
    EXPECT_FALSE(view->script_view()->isHidden());
    EXPECT_FALSE(view->GetSharedScrollBar()->isHidden());
    struct Step {
        QWidget* tab;
        int mode;
    } steps[] = {{view->page_view(), 3}, {view->screen_edit_view(), 2}, {view->script_view(), 1}};
    EXPECT_EQ(frame.messages, (std::vector<Message>{{kSwitchViewModeMessage, 1, 0}}));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        // Cleared for each step, so one activation has to send exactly one message.
        frame.messages.clear();
        view->sheet_tab_bar()->ActivateTab(s.tab);
        EXPECT_EQ(frame.messages, (std::vector<Message>{{kSwitchViewModeMessage, static_cast<unsigned>(s.mode), 0}}));
        // The frame here only records and never answers, so the view must have noted the new mode
        // on its own.
        EXPECT_EQ(view->current_view_mode(), s.mode);
    }
    // A tab of any other caption asks for mode 0.
    view->page_view()->setWindowTitle(QStringLiteral("Other"));
    frame.messages.clear();
    // The script tab was activated last, so this is a real switch and not a repeat of the current
    // tab.
    view->sheet_tab_bar()->ActivateTab(view->page_view());
    EXPECT_EQ(frame.messages, (std::vector<Message>{{kSwitchViewModeMessage, 0, 0}}));
}

TEST_F(LorvViewTest, RecoveryOpensTheAutosaveCopyOnce)
{
    auto view = make_view();
    view->OnInitialUpdate();
    EXPECT_TRUE(recovered.empty());

    // The flag goes up only after the first view was updated, so a second view is needed to act on
    // it.
    recovery_flag = true;
    auto second = make_view();
    second->OnInitialUpdate();
    // The first update took the flag and thereby cleared it. The repeated update must not open the
    // copy again, which would leave two paths in recovered.
    second->OnInitialUpdate();
    EXPECT_EQ(recovered, (std::vector<std::string>{lorv::qstring_to_gbk(home.path()) + "/autosave.vqx"}));
    EXPECT_FALSE(recovery_flag);
}

TEST_F(LorvViewTest, SharedScrollBarScrollsTheShownView)
{
    RecordingSheet* screen = nullptr;
    // The factory runs inside CreateClient and hands the widget to its parent, which deletes it.
    // The pointer kept here is only for looking at what arrived.
    auto view = make_view([&](QWidget* parent) { return screen = new RecordingSheet(parent); });
    ASSERT_TRUE(screen);
    // A line of 400 characters is wider than the 640 pixel view, so there is something to scroll.
    ASSERT_TRUE(doc.GetTextBuffer().LoadFromText(std::string(400, 'x')));
    view->OnInitialUpdate();
    QScrollBar* bar = view->GetSharedScrollBar();
    // The last position lets the view reach one character past the line end. With 80 characters
    // visible, for example, the maximum would be 401 - 80 = 321.
    EXPECT_EQ(bar->maximum(), 401 - view->script_view()->GetScreenChars());
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(view->script_view()->GetOffsetChar(), 2);
    EXPECT_EQ(bar->value(), 2);

    // In screen-edit mode the bar's messages go to the score view, and the
    // script view leaves the bar alone.
    view->sheet_tab_bar()->ActivateTab(screen);
    // A range the script view would not choose itself, so a change made by that view would show in
    // the maximum.
    bar->setRange(0, 9);
    bar->setValue(4);
    // Scrolling the hidden script view must still move its own offset, but not the shared bar.
    view->script_view()->ScrollToChar(30);
    EXPECT_EQ(bar->maximum(), 9);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_EQ(screen->messages.size(), 1u);
    // One step from 4 gives position 5, sent together with the scroll code. The last value is the
    // bar's address, which tells the receiver who sent the message.
    EXPECT_EQ(screen->messages[0],
              (Message{kWmHScroll, make_scroll_wparam(5, scroll_code::line_right),
                       reinterpret_cast<lorv::MessageLParam>(bar)}));
    // The offset stays at the 30 set above, so the step on the bar did not reach the script view.
    EXPECT_EQ(view->script_view()->GetOffsetChar(), 30);
}

TEST_F(LorvViewTest, MouseMessagesGoOnToTheMainFrame)
{
    auto view = make_view();
    // The flags follow the buttons still held, not the one that changed. A move has no changed
    // button but reports left as held, and a release reports shift alone.
    struct Case {
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        unsigned msg;
        unsigned flags;
    } cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, kWmLButtonDown,
         mouse_flag::left | mouse_flag::shift},
        {QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, kWmMouseMove, mouse_flag::left | mouse_flag::shift},
        {QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, kWmLButtonUp, mouse_flag::shift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        frame.messages.clear();
        QMouseEvent event(c.type, QPointF(12, 34), QPointF(12, 34), c.button, c.buttons, Qt::ShiftModifier);
        // sendEvent delivers before it returns, so the recorded messages can be compared at once.
        QApplication::sendEvent(view.get(), &event);
        EXPECT_EQ(frame.messages, (std::vector<Message>{{c.msg, c.flags, make_point_lparam(12, 34)}}));
    }
}

TEST_F(LorvViewTest, PrintingDrawsThePagesAndKeepsTheZoom)
{
    ASSERT_TRUE(doc.GetTextBuffer().LoadFromText("X:1\r\nT:Print\r\nM:4/4\r\nL:1/4\r\nK:C\r\nCDEF|GABc|\r\n"));
    auto view = make_view();
    // A zoom other than the printing one, so the check afterwards can tell whether it was put
    // back.
    view->shared_zoom() = 0.5f;
    QPrinter printer(QPrinter::HighResolution);
    // PDF output needs no installed printer, so this part runs on any machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(in_home("out.pdf"));
    EXPECT_EQ(view->PrintDocument(printer), 1);
    const std::string pdf = read_bytes(in_home("out.pdf"));
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(view->shared_zoom(), 0.5f);
    // With this variable set, a copy of the PDF is kept for viewing. The test result does not
    // depend on it.
    if (const QByteArray out = qgetenv("LORV_PRINT_PDF"); !out.isEmpty())
        QFile::copy(in_home("out.pdf"), QString::fromLocal8Bit(out));

    // The score's page holds far more than a blank page.
    PrintSource blank;
    // The blank source reports one page and draws nothing, so its file size is what a page costs
    // without content. The score must exceed it by more than 2000 bytes.
    blank.page_count = [](lorv::DeviceContext&) { return 1; };
    blank.draw_page = [](lorv::DeviceContext&, int, float) {};
    view->set_print_source(blank);
    printer.setOutputFileName(in_home("blank.pdf"));
    EXPECT_EQ(view->PrintDocument(printer), 1);
    EXPECT_GT(pdf.size(), read_bytes(in_home("blank.pdf")).size() + 2000);

    // A drawing that changes the zoom and fails part-way still leaves it.
    std::vector<float> zooms;
    PrintSource failing;
    failing.page_count = [](lorv::DeviceContext&) { return 3; };
    // Every page sets the shared zoom to 20, and the second then throws. This covers both a
    // drawing that alters the zoom and one that never finishes.
    failing.draw_page = [&](lorv::DeviceContext&, int page, float zoom) {
        zooms.push_back(zoom);
        view->shared_zoom() = 20.0f;
        if (page == 2)
            throw std::runtime_error("engine stopped");
    };
    view->set_print_source(failing);
    printer.setOutputFileName(in_home("out2.pdf"));
    lorv::ConsoleCapture console;
    // Three pages were announced but only the first was completed, so the result is 1.
    EXPECT_EQ(view->PrintDocument(printer), 1);
    EXPECT_EQ(view->shared_zoom(), 0.5f);
    // Two entries mean page 3 was not tried after the failure. Both pages get printer resolution /
    // 72, about 16.7 at 1200 dots per inch, so the 20 set by page 1 does not carry over to page 2.
    EXPECT_EQ(zooms, (std::vector<float>{printer.resolution() / 72.0f, printer.resolution() / 72.0f}));
    EXPECT_NE(console.text().find("printing page 2 failed"), std::string::npos);
}

TEST_F(LorvViewTest, PrintFailuresAreToldAndPrintingWithoutAPrinterAsksForEachFile)
{
    ASSERT_TRUE(doc.GetTextBuffer().LoadFromText("X:1\r\nT:Print\r\nM:4/4\r\nL:1/4\r\nK:C\r\nCDEF|GABc|\r\n"));
    // The view is built by hand because make_view offers no way to add the tell_user hook.
    LorvViewDocument d = seam();
    std::vector<QString> told;
    d.tell_user = [&told](const QString& text) { told.push_back(text); };
    CLorvView view(std::move(d));
    view.resize(640, 480);
    view.CreateClient({});
    view.set_main_frame(frame.handle());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so nothing can be printed: the result is 0, and one message names
    // the failure, the file and the reason.
    printer.setOutputFileName(in_home("no such folder/out.pdf"));
    EXPECT_EQ(view.PrintDocument(printer), 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QStringLiteral("打印失败")) && told[0].contains(QStringLiteral("out.pdf")) &&
                told[0].contains(QStringLiteral("文件夹不存在")))
        << told[0].toStdString();

    told.clear();
    PrintSource failing;
    failing.page_count = [](lorv::DeviceContext&) { return 3; };
    failing.draw_page = [](lorv::DeviceContext&, int page, float) {
        if (page == 2)
            throw std::runtime_error("engine stopped");
    };
    view.set_print_source(failing);
    printer.setOutputFileName(in_home("part.pdf"));
    lorv::ConsoleCapture console;
    // A failure part-way still returns the number of finished pages, here 1, and the user is told
    // the same number.
    EXPECT_EQ(view.PrintDocument(printer), 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QStringLiteral("只打印了 1 页"))) << told[0].toStdString();
    // An empty source takes the place of the throwing one before the prints below.
    view.set_print_source({});

    // With a printer present, the direct print would put pages on paper and ask for no file, so
    // the rest applies only without one.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: printing goes to it";
    told.clear();
    std::vector<QString> offered;
    // The answers are handed out in order. The last, an empty string, stands for a cancelled
    // dialog.
    QStringList answers{in_home("first.pdf"), in_home("second.pdf"), QString()};
    AppPrompts p;
    p.choose_print_file = [&](const QString& suggested) {
        offered.push_back(suggested);
        return answers.takeFirst();
    };
    ScopedAppPrompts chooser(std::move(p));
    view.OnFilePrintDirect();
    const std::string first = read_bytes(in_home("first.pdf"));
    EXPECT_EQ(first.substr(0, 5), "%PDF-");
    // A second print asks again instead of writing over the first file.
    view.OnFilePrintDirect();
    EXPECT_EQ(read_bytes(in_home("first.pdf")), first);
    EXPECT_EQ(read_bytes(in_home("second.pdf")).substr(0, 5), "%PDF-");
    view.OnFilePrintDirect();   // cancelled: nothing printed
    ASSERT_EQ(offered.size(), 3u);
    // The second prompt suggests the file chosen the first time, so later prints start from the
    // same place.
    EXPECT_EQ(offered[1], in_home("first.pdf"));
    // Neither choosing a file nor cancelling counts as a failure, so no message is expected.
    EXPECT_TRUE(told.empty());
}

TEST_F(LorvViewTest, UserFilesThatCannotBeWrittenAtTheEndAreNamedToTheUser)
{
    // Folders where the files should go: the writes fail as in a folder
    // the user may not write.
    std::vector<QString> told;
    {
        // The view lives in an inner scope because it saves when it is destroyed. The list of
        // messages is declared outside so that it is still there to receive them.
        LorvViewDocument seams = seam();
        seams.tell_user = [&told](const QString& text) { told.push_back(text); };
        CLorvView view(std::move(seams));
        // Replaced only after the view has loaded the files. A folder of the same name then keeps
        // the file from being created.
        ASSERT_TRUE(QFile::remove(in_home("UserLib.dat")));
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("UserLib.dat")));
        ASSERT_TRUE(QFile::remove(in_home("default.acc")));
        ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("default.acc")));
    }
    // Both failures go into a single message that lists the files, not into one message per file.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QStringLiteral("UserLib.dat"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("default.acc"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("没有保存"))) << told[0].toStdString();
}

TEST_F(LorvViewTest, AScoreBeyondThePagedTablesIsNamedInTheWindowAndBeforePrinting)
{
    // Gives the wanted number of bars of four quarter notes, all on one script line.
    auto bars = [](int count) {
        std::string text;
        for (int bar = 0; bar < count; ++bar)
            text += "CDEF|";
        return text + "\r\n";
    };
    const std::string head = "X:1\r\nT:Long\r\nM:4/4\r\nL:1/4\r\nK:C\r\n";
    struct Case {
        const char* name;
        std::string script;
        const char* said;   // nullptr: nothing
    };
    // One bar per staff makes 400 bars into 400 lines, above the 300 the message names. With a
    // page height of 3 cm a page holds one line, so 150 bars need 150 pages, above 100. The short
    // score comes last to show that no limit notice is carried over from the others.
    const Case cases[] = {
        {"400 lines of one bar", "%%barsperstaff 1\r\n" + head + bars(400), "300 行"},
        {"150 pages of one line", "%%barsperstaff 1\r\n%%pageheight 3cm\r\n" + head + bars(150), "100 页"},
        {"a short score after them", head + bars(8), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc.GetTextBuffer().LoadFromText(c.script));
        std::vector<QString> told;
        LorvViewDocument seams = seam();
        seams.tell_user = [&told](const QString& text) { told.push_back(text); };
        CLorvView view(std::move(seams));
        view.resize(640, 480);
        view.CreateClient();
        QPrinter printer(QPrinter::HighResolution);
        // Preparing lays out the pages for this printer, returns their number and gives the
        // warning before anything is printed.
        const int pages = view.OnPreparePrinting(printer);
        EXPECT_GE(pages, 1);
        // The label exists even when there is nothing to say. It is then hidden, not missing.
        ASSERT_NE(view.limit_notice(), nullptr);
        if (!c.said) {
            EXPECT_TRUE(told.empty());
            EXPECT_TRUE(view.limit_notice()->isHidden());
            continue;
        }
        // Only the page case ends exactly at its limit, so the count is checked for that case
        // alone.
        if (std::string(c.said) == "100 页") {
            EXPECT_EQ(pages, 100);
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].contains(QString::fromUtf8(c.said))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("打印"))) << told[0].toStdString();
        EXPECT_FALSE(view.limit_notice()->isHidden());
        // Window and message use the same text, so the user reads one wording in both places.
        EXPECT_EQ(view.limit_notice()->text(), told[0]);
        EXPECT_EQ(view.limit_notice()->parentWidget(), view.page_view()) << "over the page view, not a tab";
    }
}

}   // namespace

namespace {

TEST_F(LorvViewTest, ShowsTheScriptAboveTheTabStrip)
{
    // The buffer holds GBK bytes, so the UTF-8 literal is converted before loading.
    ASSERT_TRUE(doc.GetTextBuffer().LoadFromText(lorv::utf8_to_gbk("X:1\r\nT:茉莉花\r\nK:G\r\n|:GAB c2:|\r\n")));
    auto view = make_view();
    view->resize(560, 240);
    view->OnInitialUpdate();
    view->show();
    // The picture and the positions are taken only once the window is on screen, when sizes and
    // visibility have settled.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    const QImage picture = view->grab().toImage();
    if (const QByteArray out = qgetenv("LORV_HOST_VIEW_PNG"); !out.isEmpty())
        picture.save(QString::fromLocal8Bit(out));

    CScrollSheetTabBar* bar = view->sheet_tab_bar();
    const int h = bar->strip_height();
    // The strip takes the bottom of the 240 pixel height and the script view takes what is left,
    // with no gap or overlap between them.
    EXPECT_EQ(bar->geometry(), QRect(0, 240 - h, 560, h));
    EXPECT_EQ(view->script_view()->geometry(), QRect(0, 0, 560, 240 - h));
    // The script tab is the white one; the shared scroll bar sits at the right.
    const QRect tab = bar->GetTabRect(view->script_view()).translated(bar->pos());
    // Tab rectangles are relative to the strip. They were moved by its position to match the
    // picture, which covers the whole view.
    EXPECT_EQ(QColor(picture.pixel(tab.left() + 7, tab.top() + 2)), QColor(Qt::white));
    const QRect other = bar->GetTabRect(view->page_view()).translated(bar->pos());
    EXPECT_NE(QColor(picture.pixel(other.left() + 7, other.top() + 2)), QColor(Qt::white));
    // The bar has to begin to the right of the tab area, so the two do not cover each other.
    EXPECT_GT(bar->GetScrollBar()->geometry().left(), bar->GetTabAreaRect().right());
    EXPECT_FALSE(bar->GetScrollBar()->isHidden());
}

}   // namespace

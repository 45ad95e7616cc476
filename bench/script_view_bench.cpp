// The script view on a big script: a typed character (with its repaint), a
// whole repaint, and colouring one line.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "app/abc_syntax.h"
#include "app/script_view.h"
#include "platform/text_buffer.h"

namespace {

std::string big_script(int lines)
{
    std::string text = "X:1\r\nT:\xDC\xD4\xC0\xF2\xBB\xA8\r\nM: 4/4\r\nK:C\r\n";
    for (int i = 0; i < lines; ++i)
        text += "|: \"Am\" C2 D E F | G A B c :| % \xBA\xC3\xD2\xBB\xB6\xE4\r\n";
    return text;
}

// Members are destroyed in reverse order, so the view goes before the buffer it points to; keep
// buffer declared first.
struct BigView {
    CCrystalTextBuffer buffer;
    CCrystalEditView view{nullptr};
    BigView()
    {
        buffer.LoadFromText(big_script(5000));
        view.SetTextBuffer(&buffer);
        view.resize(800, 600);
        view.show();
        // Delivers the show and first paint events here, which keeps start-up work out of the
        // timed loops.
        QApplication::processEvents();
        view.SetCursorPos({2500, 10});
        view.EnsureVisible({2500, 10});
        QApplication::processEvents();
    }
};

// Each pass backspaces over what it typed, so the script does not grow with the iteration count.
// Events are processed after each edit so that the repaint counts in the measured time.
void BM_TypeAndDeleteACharacter(benchmark::State& state)
{
    BigView big;
    for (auto _ : state) {
        big.view.InsertAtCaret("a", text_action::typing);
        QApplication::processEvents();
        big.view.OnEditBackspace();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TypeAndDeleteACharacter);

void BM_RepaintTheWholeView(benchmark::State& state)
{
    BigView big;
    // repaint() paints at once, whereas update() would only queue a paint that this loop never
    // waits for.
    for (auto _ : state)
        big.view.repaint();
}
BENCHMARK(BM_RepaintTheWholeView);

void BM_ColourOneLine(benchmark::State& state)
{
    const std::string line = "V:1 name=\"\xCE\xE5\xCF\xDF\" |: [V:1] C2 D E F | G A B c :| 0x1F % \xBA\xC3";
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseLine(line));
}
BENCHMARK(BM_ColourOneLine);

}   // namespace

int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable must be set
    // before that. A value already in the environment wins, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

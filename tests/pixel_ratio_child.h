#pragma once
// Tests of what a high-density screen shows: the screen's ratio is fixed when
// the application starts, so such a test runs its own checks again in a
// child process of the test program started with QT_SCALE_FACTOR.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace lorv_test {

// The ratio the test program was started at by run_at_ratio, 0 when it was
// not (the parent).
inline double child_ratio()
{
    return qEnvironmentVariableIsSet("LORV_RATIO_CHILD") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 0;
}

// Runs the current test alone in a child at ratio and expects it to pass.
inline void run_at_ratio(double ratio)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    env.insert(QStringLiteral("LORV_RATIO_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}   // namespace lorv_test

#pragma once
// The base of every fixture that touches the engine's globals: each test
// starts from reset_document_state() with the program's folder in a temporary
// folder of its own (where the run writes "NULL"), and leaves the engine
// reset again, so no test sees what an earlier one left.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <string>

#include "engine/engine_entry.h"
#include "platform/program_folder.h"

class EngineStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        old_home_ = qgetenv("LORV_HOME");
        qputenv("LORV_HOME", home_.path().toLocal8Bit());
        lorv::reset_program_folder();
        reset_document_state();
    }
    void TearDown() override
    {
        reset_document_state();
        if (old_home_.isNull())
            qunsetenv("LORV_HOME");
        else
            qputenv("LORV_HOME", old_home_);
        lorv::reset_program_folder();
    }

    // The program's folder of this test, ending in '/'.
    std::string home_folder() const { return home_.path().toStdString() + "/"; }
    // The shipped "default.dec", "default.acc", ... copied in and read.
    void use_shipped_data_files()
    {
        lorv::seed_data_files(std::string(LORV_TEST_DATA) + "/../../resources/data/", home_folder());
        load_engine_data_files();
    }

private:
    QTemporaryDir home_;
    QByteArray old_home_;
};

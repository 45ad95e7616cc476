#pragma once
// The base of the fixtures that put up score views: the engine as every
// engine fixture starts it, and the settings the views read and write
// (render quality, MIDI port) in a folder of the test's own.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/app_settings.h"
#include "tests/engine_state_fixture.h"

class ScoreViewTest : public EngineStateTest {
protected:
    void SetUp() override
    {
        EngineStateTest::SetUp();
        ASSERT_TRUE(settings_folder_.isValid());
        settings_override_ = std::make_unique<lorv::SettingsFolderOverride>(settings_folder_.path());
    }
    void TearDown() override
    {
        settings_override_.reset();
        EngineStateTest::TearDown();
    }

private:
    QTemporaryDir settings_folder_;
    std::unique_ptr<lorv::SettingsFolderOverride> settings_override_;
};

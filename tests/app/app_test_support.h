/*
 * Fixture and byte-exact file helpers for tests that run the application's code. SetUp redirects
 * the program and settings folders and installs prompts that append what they were asked to the
 * fixture's vectors and answer from its fields. A test sets the answer fields before the action
 * and checks the recorded questions after it. TearDown removes the prompts first, then restores
 * the folders.
 */
#pragma once
// A fresh program's folder (LORV_HOME) and settings folder per test, and the
// user prompts replaced by recorders, so no test opens a window or touches
// the user's own files and settings.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_prompts.h"
#include "platform/app_settings.h"
#include "platform/program_folder.h"

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file in a
// comparison.
inline std::string read_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
inline void write_bytes(const QString& path, std::string_view bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// Names in folder that start with prefix (left-over temporary files).
inline QStringList files_starting(const QString& folder, const QString& prefix)
{
    return QDir(folder).entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden);
}

class AppFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(settings_dir.isValid());
        // Read before the variable is overwritten, for TearDown to put back.
        old_home_ = qgetenv("LORV_HOME");
        qputenv("LORV_HOME", home.path().toLocal8Bit());
        // Must follow the change of LORV_HOME, here and in TearDown, so that the folder is worked
        // out from the new value.
        lorv::reset_program_folder();
        settings_ = std::make_unique<lorv::SettingsFolderOverride>(settings_dir.path());

        AppPrompts p;
        // The recorders capture this and read the answer fields when called, so a test can change
        // an answer at any time. It also means they must be gone before the fixture is, hence the
        // reset in TearDown.
        p.message = [this](const QString& text, MessageKind) { messages.push_back(text); };
        p.ask_save = [this](const QString& title) {
            save_questions.push_back(title);
            return save_answer;
        };
        p.ask_overwrite_changed = [this](const QString& path) {
            overwrite_questions.push_back(path);
            return overwrite_answer;
        };
        p.choose_file = [this](bool, const QString& suggested) {
            suggested_files.push_back(suggested);
            return chosen_file;
        };
        p.new_score_wizard = [this] {
            ++wizard_runs;
            return wizard_result;
        };
        p.about = [] {};
        prompts_ = std::make_unique<ScopedAppPrompts>(std::move(p));
    }
    void TearDown() override
    {
        prompts_.reset();
        settings_.reset();
        // A null value stands for a variable that was not set, so it is removed again instead of
        // being left empty.
        if (old_home_.isNull())
            qunsetenv("LORV_HOME");
        else
            qputenv("LORV_HOME", old_home_);
        lorv::reset_program_folder();
    }

    QString in_home(const char* name) const { return home.filePath(QString::fromUtf8(name)); }

    // The temporary folders are deleted with the fixture, after TearDown has stopped using them.
    QTemporaryDir home;
    QTemporaryDir settings_dir;
    std::vector<QString> messages;
    std::vector<QString> save_questions;
    SaveAnswer save_answer = SaveAnswer::cancel;
    std::vector<QString> overwrite_questions;
    SaveAnswer overwrite_answer = SaveAnswer::yes;
    QString chosen_file;
    std::vector<QString> suggested_files;   // what each save-file dialog offered
    int wizard_runs = 0;
    std::optional<NewScoreFields> wizard_result;

private:
    QByteArray old_home_;
    std::unique_ptr<lorv::SettingsFolderOverride> settings_;
    std::unique_ptr<ScopedAppPrompts> prompts_;
};

/*
 * Points LORV_HOME at a temporary folder so that loading and saving work on a file of the test's
 * own. Each change of the variable is followed by reset_program_folder(), and derived fixtures
 * that override SetUp or TearDown must keep that order.
 */
#pragma once
// A user chord library in a program folder of its own, emptied before and after
// each test, with the file's bytes and the library's names at hand.
#include "chord_test_support.h"

#include "chords/user_library.h"
#include "platform/program_folder.h"

#include <QTemporaryDir>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class UserLibraryFixture : public WithDictionary {
protected:
    void SetUp() override
    {
        WithDictionary::SetUp();
        ASSERT_TRUE(dir_.isValid());
        folder_ = dir_.path().toStdString();
        // The last argument replaces a value that the environment may already have.
        setenv("LORV_HOME", folder_.c_str(), 1);
        lorv::reset_program_folder();
        ClearUserChordLibrary();
    }
    void TearDown() override
    {
        ClearUserChordLibrary();
        unsetenv("LORV_HOME");
        lorv::reset_program_folder();
        WithDictionary::TearDown();
    }
    std::string file_path() const { return folder_ + "/UserLib.dat"; }
    // Binary mode keeps line ends as given. The stream closes on return, so the bytes are in the
    // file before a load.
    void write_file(const std::string& bytes) const
    {
        std::ofstream out(file_path(), std::ios::binary);
        out << bytes;
    }
    std::string read_file() const
    {
        std::ifstream in(file_path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const ChordShape& s : UserChordLibrary)
            out.emplace_back(s.name);
        return out;
    }

    // Deletes the folder and its files when the fixture is destroyed, after TearDown.
    QTemporaryDir dir_;
    std::string folder_;
};

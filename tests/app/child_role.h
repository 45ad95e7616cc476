#pragma once
// A test program that plays a child process of its own tests: when the
// parent sets the variable, run_child takes over before any test runs (and
// ends the process); otherwise the tests run as usual.
//   const auto* const role = ::testing::AddGlobalTestEnvironment(new ChildRole(variable, run_child));
#include <gtest/gtest.h>

#include <QtGlobal>

class ChildRole : public ::testing::Environment {
public:
    ChildRole(const char* variable, void (*run_child)()) : variable_(variable), run_child_(run_child) {}
    void SetUp() override
    {
        if (qEnvironmentVariableIsSet(variable_))
            run_child_();
    }

private:
    const char* variable_;
    void (*run_child_)();
};

#pragma once
// vantrel-song run as a program in a folder of each test's own, its output captured.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vantrel::test {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline bool exists(const std::string& path) { return std::ifstream(path).good(); }

// The folder is made anew for each test, named after the fixture's prefix and the test.
class SongToolFolder : public ::testing::Test {
protected:
    explicit SongToolFolder(const std::string& prefix) : prefix_(prefix) {}

    void SetUp() override {
        dir_ = ::testing::TempDir() + prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
    }

    std::string path(const std::string& name) const { return dir_ + name; }

    ToolRun run(const std::string& args) const {
        const std::string command = "cd '" + dir_ + "' && '" VANTREL_SONG_TOOL "' " + args + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        ToolRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = readFile(path("stdout.txt"));
        r.err = readFile(path("stderr.txt"));
        return r;
    }

    std::string dir_;

private:
    std::string prefix_;
};

}  // namespace vantrel::test
